/*
 * Converts Qt's UTF-16 text to UTF-8 for the core.
 */
#include "QtText.h"

#include "Cp1252.h"

std::string ToUtf8(QStringView text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()) + static_cast<std::size_t>(text.size()) / 4);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    // Only a high surrogate followed by a low one joins into one code point; an unpaired one
    // becomes U+FFFD.
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(c)) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}
