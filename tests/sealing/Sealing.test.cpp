// The sealing entry: shape and length of the sealed text, the stamp, the
// checksums it carries, and what it leaves alone when nothing is sealed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SealEngine.h"
#include "SealKeys.h"
#include "Sealing.h"

namespace {

// The SealClock returns the same moment on every call.
SealClock FixedClock(SealMoment moment) {
  return [moment] { return moment; };
}

const SealMoment kMarch15{15, 3, 2024, 10, 20, 30, 456};

// m is the envelope size, g its whole three-byte groups: four characters per group, a CR LF after
// each full line of 90 groups, the closing CR LF, and four more for a padded group when bytes are
// left. For n = 1000: m = 1040, g = 346, 1384+6+2+4 = 1396.
std::size_t LengthByFormula(std::size_t n) {
  const std::size_t m = n + 40, g = m / 3;
  return 4 * g + 2 * (g / 90) + 2 + (m % 3 ? 4 : 0);
}

std::string Document(std::size_t n) {
  std::string document(n, '\0');
  // Byte values run from 32 to 231, so longer documents include bytes above 127.
  for (std::size_t i = 0; i < n; ++i) document[i] = static_cast<char>(' ' + (i * 7) % 200);
  return document;
}

TEST(SealedText, LengthFollowsTheRuleForEveryLength) {
  const SealClock clock = FixedClock(kMarch15);
  std::size_t previous = 0;
  // Every length up to 3000 must match the formula, agree with SealedTextLength and never shrink
  // as n grows.
  for (std::size_t n = 1; n <= 3000; ++n) {
    std::string sealed;
    ASSERT_EQ(SealDeclaration(Document(n), sealed, clock), 0);
    ASSERT_EQ(sealed.size(), LengthByFormula(n)) << n;
    ASSERT_EQ(SealedTextLength(n), sealed.size()) << n;
    ASSERT_GE(sealed.size(), previous) << n;
    previous = sealed.size();
  }
}

TEST(SealedText, LimitHoldsDocumentsUpTo55895Bytes) {
  // 55895 gives 74996 characters and 55896 gives 75000, past the limit of 74999.
  EXPECT_TRUE(SealedTextFits(1));
  EXPECT_TRUE(SealedTextFits(55895));
  EXPECT_FALSE(SealedTextFits(55896));
  EXPECT_FALSE(SealedTextFits(SIZE_MAX));  // no overflow in the length rule
}

TEST(SealedText, KnownLengthsAndEndings) {
  struct Case {
    std::size_t n;
    std::size_t length;
    std::string ending;
  };
  // n = 1 makes 41 envelope bytes, 13 groups (52 characters), the closing break and a group with
  // one '='; n = 2 makes 42, whole groups only, so it ends on the break; the empty ending for 500
  // matches any text.
  const Case cases[] = {
      {1, 58, "="}, {2, 58, "\r\n"}, {3, 62, "=="}, {230, 364, "\r\n\r\n"},
      {231, 368, "=="}, {500, 726, ""}, {55895, 74996, ""}, {55896, 75000, ""},
  };
  for (const Case& c : cases) {
    std::string sealed;
    ASSERT_EQ(SealDeclaration(Document(c.n), sealed, FixedClock(kMarch15)), 0);
    EXPECT_EQ(sealed.size(), c.length) << c.n;
    EXPECT_EQ(sealed.substr(sealed.size() - c.ending.size()), c.ending) << c.n;
  }
}

TEST(SealedText, LinesAreFullBeforeTheClosingBreak) {
  std::string sealed;
  ASSERT_EQ(SealDeclaration(Document(1000), sealed, FixedClock(kMarch15)), 0);
  // 1040 envelope bytes: 346 groups, three full lines and 76 groups, one left over.
  for (std::size_t line = 0; line < 3; ++line) {
    EXPECT_EQ(sealed.substr(line * 362 + 360, 2), "\r\n");
    EXPECT_EQ(sealed.substr(line * 362, 360).find_first_of("\r\n="), std::string::npos);
  }
  // The fourth line holds the 76 remaining groups, 304 characters, then the closing break and the
  // padded group; 1040 mod 3 = 2 gives one '='.
  EXPECT_EQ(sealed.substr(3 * 362 + 304, 2), "\r\n");
  EXPECT_EQ(sealed.size(), 3 * 362 + 304 + 2 + 4u);
  EXPECT_EQ(sealed.back(), '=');
  EXPECT_NE(sealed.front(), '\r');
}

TEST(SealedText, CarriesBothChecksums) {
  std::string sealed;
  ASSERT_EQ(SealDeclaration("123456789", sealed, FixedClock(kMarch15)), 0);
  SealReadResult read;
  std::string error;
  ASSERT_TRUE(ReadSealedText(sealed, read, error)) << error;
  // 4236843288 is 0xFC891918, the CRC of "123456789" from the Checksum test, in decimal and
  // zero-padded to 30 digits.
  EXPECT_EQ(read.documentChecksum, "000000000000000000004236843288");
  // CRC-32/BZIP2 of "15032024102030456123456789": the stamp comes first.
  EXPECT_EQ(read.stampChecksum, "0623853809");
  EXPECT_EQ(read.document, "123456789");
}

TEST(SealedText, FixedClockGivesAFixedText) {
  std::string first, second;
  ASSERT_EQ(SealDeclaration("123456789", first, FixedClock(kMarch15)), 0);
  ASSERT_EQ(SealDeclaration("123456789", second, FixedClock(kMarch15)), 0);
  EXPECT_EQ(first, second);
  // Pins the keys: any reader of earlier sealed files depends on them.
  EXPECT_EQ(first, "Nlu*BSppBT3adHdJqw29UBNXZvsGOX8Ymevuw0E2WzGXv7L7ThpQfuTA**XkJDU9\r\nAg==");
}

TEST(SealedText, AnotherMomentGivesAnotherTextOfTheSameLength) {
  SealMoment later = kMarch15;
  // Only the millisecond changes; the text differs throughout, but its length depends on the
  // document's size alone.
  later.millisecond += 1;
  const std::string document = " <FORMULARIO><NIT>1234567K</NIT>\xE1\xE9\xED\xF3\xFA\xF1</FORMULARIO>";
  std::string first, second;
  ASSERT_EQ(SealDeclaration(document, first, FixedClock(kMarch15)), 0);
  ASSERT_EQ(SealDeclaration(document, second, FixedClock(later)), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), second.size());
}

