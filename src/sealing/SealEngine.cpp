/*
 * Seals a document into an envelope of checksums and scrambled bytes. BuildEnvelope stamps the
 * local moment, runs a stamp checksum and a document checksum over the document in one pass, and
 * scrambles the stamp digits with the stamp key. It then scrambles the scrambled document digits
 * and the document with a body key built from the plain stamp digits. The envelope goes to the
 * text encoder, and output changes only when that succeeds.
 */
#include "SealEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "SealTextEncoder.h"

namespace {

// The CRC-32 polynomial, applied most significant bit first with no reflection.
constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

// Rotation of the scrambler: the key's byte sum modulo 8, never 0.
unsigned KeyRotation(const std::uint8_t* key, std::size_t length) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < length; ++i) sum += key[i];
  // A rotation of 0 would leave bytes unrotated, so a sum divisible by 8 gives 7: a byte sum of 24
  // rotates by 7, one of 13 by 5.
  const unsigned s = sum % 8;
  return s == 0 ? 7 : s;
}

// Walks the key in zigzag passes: one pass takes every key byte once, and
// each pass runs the other way from the one before, so the ends are used
// twice in a row. `step(i, keyByte)` handles data byte i.
template <typename Step>
void ZigzagKey(const std::uint8_t* key, std::size_t length, std::uint32_t count,
               bool startBackward, Step step) {
  bool backward = startBackward;
  // Example: key abc over 7 bytes starting forward uses a b c, then c b a, then a; the last pass
  // is cut short by count.
  for (std::size_t i = 0; i < count; backward = !backward) {
    const std::size_t run = std::min<std::size_t>(length, count - i);
    if (backward) {
      for (std::size_t p = 0; p < run; ++p) step(i + p, key[length - 1 - p]);
    } else {
      for (std::size_t p = 0; p < run; ++p) step(i + p, key[p]);
    }
    i += run;
  }
}

// Writes exactly width digits, right to left with leading zeros; higher digits are dropped, so
// callers keep the value within width.
void PutDigits(char* out, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Documents beyond this would give a sealed text longer than a signed 32-bit
// count can tell.
constexpr std::int32_t kMaxDocumentLength = 1'500'000'000;

}  // namespace

int CSealEngine::BuildTable() {
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
    m_table[i] = r;
  }
  return 0;
}

std::uint32_t CSealEngine::ChecksumUpdate(std::uint32_t reg, const std::uint8_t* data,
                                          std::size_t length) {
  // Entry 0 is always 0 but entry 1 is the polynomial once filled, so a zero there means the table
  // is still empty.
  if (m_table[1] == 0) BuildTable();
  for (std::size_t i = 0; i < length; ++i) reg = (reg << 8) ^ m_table[(reg >> 24) ^ data[i]];
  return reg;
}

void CSealEngine::ChecksumUpdatePair(std::uint32_t& first, std::uint32_t& second,
                                     const std::uint8_t* data, std::size_t length) {
  if (m_table[1] == 0) BuildTable();
  std::uint32_t a = first, b = second;
  for (std::size_t i = 0; i < length; ++i) {
    a = (a << 8) ^ m_table[(a >> 24) ^ data[i]];
    b = (b << 8) ^ m_table[(b >> 24) ^ data[i]];
  }
  first = a;
  second = b;
}

std::uint32_t CSealEngine::Checksum(const std::uint8_t* data, std::int32_t length) {
  if (length <= 0) return 0;
  return ~ChecksumUpdate(0xFFFFFFFFu, data, static_cast<std::size_t>(length));
}

int CSealEngine::Scramble(const std::uint8_t* data, std::uint8_t* output, const std::uint8_t* key,
                          std::uint32_t count, bool startBackward) {
  // The key length comes from its NUL, so a key with a zero byte inside is cut there.
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(key));
  if (length == 0) return 0;
  const unsigned s = KeyRotation(key, length);
  ZigzagKey(key, length, count, startBackward, [&](std::size_t i, std::uint8_t k) {
    const unsigned x = static_cast<unsigned>(data[i] ^ k);
    output[i] = static_cast<std::uint8_t>((x << s) | (x >> (8 - s)));
  });
  output[count] = 0;
  return 1;
}

int CSealEngine::Unscramble(const std::uint8_t* data, std::uint8_t* output, const std::uint8_t* key,
                            std::uint32_t count, bool startBackward) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(key));
  if (length == 0) return 0;
  const unsigned s = KeyRotation(key, length);
  ZigzagKey(key, length, count, startBackward, [&](std::size_t i, std::uint8_t k) {
    const unsigned x = data[i];
    output[i] = static_cast<std::uint8_t>(((x >> s) | (x << (8 - s))) ^ k);
  });
  output[count] = 0;
  return 1;
}

