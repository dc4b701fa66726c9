// Public entry points of the sealing library: turn a declaration document
// into its sealed text, and read a sealed text back. No Qt here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "SealClock.h"

// Seals `document` (bytes in Windows-1252, no terminator) into `output`.
// Returns 0 when the sealed text was written, 1 when nothing was written
// (empty document, or memory could not be had); `output` is untouched then.
std::uint16_t SealDeclaration(std::string_view document, std::string& output);
std::uint16_t SealDeclaration(std::string_view document, std::string& output,
                              const SealClock& clock);

// Length in characters of the sealed text of an n-byte document.
std::size_t SealedTextLength(std::size_t n);

// The longest sealed text a declaration file may hold: 74,999 characters.
// The largest document within it has 55,895 bytes and seals to 74,996
// characters; one byte more seals to 75,000. The reader accepts no more
// either, so what the program writes and what it reads back are one size.
constexpr std::size_t kSealedTextLimit = 74999;

// True when the sealed text of an n-byte document stays within the limit.
bool SealedTextFits(std::size_t n);

// What a sealed text holds once read back.
struct SealReadResult {
  std::string document;          // the declaration document bytes
  std::string stampChecksum;     // 10 digits
  std::string documentChecksum;  // 30 digits
};

// Checks and undoes a sealing. On failure returns false and puts a precise
// Spanish message in `error` (bad character at line L column C, wrong
// length, checksum mismatch...). Never reads outside `text`.
bool ReadSealedText(std::string_view text, SealReadResult& result, std::string& error);
