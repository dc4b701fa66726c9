// The files a generation writes, byte for byte, for one fixed request, clock
// and folder: any change to the sealing, the encoding or the copy's frame
// shows here as a difference from the files kept in tests/data.
#include "DeclarationOutput.h"
#include "OutputTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString PinnedDocument() {
  // Long enough for several lines of sealed text, with accents, typographic
  // quotes, the euro sign and a character the code page lacks.
  QString doc = QStringLiteral(
      "<FORMULARIO><CODIGO_FORMULARIO>8</CODIGO_FORMULARIO><NIT>1234567K</NIT>"
      "<NOMBRE>Peñalosa “Ana” Ω €</NOMBRE><CASILLAS>");
  for (int i = 4; i <= 12; ++i) {
    doc += QStringLiteral("<CASILLA ID=\"%1\">%2</CASILLA>").arg(i).arg(i * 1234567);
  }
  for (int i = 0; i < 20; ++i) doc += QStringLiteral("<NOTA>Año número %1 ¿sí?</NOTA>").arg(i);
  return doc + QStringLiteral("</CASILLAS></FORMULARIO>");
}

TEST(PinnedBytes, SealedFileAndCopyAreTheKeptOnes) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  CScriptedOutputUi ui;
  COutputSettings settings;
  settings.defaultFolder = tmp.path() + QStringLiteral("/");
  settings.clock = FixedMoment;
  CDeclarationOutput out(ui, settings);
  out.GeneraArchivo(PinnedDocument(), QStringLiteral("1234567K00572403102030"),
                    QStringLiteral("<TD>Año “Ñandú”</TD>\r\n<INPUT value=\"😀 €\">"),
                    QStringLiteral("1234567K"));

  const QString path = tmp.path() + QStringLiteral("/1234567K/57/ZEQ-1234567K00572403102030");
  const QString kept = QStringLiteral(ZEQ_OUTPUT_TEST_DATA "/pinned/ZEQ-1234567K00572403102030");
  EXPECT_EQ(ReadAll(path), ReadAll(kept));
  EXPECT_EQ(ReadAll(path + QStringLiteral(".htm")), ReadAll(kept + QStringLiteral(".htm")));
}

}  // namespace
