#include "Naming.h"

#include "Cp1252.h"

namespace {

char32_t Upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

bool IsReservedDeviceName(std::string_view name) {
  // The stem before the first dot, blanks at its end dropped, in capitals.
  std::u32string stem;
  for (std::size_t i = 0; i < name.size();) {
    const char32_t c = NextCodePoint(name, i);
    if (c == '.') break;
    stem += Upper(c);
  }
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == U"CON" || stem == U"PRN" || stem == U"AUX" || stem == U"NUL") return true;
  if (stem.size() != 4 || (stem.compare(0, 3, U"COM") != 0 && stem.compare(0, 3, U"LPT") != 0)) {
    return false;
  }
  const char32_t last = stem.back();
  return (last >= '0' && last <= '9') || last == 0xB9 || last == 0xB2 ||
         last == 0xB3;  // superscript one, two, three
}

bool IsSafeName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos || !Utf8FitsCp1252(name)) {
    return false;
  }
  // Windows drops a final blank or dot, so the name would change on the way
  // (and one of blanks alone would vanish).
  if (name.back() == ' ' || name.back() == '.') return false;
  if (IsReservedDeviceName(name)) return false;
  constexpr std::string_view kForbidden = "/\\:*?\"<>|";
  for (std::size_t i = 0; i < name.size();) {
    const char32_t u = NextCodePoint(name, i);
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) return false;
    if (u < 0x80 && kForbidden.find(static_cast<char>(u)) != std::string_view::npos) return false;
  }
  return true;
}

bool NameFits(std::string_view name, long adds, long nameMax) {
  return static_cast<long>(name.size()) + adds <= nameMax;
}
