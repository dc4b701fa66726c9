/*
 * Turns bytes into the sealing's text: each three bytes become four alphabet characters, a CR LF
 * follows every GroupsPerLine complete groups, an optional closing CR LF follows the last complete
 * group, and one or two leftover bytes become a last group padded with "=". EncodedLength gives
 * the exact size first, so Encode fills a preallocated string through a raw pointer and writes no
 * byte past it.
 */
#include "SealTextEncoder.h"

#include <new>

const char kSealAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+*";

std::size_t CSealTextEncoder::GroupsPerLine() const {
  // A line ends once it holds the line length or more, so a length that is
  // not a multiple of 4 rounds up, and a line never holds less than a group.
  if (m_line <= 4) return 1;
  // With the default 360 this gives (360 + 3) / 4 = 90 groups; a length of 362 would give 91, so
  // the line ends at 364 characters.
  return (static_cast<std::size_t>(m_line) + 3) / 4;
}

std::size_t CSealTextEncoder::EncodedLength(std::size_t count, bool closingBreak) const {
  const std::size_t groups = count / 3;
  // When the groups fill whole lines, the loop's own CR LF is followed by the closing one, leaving
  // an empty line: 270 bytes give 360 + 2 + 2 = 364.
  return 4 * groups + 2 * (groups / GroupsPerLine()) + (closingBreak ? 2 : 0) +
         (count % 3 != 0 ? 4 : 0);
}

bool CSealTextEncoder::Encode(const std::uint8_t* data, std::uint32_t count, std::string& text,
                              bool closingBreak) const {
  std::string out;
  try {
    // A failed allocation returns before `text` is touched.
    out.resize(EncodedLength(count, closingBreak));
  } catch (const std::bad_alloc&) {
    return false;
  }

  char* p = out.data();
  const std::size_t perLine = GroupsPerLine();
  const std::size_t groups = count / 3;
  std::size_t onLine = 0;
  const std::uint8_t* in = data;
  for (std::size_t g = 0; g < groups; ++g, in += 3) {
    const unsigned b0 = in[0], b1 = in[1], b2 = in[2];
    p[0] = kSealAlphabet[b0 >> 2];
    p[1] = kSealAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    p[2] = kSealAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    p[3] = kSealAlphabet[b2 & 63];
    p += 4;
    if (++onLine == perLine) {
      p[0] = '\r';
      p[1] = '\n';
      p += 2;
      onLine = 0;
    }
  }
  if (closingBreak) {
    p[0] = '\r';
    p[1] = '\n';
    p += 2;
  }
  switch (count % 3) {
    case 1: {
      const unsigned b0 = in[0];
      p[0] = kSealAlphabet[b0 >> 2];
      p[1] = kSealAlphabet[(b0 & 3) << 4];
      p[2] = '=';
      p[3] = '=';
      break;
    }
    case 2: {
      const unsigned b0 = in[0], b1 = in[1];
      p[0] = kSealAlphabet[b0 >> 2];
      p[1] = kSealAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
      p[2] = kSealAlphabet[(b1 & 15) << 2];
      p[3] = '=';
      break;
    }
    default:
      break;
  }
  // Swapping only after the whole text is written keeps `text` unchanged on every failure path.
  text.swap(out);
  return true;
}
