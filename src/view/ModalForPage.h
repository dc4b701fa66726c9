// Held while a modal window opened for the page is up: the page's script is
// waiting for it, so the engine must not hear that the view lost the focus.
// Told later, it would blur the field the script has just put the cursor back
// into, run that field's check again and open the same window again, for
// ever. Once the window has closed, End puts the focus back in the view
// before the page's script goes on.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CModalForPage : public QObject {
public:
  explicit CModalForPage(QWidget* view);
  ~CModalForPage() override;
  CModalForPage(const CModalForPage&) = delete;
  CModalForPage& operator=(const CModalForPage&) = delete;

  // The window has closed: waits (a second at most) until the view's window
  // is active again and the keyboard focus is inside the view.
  void End();

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QWidget> m_view;
  bool m_watching = false;
};
