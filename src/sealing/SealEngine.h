// The checksum (CRC-32/BZIP2), the keyed byte scrambler and the envelope
// builder of a sealing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "SealClock.h"
#include "SealKeys.h"

class CSealEngine {
 public:
  // Fills the checksum table; returns 0.
  int BuildTable();

  // CRC-32/BZIP2 of the first `length` bytes; 0 for a zero or negative length.
  // Fills the table first if it has not been filled.
  std::uint32_t Checksum(const std::uint8_t* data, std::int32_t length);

  // Continues a checksum register over more bytes; start with 0xFFFFFFFF and
  // invert the final register. Lets a checksum run over pieces without
  // joining them first.
  std::uint32_t ChecksumUpdate(std::uint32_t reg, const std::uint8_t* data, std::size_t length);

  // XORs each byte with a key byte taken in zigzag order (forward first, or
  // backward first when `startBackward`) and rotates it left by the key's
  // byte sum modulo 8 (7 when that is 0). `key` is NUL-ended and must not be
  // empty; `output` has room for count + 1 bytes and gets a NUL at [count].
  // Returns 1, or 0 (nothing written) for an empty key.
  static int Scramble(const std::uint8_t* data, std::uint8_t* output, const std::uint8_t* key,
                      std::uint32_t count, bool startBackward);

  // Undoes Scramble with the same key and start.
  static int Unscramble(const std::uint8_t* data, std::uint8_t* output, const std::uint8_t* key,
                        std::uint32_t count, bool startBackward);

  // Seals n document bytes at the moment given by `clock` into `output`
  // (replacing its content) and returns the length of the sealed text. For n
  // below 1 it puts "no encrypt" into `output` and returns 0; when memory
  // cannot be had it leaves `output` untouched and returns 0.
  std::int32_t BuildEnvelope(const std::uint8_t* document, const BodyKeySuffix& bodyKeySuffix,
                             const ChecksumKey& checksumKey, std::int32_t n, std::string& output,
                             const SealClock& clock);

 private:
  // Runs two checksum registers over the same bytes in one loop; the two
  // lookup chains are independent, so they overlap in the processor.
  void ChecksumUpdatePair(std::uint32_t& first, std::uint32_t& second, const std::uint8_t* data,
                          std::size_t length);

  std::array<std::uint32_t, 256> m_table{};
};

// The stamp of a moment: date "DDMMYYYY" and time "hhmmssmmm", each with a
// NUL. Fields out of their range are brought to the nearest valid value, so
// the stamp always has 17 digits.
using StampDate = std::array<char, 9>;
using StampTime = std::array<char, 10>;
void FormatTimeStamp(const SealMoment& moment, StampDate& date, StampTime& time);

// Digits of the checksums as the envelope carries them.
constexpr std::size_t kDocumentChecksumDigits = 30;
// Bytes of the envelope before the document.
constexpr std::size_t kEnvelopeHeader = kStampDigits + kDocumentChecksumDigits;
// Characters per line of the sealed text.
constexpr std::int32_t kSealLineLength = 360;
