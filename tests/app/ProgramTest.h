// What the program's GUI tests share: the program under test with its frame
// and view, running a script in the form page and waiting for its result,
// and a main that gives each test program a home folder of its own before
// the program's process set-up.
#pragma once

#include "MainFrame.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

// Runs `code` in the page and returns its result, waiting `timeout` ms at most.
inline QVariant RunJs(QWebEnginePage* page, const QString& code, int timeout = 10000) {
  QVariant result;
  bool done = false;
  page->runJavaScript(code, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, timeout)) qWarning("script timed out: %s", qPrintable(code));
  return result;
}

// Waits until the page's onload has run: the default dates are filled then.
inline bool WaitForFreshPage(QWebEnginePage* page) {
  return QTest::qWaitFor(
      [&] {
        return RunJs(page, QStringLiteral("document.readyState === 'complete' && !!document.C && "
                                          "document.C.dia5.value !== '' && document.C.c2.value === ''"))
            .toBool();
      },
      15000);
}

// New, waiting until the fresh page has taken the place of the one shown: the
// old page is marked first, so that it cannot answer the wait.
inline bool NewForm(CMainFrame* frame) {
  QWebEnginePage* page = frame->View()->page();
  RunJs(page, QStringLiteral("window.zeqViejo = 1"));
  frame->Action(CMainFrame::Command::FileNew)->trigger();
  return QTest::qWaitFor(
             [&] { return RunJs(page, QStringLiteral("window.zeqViejo === undefined")).toBool(); },
             15000) &&
         WaitForFreshPage(page);
}

// The base of a test object: the program, made by the test's initTestCase.
class ProgramTest : public QObject {
protected:
  std::unique_ptr<CZadevadizi57App> m_app;

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CZadevadizi57View* View() const { return Frame()->View(); }
  QVariant Js(const QString& code) { return RunJs(View()->page(), code); }

  // Starts the program as with no command line and waits for its fresh page.
  bool StartProgram() {
    m_app = std::make_unique<CZadevadizi57App>(*qApp);
    return m_app->InitInstance({}) && WaitForFreshPage(View()->page());
  }
};

// Runs the test object of type `Test` as the program would run.
template <class Test>
int RunProgramTest(int argc, char** argv) {
  // The default destination is the home folder: keep it inside the test.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qunsetenv("XDG_CONFIG_HOME");
  CZadevadizi57App::PrepareProcess();
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  Test test;
  return QTest::qExec(&test, argc, argv);
}
