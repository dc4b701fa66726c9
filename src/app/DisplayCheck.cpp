/*
 * Decides, before Qt starts, whether any platform Qt would try has a display. HasDisplay takes the
 * platform names in order and checks each one: X11 by connecting to the server, Wayland by finding
 * the compositor's socket.
 */
#include "DisplayCheck.h"

#ifdef ZEQ_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The value after `name` on the command line (Qt's own "-platform xcb").
std::string Switch(int argc, char** argv, const char* name) {
  // A name given as the last argument has no value after it, so it is not matched.
  for (int i = 1; i + 1 < argc; ++i) {
    // Arguments after "--" are not scanned.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return "";
}

bool XServerAnswers(const std::string& display) {
#ifndef ZEQ_HAVE_XCB
  // Nothing to ask the server with: a display named is taken as there.
  return !display.empty();
#else
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
  // A failed xcb_connect still returns a connection, so the error is checked and the connection is
  // always disconnected.
  const bool answers = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return answers;
#endif
}

bool WaylandSocketExists() {
  std::string name = Environment("WAYLAND_DISPLAY");
  // Relative names are looked up in XDG_RUNTIME_DIR; without it, no socket counts as found.
  if (name.empty()) name = "wayland-0";
  if (name.front() != '/') {
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    name = runtime + '/' + name;
  }
  struct stat status {};
  // Only a socket counts; a plain file with that name does not.
  return stat(name.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}
}  // namespace

bool HasDisplay(int argc, char** argv) {
  std::string platforms = Switch(argc, argv, "-platform");
  if (platforms.empty()) platforms = Environment("QT_QPA_PLATFORM");
  std::vector<std::string> names;
  // "wayland;xcb:opt=1" gives "wayland" and "xcb"; empty pieces such as a trailing ";" are
  // skipped.
  for (size_t start = 0; start <= platforms.size();) {
    size_t end = platforms.find(';', start);
    if (end == std::string::npos) end = platforms.size();
    std::string name = platforms.substr(start, end - start);
    name = name.substr(0, name.find(':'));  // "xcb:option=value"
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  if (names.empty()) names = {"xcb", "wayland"};
  for (const std::string& name : names) {
    if (name == "xcb") {
      std::string display = Switch(argc, argv, "-display");
      if (display.empty()) display = Environment("DISPLAY");
      // A display that does not answer passes on to the next platform name.
      if (!display.empty() && XServerAnswers(display)) return true;
    } else if (name.rfind("wayland", 0) == 0) {
      if (WaylandSocketExists()) return true;
    } else {
      // Any other platform returns true at once: "xcb;offscreen" with no X server is true.
      return true;
    }
  }
  return false;
}
