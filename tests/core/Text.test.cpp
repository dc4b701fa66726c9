// The core's texts: UTF-8 in, Windows-1252 out, the naming rules and the
// catalog's placeholders.
#include "Cp1252.h"
#include "Messages.h"
#include "Naming.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EachCharacterBecomesOneByteAndBrokenUtf8BecomesQuestionMarks) {
  const struct {
    std::string utf8;
    std::string bytes;
    bool fits;
  } cases[] = {
      {"Año Peñalosa ÿ", "A\xF1o Pe\xF1" "alosa \xFF", true},
      {"“x” – € … ™ Ÿ", "\x93x\x94 \x96 \x80 \x85 \x99 \x9F", true},
      {std::string("\0a", 2), std::string("\0a", 2), true},
      {"\xC2\x81\xC2\x9D", "\x81\x9D", true},  // the free bytes: their C1 controls
      {"\xC2\x80", "?", false},                // other C1 controls have no byte
      {"Ωж中😀", "????", false},
      // A broken sequence is no character: each byte that starts none is one "?".
      {"a\xC3", "a?", false},               // cut short
      {"\xC0\xAF", "??", false},            // overlong "/"
      {"\xED\xA0\x80z", "???z", false},     // a surrogate
      {"\xF4\x90\x80\x80", "????", false},  // past U+10FFFF
      {"", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
    EXPECT_EQ(Utf8FitsCp1252(c.utf8), c.fits);
    if (c.fits) {
      EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8);
    }
  }
  // Every byte reads back as the character it was written from.
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte) << b;
  }
}

TEST(Naming, NamesThatStayOneWritableNameEverywhere) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"1234567K", true},  {"Año-Ñandú", true}, {"CONSOLA", true}, {"COM10", true},
      {"LPT", true},       {"a.b", true},       {"", false},       {"..", false},
      {"a..b", false},     {"a/b", false},      {"a\\b", false},   {"a:b", false},
      {"a*", false},       {"a?", false},       {"\"a\"", false},  {"<a>", false},
      {"a|b", false},      {"a ", false},       {"a.", false},     {"con", false},
      {"Con.txt", false},  {"nul .x", false},   {"COM1", false},   {"lpt9.log", false},
      {"COM\xC2\xB9", false},  // superscript one
      {"a\tb", false},     {"a\x7F", false},    {"a\xC2\x85", false}, {"Ω", false},
      {"a\xC3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeName(c.name), c.safe) << c.name;

  // A form number's files add "ZEQ-", ".htm" and the temporary suffix.
  EXPECT_TRUE(NameFits(std::string(240, '1'), kFileNameAdds, kNameMax));
  EXPECT_FALSE(NameFits(std::string(241, '1'), kFileNameAdds, kNameMax));
  // Counted in UTF-8 bytes: "ñ" takes two.
  EXPECT_TRUE(NameFits("ñ", 0, 2));
  EXPECT_FALSE(NameFits("ñ", 0, 1));
}

TEST(Messages, PlaceholdersAreFilledInOnePass) {
  EXPECT_EQ(Format(Msg::CopySaved, "/home/ana/x.htm"),
            "Copia para visualización guardada en /home/ana/x.htm");
  // A value that holds a placeholder itself stays as it is.
  const std::string text = Format(Msg::ReopenMissingBesideCopy, "/a/%2", "/b/%1");
  EXPECT_NE(text.find("\"/a/%2\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"/b/%1\""), std::string::npos) << text;
  EXPECT_EQ(MessageText(Msg::CaptionRequest), "Zedovazive ZEQ-57");
}

}  // namespace
