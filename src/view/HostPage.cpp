#include "HostPage.h"

#include "ExternalBridge.h"
#include "ResScheme.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace {
Q_LOGGING_CATEGORY(lcPage, "zeq.page", QtWarningMsg)
// The page's own console: off unless asked for (QT_LOGGING_RULES=
// "zeq.page.console=true"), and bounded even then.
Q_LOGGING_CATEGORY(lcConsole, "zeq.page.console", QtCriticalMsg)
// At most this many console messages for each document, each cut to
// kConsoleText characters: a page that logs without end fills no log.
constexpr int kConsoleMessages = 200;
constexpr qsizetype kConsoleText = 2000;

// Waits (a second at most) until the view's window is active again and the
// keyboard focus is inside the view.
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

// Held while a modal window opened for the page is up: the page's script is
// waiting for it, so the engine must not hear that the view lost the focus.
// Told later, it would blur the field the script has just put the cursor back
// into, run that field's check again and open the same window again, for
// ever. When the window closes, the focus is back in the view before the
// page's script goes on.
class ModalForPage : public QObject {
public:
  explicit ModalForPage(QWidget* view) : m_view(view) {
    if (m_view) qApp->installEventFilter(this);
  }
  ~ModalForPage() override {
    qApp->removeEventFilter(this);
    if (m_view) ReturnFocusToView(m_view);
  }
  ModalForPage(const ModalForPage&) = delete;
  ModalForPage& operator=(const ModalForPage&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::FocusOut && type != QEvent::WindowDeactivate) ||
        !watched->isWidgetType() || !m_view)
      return false;
    auto* widget = static_cast<QWidget*>(watched);
    return widget == m_view || m_view->isAncestorOf(widget);
  }

private:
  QPointer<QWidget> m_view;
};
}  // namespace

CHostPage::CHostPage(QWebEngineProfile* profile, const QString& externalKey, QObject* parent)
    : QWebEnginePage(profile, parent), m_externalKey(externalKey) {
  // Tells whoever watches the log (QT_LOGGING_RULES="zeq.page.info=true") that
  // the page and its onload have run.
  connect(this, &QWebEnginePage::loadStarted, this, [this] { m_consoleMessages = 0; });
  connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    qCInfo(lcPage, "%s: %s", ok ? "page loaded" : "page failed to load",
           qUtf8Printable(url().toString()));
  });
  qApp->installEventFilter(this);
}

bool CHostPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // Every frame stays on the embedded page: links and scripts go nowhere else.
  if (IsFormPageUrl(url)) return true;
  qCDebug(lcPage, "navigation refused: %s", qPrintable(url.toString()));
  return false;
}

QWebEnginePage* CHostPage::createWindow(WebWindowType) { return nullptr; }

namespace {
// Alerts closer together than this are a series: from the second on, the box
// offers to stop the page's alerts (the time browsers use for the same offer).
constexpr qint64 kAlertSeriesMs = 3000;

// Qt drops a close request from the window manager for a window that a modal
// box blocks. While a page's box is up, the request for the program's own
// window (its close button, Alt+F4 on it) is caught here on X11 and handed to
// `onClose`, so that the window can always be closed.
class CloseRequestWhileBlocked : public QAbstractNativeEventFilter {
public:
  CloseRequestWhileBlocked(QWidget* window, std::function<void()> onClose)
      : m_onClose(std::move(onClose)) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    m_window = static_cast<xcb_window_t>(window->winId());
    m_protocols = Atom(connection, "WM_PROTOCOLS");
    m_delete = Atom(connection, "WM_DELETE_WINDOW");
    if (m_protocols && m_delete) qApp->installNativeEventFilter(this);
  }
  ~CloseRequestWhileBlocked() override { qApp->removeNativeEventFilter(this); }
  CloseRequestWhileBlocked(const CloseRequestWhileBlocked&) = delete;
  CloseRequestWhileBlocked& operator=(const CloseRequestWhileBlocked&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->format != 32 || client->window != m_window || client->type != m_protocols ||
        client->data.data32[0] != m_delete)
      return false;
    m_onClose();
    return true;
  }

private:
  static xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    std::free(reply);
    return atom;
  }

  std::function<void()> m_onClose;
  xcb_window_t m_window = XCB_WINDOW_NONE;
  xcb_atom_t m_protocols = XCB_ATOM_NONE;
  xcb_atom_t m_delete = XCB_ATOM_NONE;
};

}  // namespace

