#include "TerminalText.h"

#include "Cp1252.h"

// The tool writes UTF-8 on Windows: as UTF-16 to a console, as it is when
// redirected. The five bytes Windows-1252 leaves undefined show as "?", as
// on Linux.
std::string Windows1252ToLocale(const std::string& text) {
  std::string defined = text;
  for (char& c : defined) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) c = '?';
  }
  return Cp1252ToUtf8(defined);
}
