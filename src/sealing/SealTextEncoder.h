// The base64-like text of a sealing: alphabet "A-Za-z0-9+*", pad "=", lines
// of a fixed number of characters ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The 64 characters; value v is written as kSealAlphabet[v].
extern const char kSealAlphabet[65];

class CSealTextEncoder {
 public:
  explicit CSealTextEncoder(std::int32_t lineLength = 360) : m_line(lineLength) {}

  // Encodes `count` bytes into `text` (replacing its content). With
  // `closingBreak` a CR LF follows the last complete group. Returns false,
  // leaving `text` untouched, when memory cannot be had.
  bool Encode(const std::uint8_t* data, std::uint32_t count, std::string& text,
              bool closingBreak) const;

  // Length of the text Encode makes for `count` bytes.
  std::size_t EncodedLength(std::size_t count, bool closingBreak) const;

  // Complete groups written on one line before its CR LF.
  std::size_t GroupsPerLine() const;

 private:
  std::int32_t m_line;
};
