#include "TerminalText.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

std::string Windows1252ToLocale(const std::string& text) {
  const iconv_t convert = ::iconv_open(::nl_langinfo(CODESET), "WINDOWS-1252");
  std::string out;
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    // An encoding iconv does not know: its ASCII part is the safe guess.
    for (const char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  out.reserve(text.size() + text.size() / 4);
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = ::iconv(convert, &in, &inLeft, &to, &toLeft);
    const int reason = errno;
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || reason == E2BIG) continue;
    // EILSEQ or EINVAL: one character that cannot be shown.
    out += '?';
    ++in;
    --inLeft;
  }
  ::iconv_close(convert);
  return out;
}
