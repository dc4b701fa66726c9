#include "ModalForPage.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {
// Waits (a second at most) until the view's window is active again and the
// keyboard focus is inside the view: the window manager gives the window
// back in more than one step, so the focus is asked for again as it does.
void ReturnFocusToView(QWidget* view) {
  QWidget* frame = view->window();
  const auto settled = [view, frame] {
    QWidget* focus = QApplication::focusWidget();
    return frame->isActiveWindow() && focus && (focus == view || view->isAncestorOf(focus));
  };
  if (settled()) return;
  QEventLoop loop;
  const auto check = [&] {
    if (frame->isActiveWindow() && !settled()) view->setFocus(Qt::ActiveWindowFocusReason);
    if (settled()) loop.quit();
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, check);
  QObject::connect(qApp, &QApplication::focusChanged, &loop, check);
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  frame->activateWindow();
  poll.start(10);
  check();
  if (!settled()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

CModalForPage::CModalForPage(QWidget* view) : m_view(view) {
  if (!m_view) return;
  qApp->installEventFilter(this);
  m_watching = true;
}

CModalForPage::~CModalForPage() {
  if (m_watching) qApp->removeEventFilter(this);
}

void CModalForPage::End() {
  if (m_watching) qApp->removeEventFilter(this);
  m_watching = false;
  if (m_view) ReturnFocusToView(m_view);
}

bool CModalForPage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::FocusOut && type != QEvent::WindowDeactivate) || !watched->isWidgetType() ||
      !m_view)
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  return widget == m_view || m_view->isAncestorOf(widget);
}
