// The whole program for a test: the application with its frame and view, and
// the page's script run from the test.
#pragma once

#include "ProgramTest.h"

#include <memory>

class AppDriver {
public:
  // Starts the program as with no command line and waits for its page.
  bool Start() {
    m_app = std::make_unique<CZadevadizi57App>(*qApp);
    return m_app->InitInstance({}) && WaitForFreshPage();
  }
  void Stop() { m_app.reset(); }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CZadevadizi57View* View() const { return Frame()->View(); }

  // Runs `code` in the page and returns its value (invalid after `timeout` ms).
  QVariant Js(const QString& code, int timeout = 10000) {
    return RunJs(View()->page(), code, timeout);
  }

  bool WaitForFreshPage() { return ::WaitForFreshPage(View()->page()); }
  bool NewForm() { return ::NewForm(Frame()); }

private:
  std::unique_ptr<CZadevadizi57App> m_app;
};