void FormatTimeStamp(const SealMoment& moment, StampDate& date, StampTime& time) {
  // Each field is clamped into its range first, so PutDigits never drops a digit; a year of 987
  // prints 0987.
  PutDigits(date.data(), static_cast<unsigned>(std::clamp(moment.day, 1, 31)), 2);
  PutDigits(date.data() + 2, static_cast<unsigned>(std::clamp(moment.month, 1, 12)), 2);
  PutDigits(date.data() + 4, static_cast<unsigned>(std::clamp(moment.year, 0, 9999)), 4);
  date[8] = 0;
  PutDigits(time.data(), static_cast<unsigned>(std::clamp(moment.hour, 0, 23)), 2);
  PutDigits(time.data() + 2, static_cast<unsigned>(std::clamp(moment.minute, 0, 59)), 2);
  PutDigits(time.data() + 4, static_cast<unsigned>(std::clamp(moment.second, 0, 60)), 2);
  PutDigits(time.data() + 6, static_cast<unsigned>(std::clamp(moment.millisecond, 0, 999)), 3);
  time[9] = 0;
}

std::int32_t CSealEngine::BuildEnvelope(const std::uint8_t* document,
                                        const BodyKeySuffix& bodyKeySuffix,
                                        const ChecksumKey& checksumKey, std::int32_t n,
                                        std::string& output, const SealClock& clock) {
  try {
    const CSealTextEncoder encoder(kSealLineLength);
    StampKey stampKey;
    LoadStampKey(stampKey);

    if (n < 1) {
      output.assign("no encrypt");
      return 0;
    }
    // Beyond this limit output is left as it was and 0 comes back, which keeps the uint32 counts
    // below from overflowing.
    if (n > kMaxDocumentLength) return 0;
    const std::size_t size = static_cast<std::size_t>(n);

    // An empty clock means the system's local clock.
    const SealMoment moment = clock ? clock() : LocalNow();
    StampDate date;
    StampTime time;
    FormatTimeStamp(moment, date, time);

    // The stamp checksum runs over the stamp followed by the document, the
    // document checksum over the document alone: both registers go over the
    // document together, so the document is read once.
    std::uint32_t stampReg =
        ChecksumUpdate(0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(date.data()), 8);
    stampReg = ChecksumUpdate(stampReg, reinterpret_cast<const std::uint8_t*>(time.data()), 9);
    std::uint32_t documentReg = 0xFFFFFFFFu;
    // The stamp register already holds the 17 stamp digits, so after the document it is the
    // checksum of stamp then document.
    ChecksumUpdatePair(stampReg, documentReg, document, size);
    char stampDigits[kStampDigits + 1];
    // The precision pads with zeros to 10 digits, which any 32-bit value fits: a checksum of 123
    // gives 0000000123.
    std::snprintf(stampDigits, sizeof stampDigits, "%.*lu", static_cast<int>(kStampDigits),
                  static_cast<unsigned long>(~stampReg));

    // Body: 30 digits, the document and Scramble's NUL; envelope: 10 stamp digits, then the
    // scrambled body, then a NUL.
    std::unique_ptr<std::uint8_t[]> body(new std::uint8_t[size + kDocumentChecksumDigits + 1]);
    std::unique_ptr<std::uint8_t[]> envelope(new std::uint8_t[size + kEnvelopeHeader + 1]);

    // The NUL written after these 10 bytes is overwritten when the body is scrambled into place
    // behind them.
    Scramble(reinterpret_cast<const std::uint8_t*>(stampDigits), envelope.get(), stampKey.data(),
             kStampDigits, false);

    BodyKey bodyKey;
    // The body key begins with the plain stamp digits, so the same document sealed at another
    // moment scrambles differently.
    MakeBodyKey(reinterpret_cast<const std::uint8_t*>(stampDigits), bodyKeySuffix, bodyKey);

    char documentDigits[kDocumentChecksumDigits + 1];
    std::snprintf(documentDigits, sizeof documentDigits, "%.*lu",
                  static_cast<int>(kDocumentChecksumDigits),
                  static_cast<unsigned long>(~documentReg));
    // These 30 digits, at least 20 of them leading zeros, are scrambled here with the checksum key
    // and once more as part of the body.
    Scramble(reinterpret_cast<const std::uint8_t*>(documentDigits), body.get(), checksumKey.data(),
             kDocumentChecksumDigits, false);
    std::memcpy(body.get() + kDocumentChecksumDigits, document, size);

    Scramble(body.get(), envelope.get() + kStampDigits, bodyKey.data(),
             static_cast<std::uint32_t>(size + kDocumentChecksumDigits), false);

    std::string text;
    // On an encoding failure output is left untouched.
    if (!encoder.Encode(envelope.get(), static_cast<std::uint32_t>(size + kEnvelopeHeader), text,
                        true))
      return 0;
    output.swap(text);
    return static_cast<std::int32_t>(output.size());
  } catch (...) {
    // Memory that cannot be had, or a clock that fails: nothing is sealed.
    return 0;
  }
}
