#include "PageAlerts.h"

#include "CloseRequestFilter.h"
#include "HostPage.h"
#include "ModalForPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

CPageAlerts::CPageAlerts(CHostPage* page, QWidget* view)
    : QObject(view), m_page(page), m_view(view) {
  // Direct: the page's script waits until the box has closed.
  connect(page, &CHostPage::alertRequested, this, &CPageAlerts::Show, Qt::DirectConnection);
  qApp->installEventFilter(this);
}

bool CPageAlerts::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // A key held down repeats without the user doing anything new.
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
      [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
      if (m_page) m_page->NoteUserInput();
      break;
    default:
      break;
  }
  return false;
}

void CPageAlerts::Show(const QString& message, bool offerStop, CAlertAnswer* answer) {
  QWidget* owner = m_view;
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), message,
                  QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  QCheckBox* stop = nullptr;
  if (offerStop) {
    stop = new QCheckBox(
        QStringLiteral("Impedir que esta página muestre más cuadros de diálogo"));
    stop->setObjectName(QStringLiteral("stopAlerts"));
    box.setCheckBox(stop);
  }
  // The program's window closed while the box is up ends the box and then
  // the program. The box itself closed through the window manager (its close
  // button, Alt+F4) is "Aceptar".
  bool windowClosed = false;
  CModalForPage modal(owner);
  {
    const CCloseRequestFilter windowClosing(owner ? owner->window() : nullptr, [&] {
      windowClosed = true;
      box.reject();
    });
    box.exec();
  }
  modal.End();
  answer->stop = stop && stop->isChecked();
  answer->windowClosed = windowClosed && owner;
  if (answer->windowClosed) {
    QWidget* window = owner->window();
    QTimer::singleShot(0, window, [window] { window->close(); });
  }
}
