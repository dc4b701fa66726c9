/*
 * Reads whether Caps, Num and Scroll Lock are lit from the X server's XKB indicators when built
 * with XKB and running on X11; otherwise every key reads as off.
 */
#include "LockKeys.h"

#include <QGuiApplication>

#if defined(ZEQ_HAVE_XKB)
#include <X11/XKBlib.h>
#endif

LockKeyState ReadLockKeys() {
  LockKeyState state;
#if defined(ZEQ_HAVE_XKB)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // Not on X11, or no display connection: all three keys stay false.
  if (!x11 || !x11->display()) return state;
  Display* display = x11->display();
  // Looked up by name: the indicators' bit numbers differ between keymaps.
  const auto isLit = [display](const char* name) {
    // With only_if_exists True, an atom the server has never heard of comes back as None and reads
    // as off, rather than being created.
    const Atom atom = XInternAtom(display, name, True);
    Bool on = False;
    return atom != None &&
           XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
  };
  state.caps = isLit("Caps Lock");
  state.num = isLit("Num Lock");
  state.scroll = isLit("Scroll Lock");
#endif
  return state;
}
