// Reading sealed texts back: round trips, and damage of every kind reported.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Sealing.h"

namespace {

// A fixed moment makes every seal in these tests repeatable.
const SealMoment kMoment{2, 11, 2023, 8, 5, 9, 7};

// A failing status is reported but the text is still returned, so later checks run on whatever was
// written.
std::string Seal(const std::string& document) {
  std::string sealed;
  EXPECT_EQ(SealDeclaration(document, sealed, [] { return kMoment; }), 0);
  return sealed;
}

// Expects the text to be refused and returns the reader's message for comparison.
std::string ReadError(std::string_view text) {
  SealReadResult result;
  std::string error;
  EXPECT_FALSE(ReadSealedText(text, result, error)) << "accepted";
  return error;
}

TEST(ReadSealedText, RandomDocumentsComeBackWithTheirChecksums) {
  std::mt19937 random(2024);
  // A document of n bytes makes an envelope of n+40, so 229 to 232 sit around 270 bytes, one full
  // line of 90 groups; 55895 is the largest document within the 74999-character limit.
  std::vector<std::size_t> sizes = {1, 2, 3, 229, 230, 231, 232, 500, 55895};
  for (int i = 0; i < 40; ++i) sizes.push_back(1 + random() % 4000);
  for (std::size_t n : sizes) {
    std::string document(n, '\0');
    for (char& c : document) c = static_cast<char>(random());  // bytes above 127 and NULs too
    const std::string sealed = Seal(document);
    SealReadResult result;
    std::string error;
    ASSERT_TRUE(ReadSealedText(sealed, result, error)) << n << ": " << error;
    EXPECT_EQ(result.document, document);
    // The document checksum comes back as 30 decimal digits whose first 20 are zeros, the stamp
    // checksum as 10 digits.
    EXPECT_EQ(result.documentChecksum.size(), 30u);
    EXPECT_EQ(result.documentChecksum.substr(0, 20), std::string(20, '0'));
    EXPECT_EQ(result.stampChecksum.size(), 10u);
  }
}

TEST(ReadSealedText, EveryChangedOrLostCharacterIsReported) {
  // 300 bytes give a full line, a shorter line and a padded last group.
  std::string document;
  for (int i = 0; i < 300; ++i) document += static_cast<char>(0x80 + i % 100);
  const std::string sealed = Seal(document);
  const std::string replacements =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+*=/\r\n #";
  // Each position is replaced in turn by every alphabet character, CR, LF, space, '#', '=' and
  // '/', and is also deleted; every variant must be refused.
  for (std::size_t pos = 0; pos < sealed.size(); ++pos) {
    for (char c : replacements) {
      if (c == sealed[pos]) continue;
      std::string damaged = sealed;
      damaged[pos] = c;
      SealReadResult result;
      std::string error;
      ASSERT_FALSE(ReadSealedText(damaged, result, error)) << "position " << pos << " as " << c;
      ASSERT_FALSE(error.empty());
    }
    std::string shorter = sealed;
    shorter.erase(pos, 1);
    SealReadResult result;
    std::string error;
    ASSERT_FALSE(ReadSealedText(shorter, result, error)) << "without position " << pos;
  }
}

TEST(ReadSealedText, PreciseMessages) {
  // 541 envelope bytes are 180 groups, two lines of 360, plus one byte, so the closing break
  // leaves an empty third line before "xx==".
  const std::string sealed = Seal(std::string(501, 'x'));  // two full lines, an empty one, "xx=="
  struct Case {
    std::string text;
    std::string message;
  };
  std::string badCharacter = sealed;
  badCharacter[362 + 16] = '#';
  std::string lostBreak = sealed;
  lostBreak.erase(360, 2);
  std::string noClosingBreak = Seal(std::string(230, 'x'));
  noClosingBreak.resize(noClosingBreak.size() - 2);
  std::string strayEnd = sealed + "A";
  std::string shortFirstLine = sealed;
  shortFirstLine.erase(100, 4);
  std::string shortWithoutBreak = Seal("xx");  // 56 characters and the closing break
  shortWithoutBreak.resize(shortWithoutBreak.size() - 2);
  std::string groupWithoutBreak = Seal("x");  // 52 characters, the closing break, a last group
  groupWithoutBreak.erase(52, 2);
  std::string lfEnds, oneLfEnd = sealed;
  for (char c : sealed)
    if (c != '\r') lfEnds += c;
  oneLfEnd.erase(360, 1);
  // SealDeclaration itself seals past the limit, giving 75000 characters; only the reader refuses
  // it.
  std::string tooLong = Seal(std::string(55896, 'x'));  // what the program never writes
  std::string swappedBody = sealed;
  std::swap(swappedBody[100], swappedBody[101]);
  // "AAAA\r\nAA==" carries 4 bytes, below the 41 a one-byte document makes; in "AAAA\r\nAB==" the
  // one-byte last group needs the low four bits of its second character zero, and 'B' is 1.
  const Case cases[] = {
      {"", "El texto sellado está vacío."},
      {"<FORMULARIO/>", "No es un texto sellado: no tiene ningún salto de línea CR LF."},
      {badCharacter, "Carácter no válido \"#\" en la línea 2, columna 17."},
      {lostBreak, "La línea 1 tiene más de 360 caracteres."},
      {shortFirstLine, "La línea 1 tiene 356 caracteres y debería tener 360 (solo la última línea "
                       "puede ser más corta)."},
      {shortWithoutBreak, "Falta el salto de línea de cierre en la línea 1."},
      {groupWithoutBreak, "Falta el salto de línea de cierre en la línea 1."},
      {lfEnds, "Los saltos de línea son LF en lugar de CR LF: el archivo fue convertido a saltos "
               "de línea de Unix."},
      {oneLfEnd, "Salto de línea LF sin CR en la línea 1, columna 361: un texto sellado lleva CR "
                 "LF."},
      {noClosingBreak, "Falta el salto de línea de cierre en la línea 2."},
      {strayEnd, "Sobran caracteres tras el último grupo, en la línea 4, columna 5."},
      {"AAAA\r\nAA==", "Longitud incorrecta: el texto lleva 4 bytes y un texto sellado lleva al menos 41."},
      {"AAA\r\n", "La línea 1 tiene 3 caracteres, que no forman grupos de cuatro."},
      {"AAAA\r\nAB==", "Carácter no válido \"B\" en la línea 2, columna 2."},
      {tooLong, "El texto sellado tiene 75000 caracteres y no puede pasar de 74999."},
      {"AAAA\r\nA\n", "Salto de línea LF sin CR en la línea 2, columna 2: un texto sellado lleva CR LF."},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.text), c.message);
  EXPECT_NE(ReadError(swappedBody).find("suma de control"), std::string::npos);
}

// "AAAA\r\n" is refused for being too short, and result.document keeps its earlier value.
TEST(ReadSealedText, ResultUntouchedOnFailure) {
  SealReadResult result;
  result.document = "earlier";
  std::string error;
  EXPECT_FALSE(ReadSealedText("AAAA\r\n", result, error));
  EXPECT_EQ(result.document, "earlier");
}

}  // namespace
