/*
 * Converts between UTF-8 and Windows-1252 through one table for bytes 0x80 to 0x9F. NextCodePoint
 * decodes one UTF-8 character at a time and gives U+FFFD for a broken sequence. ByteOf maps the
 * code point to a code-page byte; Utf8ToCp1252 collects these bytes and Utf8FitsCp1252 only tests
 * them. Cp1252ToUtf8 goes back through the same table and AppendUtf8.
 */
#include "Cp1252.h"

namespace {

// Bytes 0x80 to 0x9F: the typographic characters of the code page. Zero marks
// the five bytes the code page leaves free.
constexpr char16_t kHighRow[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kBroken = 0xFFFD;

// The byte of code point `c`, or -1 when the code page lacks it.
int ByteOf(char32_t c) {
  // ASCII and the range 0xA0 to 0xFF keep their value as their byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // A C1 control is its own byte only where its table slot is free; otherwise that slot holds
  // another character.
  if (c <= 0x9F) return kHighRow[c - 0x80] == 0 ? static_cast<int>(c) : -1;
  // Any other code point is found by a linear search of the 32 entries.
  for (int i = 0; i < 32; ++i) {
    if (kHighRow[i] != 0 && kHighRow[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  // Leads 0xC0, 0xC1 and 0xF5 and above fall to the broken case. For example, 0xC3 0xA9 gives
  // (0x03 << 6) | 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    ++i;
    return kBroken;
  }
  // A sequence cut off by the end of the text is broken. Only the lead byte is skipped, so the
  // bytes after it are read again.
  if (i + length > text.size()) {
    ++i;
    return kBroken;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kBroken;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no characters.
  if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    ++i;
    return kBroken;
  }
  i += length;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const int b = ByteOf(NextCodePoint(text, i));
    // A negative ByteOf, which U+FFFD also gets, becomes '?'.
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

bool Utf8FitsCp1252(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (ByteOf(NextCodePoint(text, i)) < 0) return false;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    // A byte whose table entry is zero keeps its own value as its code point.
    const char16_t high = b >= 0x80 && b <= 0x9F ? kHighRow[b - 0x80] : 0;
    AppendUtf8(out, high != 0 ? high : char32_t{b});
  }
  return out;
}
