// Qt drops a close request from the window manager for a window that a modal
// box blocks. While this lives, the request for `window` (its close button,
// Alt+F4 on it) is caught on X11 and handed to `onClose`, so that the window
// can always be closed. Elsewhere (Wayland, a build without XCB) it does
// nothing.
#pragma once

#include <functional>
#include <memory>

class QWidget;

class CCloseRequestFilter {
public:
  CCloseRequestFilter(QWidget* window, std::function<void()> onClose);
  ~CCloseRequestFilter();
  CCloseRequestFilter(const CCloseRequestFilter&) = delete;
  CCloseRequestFilter& operator=(const CCloseRequestFilter&) = delete;

private:
  class Filter;
  std::unique_ptr<Filter> m_filter;
};