bool CHostPage::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      // A key held down repeats without the user doing anything new.
      if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
      [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
      // What the user does now is answered again, even after stopping a
      // script's boxes: a field's check must always be able to tell its
      // error, or it would hold the cursor in silence.
      m_inputSinceLastAlert = true;
      m_alertsStopped = false;
      break;
    default:
      break;
  }
  return false;
}

void CHostPage::javaScriptAlert(const QUrl&, const QString& msg) {
  // Stopped by the taxpayer: the page's script goes on without a box.
  if (m_alertsStopped) return;
  QWidget* owner = QWebEngineView::forPage(this);
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), msg,
                  QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  // A page that shows box after box (a script looping on alert) would hold
  // the program: a box that follows the last one closely, with nothing from
  // the user in between, offers to stop them. A box that follows the user's
  // own key or click is the plain one, however soon it comes.
  const bool series = !m_inputSinceLastAlert && m_sinceLastAlert.isValid() &&
                      m_sinceLastAlert.elapsed() < kAlertSeriesMs;
  QCheckBox* stop = nullptr;
  if (series) {
    stop = new QCheckBox(
        QStringLiteral("Impedir que esta página muestre más cuadros de diálogo"));
    stop->setObjectName(QStringLiteral("stopAlerts"));
    box.setCheckBox(stop);
  }
  // The program's window closed while the box is up ends the box and then
  // the program. The box itself closed through the window manager (its close
  // button, Alt+F4) is "Aceptar".
  bool windowClosed = false;
  {
    ModalForPage modal(owner);
    CloseRequestWhileBlocked windowClosing(owner ? owner->window() : nullptr, [&] {
      windowClosed = true;
      box.reject();
    });
    box.exec();
  }
  m_sinceLastAlert.start();
  m_inputSinceLastAlert = false;
  if (stop && stop->isChecked()) m_alertsStopped = true;
  if (windowClosed && owner) {
    m_alertsStopped = true;
    QWidget* window = owner->window();
    QTimer::singleShot(0, window, [window] { window->close(); });
  }
}

// The form asks no questions; a script that does gets "no" without a window.
bool CHostPage::javaScriptConfirm(const QUrl&, const QString&) {
  qCDebug(lcPage, "confirm refused");
  return false;
}

// The engine's prompt is how window.external reaches the program; any other
// prompt is answered as cancelled without a window.
bool CHostPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                                 QString*) {
  // Only the form's own document is answered: a page that went elsewhere
  // (about:blank, an error page) keeps the script that knows the key.
  if (m_externalKey.isEmpty() || msg != m_externalKey || !IsFormPageUrl(url())) {
    qCDebug(lcPage, "prompt refused");
    return false;
  }
  const std::optional<CExternalCall> call = DecodeExternalCall(defaultValue);
  if (!call) {
    qCWarning(lcPage, "window.external call refused: not four texts");
    return false;
  }
  if (m_inRequest) {
    qCWarning(lcPage, "window.external call refused: a request is already running");
    return false;
  }
  m_inRequest = true;
  {
    ModalForPage modal(QWebEngineView::forPage(this));
    if (call->oversized >= 0)
      emit generaArchivoTooLarge(call->oversized);
    else
      emit generaArchivoRequested(call->texts.at(0), call->texts.at(1), call->texts.at(2),
                                  call->texts.at(3));
  }
  m_inRequest = false;
  return false;
}

void CHostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceID) {
  if (!lcConsole().isWarningEnabled() && !lcConsole().isDebugEnabled()) return;
  if (m_consoleMessages > kConsoleMessages) return;
  if (++m_consoleMessages > kConsoleMessages) {
    qCWarning(lcConsole, "more console messages of this page are left out");
    return;
  }
  const QString text = message.left(kConsoleText);
  // The page's script errors are warnings, the rest debug messages.
  if (level == ErrorMessageLevel)
    qCWarning(lcConsole, "%s:%d: %s", qUtf8Printable(sourceID.left(kConsoleText)), lineNumber,
              qUtf8Printable(text));
  else
    qCDebug(lcConsole, "%s:%d: %s", qUtf8Printable(sourceID.left(kConsoleText)), lineNumber,
            qUtf8Printable(text));
}