// An empty document gives status 1 and leaves output as it was.
TEST(SealedText, EmptyDocumentWritesNothing) {
  std::string output = "earlier content";
  EXPECT_EQ(SealDeclaration("", output, FixedClock(kMarch15)), 1);
  EXPECT_EQ(output, "earlier content");
}

TEST(SealedText, SystemClockSeals) {
  std::string output;
  // Without a clock argument the system clock is used; one byte still gives 58 characters, as in
  // the length table.
  EXPECT_EQ(SealDeclaration("x", output), 0);
  EXPECT_EQ(output.size(), 58u);
}

TEST(TimeStamp, SeventeenDigitsInDayMonthYearOrder) {
  struct Case {
    SealMoment moment;
    std::string stamp;
  };
  // In the last case each field is clamped: day 0 becomes 01, month 13 becomes 12, year 9999, hour
  // -1 becomes 00, minute 59, second 61 becomes 60, millisecond 999.
  const Case cases[] = {
      {kMarch15, "15032024102030456"},
      {{1, 1, 2000, 0, 0, 0, 0}, "01012000000000000"},
      {{31, 12, 1999, 23, 59, 59, 999}, "31121999235959999"},
      // Values out of range never make the stamp longer or shorter.
      {{0, 13, 123456, -1, 75, 61, 1000}, "01129999005960999"},
  };
  for (const Case& c : cases) {
    StampDate date;
    StampTime time;
    FormatTimeStamp(c.moment, date, time);
    // Date and time are NUL-ended arrays: eight digits of day, month and year, then nine of hour,
    // minute, second and millisecond.
    EXPECT_EQ(std::string(date.data()) + time.data(), c.stamp);
  }
}

TEST(TimeStamp, LocalNowIsInRange) {
  const SealMoment now = LocalNow();
  EXPECT_GE(now.year, 2000);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

TEST(SealKeys, LengthsAndNoZeroByte) {
  BodyKeySuffix suffix;
  ChecksumKey checksumKey;
  StampKey stampKey;
  suffix.fill(0xEE);
  checksumKey.fill(0xEE);
  stampKey.fill(0xEE);
  // Pre-filling with 0xEE means a measured length ends only at a zero the loaders wrote; 25, 10
  // and 5 show each key has no zero byte inside and a terminator right after it.
  LoadSealKeys(suffix, checksumKey);
  LoadStampKey(stampKey);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(suffix.data())).size(), 25u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(checksumKey.data())).size(), 10u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stampKey.data())).size(), 5u);
}

}  // namespace
