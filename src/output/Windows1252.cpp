#include "Windows1252.h"

namespace {

// Bytes 0x80 to 0x9F: the typographic characters of the code page. Zero marks
// the five bytes the code page leaves free; those map to the C1 control of the
// same value, as the system's own conversion does.
constexpr char16_t kHighRow[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of code point `c`, or -1 when the code page lacks it.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  if (c <= 0x9F) return kHighRow[c - 0x80] == 0 ? static_cast<int>(c) : -1;
  for (int i = 0; i < 32; ++i) {
    if (kHighRow[i] != 0 && kHighRow[i] == c) return 0x80 + i;
  }
  return -1;
}

template <typename Sink>
void ForEachByte(QStringView text, Sink sink) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    }
    sink(ByteOf(c));
  }
}

}  // namespace

QByteArray ToWindows1252(QStringView text) {
  QByteArray out;
  out.reserve(text.size());
  ForEachByte(text, [&out](int b) { out.append(static_cast<char>(b < 0 ? '?' : b)); });
  return out;
}

bool FitsWindows1252(QStringView text) {
  bool fits = true;
  ForEachByte(text, [&fits](int b) { fits = fits && b >= 0; });
  return fits;
}

QString FromWindows1252(QByteArrayView bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    const char16_t high = b >= 0x80 && b <= 0x9F ? kHighRow[b - 0x80] : 0;
    text.append(QChar(high != 0 ? high : char16_t{b}));
  }
  return text;
}
