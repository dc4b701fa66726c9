/*
 * Under XCB, a native event filter watches X11 client messages for the WM_DELETE_WINDOW protocol
 * message aimed at one window, calls the callback and consumes the event. The constructor interns
 * both atoms on the application's X11 connection and installs the filter only when both exist;
 * with no window, connection or atoms it stays idle. The destructor removes it from the
 * application. Without XCB the class holds an empty Filter and does nothing.
 */
#include "CloseRequestFilter.h"

#ifdef ZEQ_HAVE_XCB

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

class CCloseRequestFilter::Filter : public QAbstractNativeEventFilter {
public:
  Filter(QWidget* window, std::function<void()> onClose) : m_onClose(std::move(onClose)) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    m_window = static_cast<xcb_window_t>(window->winId());
    m_protocols = Atom(connection, "WM_PROTOCOLS");
    m_delete = Atom(connection, "WM_DELETE_WINDOW");
    if (m_protocols && m_delete) qGuiApp->installNativeEventFilter(this);
  }
  ~Filter() override { qGuiApp->removeNativeEventFilter(this); }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7f drops the bit X11 sets on events sent by another client, as the window
    // manager sends this one.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Only format 32 makes data32 the right view of the message data.
    if (client->format != 32 || client->window != m_window || client->type != m_protocols ||
        client->data.data32[0] != m_delete)
      return false;
    m_onClose();
    // Returning true keeps Qt from handling the event further.
    return true;
  }

private:
  static xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    // XCB allocates the reply with malloc, so it is released with free.
    std::free(reply);
    return atom;
  }

  std::function<void()> m_onClose;
  xcb_window_t m_window = XCB_WINDOW_NONE;
  xcb_atom_t m_protocols = XCB_ATOM_NONE;
  xcb_atom_t m_delete = XCB_ATOM_NONE;
};

CCloseRequestFilter::CCloseRequestFilter(QWidget* window, std::function<void()> onClose)
    : m_filter(std::make_unique<Filter>(window, std::move(onClose))) {}

#else

// Without XCB there is no X11 close request to catch.
class CCloseRequestFilter::Filter {};

CCloseRequestFilter::CCloseRequestFilter(QWidget*, std::function<void()>) {}

#endif

CCloseRequestFilter::~CCloseRequestFilter() = default;
