/*
 * Writes UTF-8 text to the standard streams: to a Windows console as UTF-16 in chunks, and
 * elsewhere as the bytes unchanged.
 */
#include "Console.h"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include "Utf16.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

void PrepareStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void Write(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
#ifdef _WIN32
  const HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode fails on a redirected handle, so a file or pipe falls through to fwrite.
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = WideOf(std::string(text));
    if (!wide.empty()) {
      // Flushing first keeps text still buffered in the C stream ahead of what WriteConsoleW
      // writes.
      std::fflush(stream);
      // A console takes at most a few thousand characters a call.
      for (std::size_t at = 0; at < wide.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
        DWORD written = 0;
        // A failed or zero-length write ends the loop instead of spinning, and the rest is
        // dropped.
        if (!::WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0) {
          break;
        }
        at += written;
      }
      return;
    }
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}
