#include "DeclarationOutput.h"
#include "OutputTestSupport.h"
#include "ViewableCopy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ViewableCopyFrame, HeaderAndTrailerBytes) {
  const QByteArray header = ViewableCopyHeader();
  ASSERT_EQ(header.size(), 850);
  EXPECT_EQ(header[0], '<');
  EXPECT_TRUE(header.startsWith("<html>\n<STYLE> TD.fondo{"));
  EXPECT_EQ(header.indexOf("<STYLE>"), 7);
  EXPECT_TRUE(header.endsWith("</STYLE><head>\n<title>Zedovazive ZEQ-No. 57</title>\n</head>\n<body>\n"));
  EXPECT_EQ(header.count('\n'), 5);
  EXPECT_FALSE(header.contains('\r'));
  EXPECT_EQ(ViewableCopyTrailer(), QByteArray("</body>\n</html>\n"));
}

// The whole copy of a request, byte for byte, against a file made apart from
// this code: Windows-1252 accents and quotes, "?" for a character the code
// page lacks, the snapshot's own CR LF kept.
TEST(ViewableCopyFrame, CopyMatchesTheReferenceFile) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  CScriptedOutputUi ui;
  COutputSettings settings;
  settings.defaultFolder = tmp.path() + "/";
  settings.clock = FixedMoment;
  CDeclarationOutput out(ui, settings);
  out.GeneraArchivo(
      QStringLiteral(" <FORMULARIO/>"), QStringLiteral("10057240310203045"),
      QStringLiteral("<TABLE><TR><TD class=fondo>Año “2024” – Peñalosa</TD></TR></TABLE>\r\n"
                     "<INPUT class=lectura value=\"Ω\">\n"),
      QStringLiteral("1"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ReadAll(tmp.path() + "/1/57/ZEQ-10057240310203045.htm"),
            ReadAll(QStringLiteral(ZEQ_OUTPUT_TEST_DATA "/viewable_copy.htm")));
}

}  // namespace
