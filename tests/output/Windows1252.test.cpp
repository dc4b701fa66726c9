#include "Windows1252.h"
#include "OutputTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EncodesEachCharacterToOneByte) {
  const struct {
    QString text;
    QByteArray bytes;
    bool fits;
  } cases[] = {
      {QStringLiteral("NIT 1234567K"), "NIT 1234567K", true},
      {QStringLiteral("Año Peñalosa ÿ"), "A\xF1o Pe\xF1" "alosa \xFF", true},
      {QStringLiteral("“x” ‘y’ – — € … ™ Ÿ"),
       "\x93x\x94 \x91y\x92 \x96 \x97 \x80 \x85 \x99 \x9F", true},
      {QString(QChar(0)) + "a", QByteArray("\0a", 2), true},
      // The five bytes the code page leaves free stand for the C1 controls
      // of the same value; the other C1 controls have no byte.
      {QString(QChar(0x81)) + QChar(0x9D), "\x81\x9D", true},
      {QString(QChar(0x80)) + QChar(0x9F), "??", false},
      {QStringLiteral("Ωж中"), "???", false},
      {QStringLiteral("a😀b"), "a?b", false},  // one character, one "?"
      {QString(QChar(0xD800)) + "z", "?z", false},  // a lone surrogate
      {QString(), QByteArray(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(ToWindows1252(c.text), c.bytes);
    EXPECT_EQ(FitsWindows1252(c.text), c.fits);
    // Reading the bytes back gives the text again when nothing was lost.
    if (c.fits) {
      EXPECT_EQ(FromWindows1252(c.bytes), c.text);
    }
  }
}

}  // namespace
