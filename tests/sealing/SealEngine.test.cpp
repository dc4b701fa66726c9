// The three primitives: checksum, scrambler, text encoder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SealEngine.h"
#include "SealTextEncoder.h"

namespace {

// Copies the characters of text as bytes, with no terminator, so "123456789" gives nine bytes.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Rotates an 8-bit value right by s, which undoes the scrambler's left rotation; s stays between 1
// and 7 here, so both shifts are in range.
std::uint8_t RotateRight(std::uint8_t x, unsigned s) {
  return static_cast<std::uint8_t>((x >> s) | (x << (8 - s)));
}

// The first value is the CRC-32/BZIP2 check value of "123456789"; the other two cover a lone high
// byte and several bytes above 127.
TEST(Checksum, KnownValues) {
  struct Case {
    std::vector<std::uint8_t> data;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {Bytes("123456789"), 0xFC891918u},
      {{0x80}, 0xD8FBA0A5u},
      {{0xFF, 0xE1, 0x80}, 0xA7CB3842u},
  };
  for (const Case& c : cases) {
    CSealEngine engine;
    engine.BuildTable();
    EXPECT_EQ(engine.Checksum(c.data.data(), static_cast<std::int32_t>(c.data.size())), c.expected);
  }
}

// A zero or negative count must give 0, which is why the call with a null pointer and -5 is
// expected to return 0.
TEST(Checksum, NothingToReadGivesZero) {
  CSealEngine engine;
  engine.BuildTable();
  const std::uint8_t byte = 0x41;
  EXPECT_EQ(engine.Checksum(&byte, 0), 0u);
  EXPECT_EQ(engine.Checksum(nullptr, -5), 0u);
}

// Checksum builds its lookup table on first use, so skipping BuildTable must still give the value
// from KnownValues.
TEST(Checksum, FillsItsTableWhenNotYetBuilt) {
  CSealEngine engine;  // BuildTable not called
  const auto data = Bytes("123456789");
  EXPECT_EQ(engine.Checksum(data.data(), 9), 0xFC891918u);
}

// With count 0 only out[0] gets the NUL and the call returns 1; out[1] keeping 0xAA shows nothing
// past it was written.
TEST(Scramble, CountZeroWritesOnlyTheTerminator) {
  const std::uint8_t key[] = {0x11, 0x22, 0};
  std::uint8_t out[3] = {0xAA, 0xAA, 0xAA};
  EXPECT_EQ(CSealEngine::Scramble(key, out, key, 0, false), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0xAA);
}

// As these cases expect, each output byte is (data XOR key byte) rotated left by the key sum mod
// 8, and a sum that is a multiple of 8 gives 7. First case: 0x01 ^ 0x08 = 0x09, rotated left by 7
// (right by 1) gives 0x84.
TEST(Scramble, RotationFromTheKeySum) {
  struct Case {
    std::vector<std::uint8_t> key;  // NUL-ended
    std::uint8_t data;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {{0x08, 0}, 0x01, 0x84},        // sum 8: rotation 7, not 0
      {{0x03, 0x05, 0}, 0x00, 0x81},  // sum 8 again, first key byte 0x03 rotated by 7
      {{0x01, 0}, 0x80, 0x03},        // 0x81 rotated by 1
      {{0x06, 0}, 0x0F, 0x42},        // 0x09 rotated by 6
  };
  for (const Case& c : cases) {
    std::uint8_t out[2];
    CSealEngine::Scramble(&c.data, out, c.key.data(), 1, false);
    EXPECT_EQ(out[0], c.expected) << "key " << int(c.key[0]);
    EXPECT_EQ(out[1], 0);
  }
}

// With a one-byte key every position is 0, so each output byte must decode as RotateRight(out, 4)
// ^ 0x5C whichever way the walk starts.
TEST(Scramble, OneByteKeyUsesThatByteForEveryByteInBothStarts) {
  const std::uint8_t key[] = {0x5C, 0};  // sum 0x5C: rotation 4
  const std::uint8_t data[] = {0x00, 0x01, 0xFF, 0x5C, 0x80};
  for (bool backward : {false, true}) {
    std::uint8_t out[6];
    CSealEngine::Scramble(data, out, key, 5, backward);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RotateRight(out[i], 4) ^ 0x5C, data[i]);
  }
}

