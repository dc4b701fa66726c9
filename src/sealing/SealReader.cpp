// Reads a sealed text back: checks its lines and alphabet, decodes it, undoes
// the three scrambler runs and compares the document with its checksum.
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "SealEngine.h"
#include "SealTextEncoder.h"
#include "Sealing.h"

namespace {

constexpr std::size_t kLine = static_cast<std::size_t>(kSealLineLength);

std::array<int, 256> DecodeTable() {
  std::array<int, 256> table;
  table.fill(-1);
  for (int v = 0; v < 64; ++v) table[static_cast<unsigned char>(kSealAlphabet[v])] = v;
  return table;
}

const std::array<int, 256> kValue = DecodeTable();

int ValueOf(char c) { return kValue[static_cast<unsigned char>(c)]; }

// MinGW's "printf" checks against Microsoft's runtime; its C99 printf (the one
// the program uses) is "gnu_printf".
#if defined(__MINGW32__)
std::string Format(const char* pattern, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
#endif
std::string Format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

const char kLfLineEnds[] =
    "Los saltos de línea son LF en lugar de CR LF: el archivo fue convertido a saltos de línea "
    "de Unix.";

std::string BadCharacter(char c, std::size_t line, std::size_t column) {
  if (c == '\n') {
    return Format("Salto de línea LF sin CR en la línea %zu, columna %zu: un texto sellado lleva "
                  "CR LF.",
                  line, column);
  }
  const unsigned char u = static_cast<unsigned char>(c);
  if (u > 32 && u < 127)
    return Format("Carácter no válido \"%c\" en la línea %zu, columna %zu.", c, line, column);
  return Format("Carácter no válido (código %u) en la línea %zu, columna %zu.", u, line, column);
}

void DecodeGroups(const char* p, std::size_t groups, std::vector<std::uint8_t>& bytes) {
  for (std::size_t g = 0; g < groups; ++g, p += 4) {
    const unsigned a = ValueOf(p[0]), b = ValueOf(p[1]), c = ValueOf(p[2]), d = ValueOf(p[3]);
    bytes.push_back(static_cast<std::uint8_t>((a << 2) | (b >> 4)));
    bytes.push_back(static_cast<std::uint8_t>(((b & 15) << 4) | (c >> 2)));
    bytes.push_back(static_cast<std::uint8_t>(((c & 3) << 6) | d));
  }
}

bool AllDigits(const std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// Value of 10 decimal digits, or -1 when it does not fit 32 bits.
long long DigitsValue(const std::uint8_t* p) {
  long long value = 0;
  for (std::size_t i = 0; i < kStampDigits; ++i) value = value * 10 + (p[i] - '0');
  return value > 0xFFFFFFFFll ? -1 : value;
}

// Splits the text into its lines and decodes them. The shape is: lines of
// 360 characters each ended by CR LF, then the line with the rest of the
// complete groups (possibly empty) and its CR LF, then a padded last group or
// nothing.
bool DecodeText(std::string_view text, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.reserve(text.size() / 4 * 3 + 3);
  std::size_t pos = 0;
  std::size_t line = 1;
  for (;;) {
    const std::size_t start = pos;
    while (pos < text.size() && ValueOf(text[pos]) >= 0) ++pos;
    const std::size_t length = pos - start;
    if (length > kLine) {
      error = Format("La línea %zu tiene más de %zu caracteres.", line, kLine);
      return false;
    }
    const bool lineBreak = pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n';
    if (!lineBreak) {
      if (pos == text.size()) {
        error = Format("Falta el salto de línea de cierre en la línea %zu.", line);
      } else {
        error = BadCharacter(text[pos], line, length + 1);
      }
      return false;
    }
    // Only the line before the last group may be shorter: a short line with
    // more lines after it has lost characters or gained a break.
    if (length < kLine && text.find("\r\n", pos + 2) != std::string_view::npos) {
      error = Format("La línea %zu tiene %zu caracteres y debería tener %zu (solo la última línea "
                     "puede ser más corta).",
                     line, length, kLine);
      return false;
    }
    if (length % 4 != 0) {
      error = Format("La línea %zu tiene %zu caracteres, que no forman grupos de cuatro.", line,
                     length);
      return false;
    }
    DecodeGroups(text.data() + start, length / 4, bytes);
    pos += 2;
    ++line;
    if (length < kLine) break;  // the closing break: what follows is the last group
  }

  const std::string_view tail = text.substr(pos);
  if (tail.empty()) return true;
  for (std::size_t i = 0; i < tail.size() && i < 4; ++i) {
    const bool valid = i < 2   ? ValueOf(tail[i]) >= 0
                       : i == 2 ? ValueOf(tail[i]) >= 0 || tail[i] == '='
                                : tail[i] == '=';
    if (!valid) {
      error = BadCharacter(tail[i], line, i + 1);
      return false;
    }
  }
  if (tail.size() < 4) {
    error = Format("El último grupo, en la línea %zu, está incompleto.", line);
    return false;
  }
  if (tail.size() > 4) {
    error = Format("Sobran caracteres tras el último grupo, en la línea %zu, columna 5.", line);
    return false;
  }
  const unsigned a = ValueOf(tail[0]), b = ValueOf(tail[1]);
  bytes.push_back(static_cast<std::uint8_t>((a << 2) | (b >> 4)));
  if (tail[2] == '=') {
    // One byte left: the unused low bits of the second character are zero.
    if ((b & 15) != 0) {
      error = BadCharacter(tail[1], line, 2);
      return false;
    }
    return true;
  }
  const unsigned c = ValueOf(tail[2]);
  if ((c & 3) != 0) {
    error = BadCharacter(tail[2], line, 3);
    return false;
  }
  bytes.push_back(static_cast<std::uint8_t>(((b & 15) << 4) | (c >> 2)));
  return true;
}

bool Read(std::string_view text, SealReadResult& result, std::string& error) {
  if (text.empty()) {
    error = "El texto sellado está vacío.";
    return false;
  }
  // What is read back is what a sealing writes: nothing longer.
  if (text.size() > kSealedTextLimit) {
    error = Format("El texto sellado tiene %zu caracteres y no puede pasar de %zu.", text.size(),
                   kSealedTextLimit);
    return false;
  }
  if (text.find("\r\n") == std::string_view::npos) {
    // Without any CR LF: a sealed text whose line ends were converted, a
    // short one that lost its closing break, or no sealed text at all.
    bool sealedCharacters = true;
    bool lineFeeds = false;
    for (char c : text) {
      if (c == '\n') {
        lineFeeds = true;
      } else if (ValueOf(c) < 0 && c != '=') {
        sealedCharacters = false;
      }
    }
    if (!sealedCharacters) {
      error = "No es un texto sellado: no tiene ningún salto de línea CR LF.";
      return false;
    }
    if (lineFeeds) {
      error = kLfLineEnds;
      return false;
    }
    if (text.size() <= kLine + 4) {
      error = "Falta el salto de línea de cierre en la línea 1.";
      return false;
    }
    // A longer one is a first line that is too long.
  }
  std::vector<std::uint8_t> envelope;
  if (!DecodeText(text, envelope, error)) return false;
  if (envelope.size() < kEnvelopeHeader + 1) {
    error = Format("Longitud incorrecta: el texto lleva %zu bytes y un texto sellado lleva al "
                   "menos %zu.",
                   envelope.size(), kEnvelopeHeader + 1);
    return false;
  }
  const std::size_t bodyLength = envelope.size() - kStampDigits;
  if (bodyLength > 0xFFFFFFFFu) {
    error = "Longitud incorrecta: el texto sellado es demasiado largo.";
    return false;
  }

  StampKey stampKey;
  LoadStampKey(stampKey);
  BodyKeySuffix bodyKeySuffix;
  ChecksumKey checksumKey;
  LoadSealKeys(bodyKeySuffix, checksumKey);

  std::uint8_t stampDigits[kStampDigits + 1];
  CSealEngine::Unscramble(envelope.data(), stampDigits, stampKey.data(), kStampDigits, false);
  if (!AllDigits(stampDigits, kStampDigits) || DigitsValue(stampDigits) < 0) {
    error = "La suma de control del sello está dañada.";
    return false;
  }
  BodyKey bodyKey;
  MakeBodyKey(stampDigits, bodyKeySuffix, bodyKey);

  std::vector<std::uint8_t> body(bodyLength + 1);
  CSealEngine::Unscramble(envelope.data() + kStampDigits, body.data(), bodyKey.data(),
                          static_cast<std::uint32_t>(bodyLength), false);
  std::uint8_t documentDigits[kDocumentChecksumDigits + 1];
  CSealEngine::Unscramble(body.data(), documentDigits, checksumKey.data(), kDocumentChecksumDigits,
                          false);
  const std::uint8_t* low = documentDigits + kDocumentChecksumDigits - kStampDigits;
  if (!AllDigits(documentDigits, kDocumentChecksumDigits) ||
      std::memcmp(documentDigits, "00000000000000000000", 20) != 0 || DigitsValue(low) < 0) {
    error = "La suma de control del documento está dañada.";
    return false;
  }

  const std::uint8_t* document = body.data() + kDocumentChecksumDigits;
  const std::size_t n = bodyLength - kDocumentChecksumDigits;
  CSealEngine engine;
  engine.BuildTable();
  const std::uint32_t actual = ~engine.ChecksumUpdate(0xFFFFFFFFu, document, n);
  if (static_cast<long long>(actual) != DigitsValue(low)) {
    error = Format("La suma de control del documento no coincide: el texto sellado dice %.10s y "
                   "el documento da %.10lu.",
                   reinterpret_cast<const char*>(low), static_cast<unsigned long>(actual));
    return false;
  }

  result.document.assign(reinterpret_cast<const char*>(document), n);
  result.stampChecksum.assign(reinterpret_cast<const char*>(stampDigits), kStampDigits);
  result.documentChecksum.assign(reinterpret_cast<const char*>(documentDigits),
                                 kDocumentChecksumDigits);
  return true;
}

}  // namespace

bool ReadSealedText(std::string_view text, SealReadResult& result, std::string& error) {
  try {
    SealReadResult read;
    if (!Read(text, read, error)) return false;
    result = std::move(read);
    return true;
  } catch (const std::bad_alloc&) {
    try {
      error = "No hubo memoria suficiente para leer el texto sellado.";
    } catch (const std::bad_alloc&) {
      error.clear();
    }
    return false;
  }
}