TEST(Scramble, KeyPositionsZigzagForCount2LPlus1) {
  // Zero data leaves the key byte itself, rotated; distinct key bytes show
  // which position was used.
  const std::uint8_t key[] = {0x01, 0x02, 0x04, 0x10, 0};  // sum 0x17: rotation 7
  const std::uint32_t count = 9;
  // Forward, the walk goes 0 to 3, uses 3 twice, comes back to 0 and uses 0 twice; starting
  // backward mirrors it. Count 9 = 2L+1 for L = 4 shows both turns and the start of the next
  // round.
  const std::vector<int> forward = {0, 1, 2, 3, 3, 2, 1, 0, 0};
  const std::vector<int> backward = {3, 2, 1, 0, 0, 1, 2, 3, 3};
  const std::uint8_t zeros[9] = {};
  for (bool startBackward : {false, true}) {
    std::uint8_t out[10];
    CSealEngine::Scramble(zeros, out, key, count, startBackward);
    const auto& expected = startBackward ? backward : forward;
    for (std::uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(RotateRight(out[i], 7), key[expected[i]]) << "byte " << i << " backward " << startBackward;
    EXPECT_EQ(out[count], 0);
  }
}

// Random bytes come from a fixed seed; each buffer has one spare byte for the terminator, left out
// of the comparisons. EXPECT_NE makes sure the data was really changed, so an identity pair could
// not pass.
TEST(Scramble, UnscrambleUndoesIt) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> data(1000);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::uint8_t key[] = {0x9A, 0x01, 0xFE, 0x33, 0x70, 0x11, 0x02, 0};
  for (bool backward : {false, true}) {
    std::vector<std::uint8_t> scrambled(data.size() + 1), plain(data.size() + 1);
    CSealEngine::Scramble(data.data(), scrambled.data(), key, 1000, backward);
    CSealEngine::Unscramble(scrambled.data(), plain.data(), key, 1000, backward);
    EXPECT_NE(std::vector<std::uint8_t>(scrambled.begin(), scrambled.end() - 1), data);
    EXPECT_EQ(std::vector<std::uint8_t>(plain.begin(), plain.end() - 1), data);
  }
}

// A key that is only its terminator gives 0 and leaves out untouched, without even the NUL.
TEST(Scramble, EmptyKeyIsRefused) {
  const std::uint8_t key[] = {0};
  const std::uint8_t data[] = {1, 2};
  std::uint8_t out[3] = {7, 7, 7};
  EXPECT_EQ(CSealEngine::Scramble(data, out, key, 2, false), 0);
  EXPECT_EQ(out[0], 7);
}

// The alphabet is Base64's with '*' for 63: 0xFF FF FF gives four 63s, 0xFB EF BE four 62s. A
// padded last group comes after the closing break, and "previous" is replaced, not appended to.
TEST(Encode, Table) {
  struct Case {
    std::vector<std::uint8_t> data;
    bool closingBreak;
    std::string expected;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF}, false, "****"},
      {{0xFB, 0xEF, 0xBE}, false, "++++"},
      {{0x00, 0x10, 0x83}, true, "ABCD\r\n"},
      {{0x4D}, true, "\r\nTQ=="},
      {{0x4D}, false, "TQ=="},
      {{0x4D, 0x61}, true, "\r\nTWE="},
      {Bytes("Man"), true, "TWFu\r\n"},
  };
  const CSealTextEncoder encoder(360);
  for (const Case& c : cases) {
    std::string text = "previous";
    ASSERT_TRUE(encoder.Encode(c.data.data(), static_cast<std::uint32_t>(c.data.size()), text,
                               c.closingBreak));
    EXPECT_EQ(text, c.expected);
  }
}

TEST(Encode, LineBreaksAndClosingBreak) {
  // Width 360 is 90 groups of four characters, so 270 bytes fill a line.
  const CSealTextEncoder encoder(360);
  struct Case {
    std::uint32_t count;
    std::size_t length;
  };
  // 270 bytes fill one line exactly, so the closing break leaves an empty line.
  for (const Case& c : {Case{270, 364}, Case{271, 368}, Case{540, 726}, Case{3, 6}}) {
    const std::vector<std::uint8_t> data(c.count, 0xA5);
    std::string text;
    ASSERT_TRUE(encoder.Encode(data.data(), c.count, text, true));
    ASSERT_EQ(text.size(), c.length) << c.count;
    EXPECT_EQ(text.find('\r'), c.count < 270 ? text.size() - 2 : 360u);
    if (c.count % 3 == 0) {
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
      EXPECT_EQ(text.find('='), std::string::npos);
    }
  }
}

}  // namespace
