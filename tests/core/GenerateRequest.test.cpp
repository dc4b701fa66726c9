// The generate request's steps as a host drives them, on real folders with
// the system's file layer, and the bytes it writes for a fixed clock.
#include "CoreTestSupport.h"
#include "FixedMoment.h"
#include "GenerateRequest.h"
#include "SystemFiles.h"

#include <gtest/gtest.h>

namespace {

// The request the desktop's byte-for-byte test makes, in UTF-8.
CRequestTexts PinnedRequest() {
  // The document mixes accented letters, typographic quotes, Ω and € in the name, so the written
  // bytes exercise the text conversion and not just ASCII.
  std::string doc =
      "<FORMULARIO><CODIGO_FORMULARIO>8</CODIGO_FORMULARIO><NIT>1234567K</NIT>"
      "<NOMBRE>Peñalosa “Ana” Ω €</NOMBRE><CASILLAS>";
  // Boxes 4 through 12, nine in all, each holding its number times 1234567; box 12, for instance,
  // holds 14814804.
  for (int i = 4; i <= 12; ++i) {
    doc += "<CASILLA ID=\"" + std::to_string(i) + "\">" + std::to_string(i * 1234567) +
           "</CASILLA>";
  }
  for (int i = 0; i < 20; ++i) doc += "<NOTA>Año número " + std::to_string(i) + " ¿sí?</NOTA>";
  doc += "</CASILLAS></FORMULARIO>";
  return {doc, "1234567K00572403102030", "<TD>Año “Ñandú”</TD>\r\n<INPUT value=\"😀 €\">",
          "1234567K"};
}

class RequestTest : public ::testing::Test {
protected:
  // The temporary folder with a trailing slash is the request's preset folder, so Begin proposes
  // exactly this string.
  std::string Default() const { return tmp.Utf8() + "/"; }
  CTempFolder tmp;
  CSystemFiles files;
  // Declared after tmp, so tmp is already built when Default() runs in this initializer;
  // reordering the members would read an unconstructed folder.
  CGenerateRequest request{Default(), FixedMoment};
};

TEST_F(RequestTest, TheStepsWriteTheSameBytesAsTheDesktopAlways) {
  const CStep begun = request.Begin(PinnedRequest());
  ASSERT_FALSE(begun.refusal);
  EXPECT_EQ(begun.proposedFolder, Default());

  const CStep planned = request.Continue(begun.proposedFolder, FactsOf(begun.proposedFolder, files));
  ASSERT_FALSE(planned.refusal) << planned.refusal->text;
  // Folder, NIT, form code "57", then "ZEQ-" with the form number, joined by kSeparator.
  const std::string path = Default() + "1234567K" + kSeparator + "57" + kSeparator +
                           "ZEQ-1234567K00572403102030";
  EXPECT_EQ(planned.plan.sealedPath, path);
  EXPECT_EQ(request.Recorded().archivo, path);

  const CWriteOutcome outcome = CarryOut(planned.plan, files);
  EXPECT_EQ(outcome.sealed, ReplaceResult::Written);
  EXPECT_EQ(outcome.copy, ReplaceResult::Written);
  const std::vector<CShown> shown = request.Finish(outcome);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, Format(Msg::Success, path));

  // Reference files kept with the test data; both the sealed file and its ".htm" copy must match
  // them byte for byte.
  const std::string kept = std::string(ZEQ_TEST_DATA) + "/output/pinned/ZEQ-1234567K00572403102030";
  EXPECT_EQ(RawBytes(path), RawBytes(kept));
  EXPECT_EQ(RawBytes(path + ".htm"), RawBytes(kept + ".htm"));
  EXPECT_EQ(request.Recorded().cadenahtml, PinnedRequest().snapshot);
}

TEST_F(RequestTest, RefusalsComeBeforeAnythingIsMade) {
  CRequestTexts texts = PinnedRequest();
  // "CON" is a reserved device name, which IsSafeName refuses, yet Recorded still keeps what was
  // asked.
  texts.nit = "CON";
  CStep step = request.Begin(texts);
  ASSERT_TRUE(step.refusal);
  EXPECT_EQ(step.refusal->text, MessageText(Msg::BadNit));
  EXPECT_EQ(request.Recorded().nitcontribuyente, "CON");

  // A folder other than the preset must exist.
  step = request.Begin(PinnedRequest());
  ASSERT_FALSE(step.refusal);
  // Unlike the preset, a chosen folder is not created when it is missing.
  const std::string missing = tmp / "no-existe";
  step = request.Continue(missing, FactsOf(missing, files));
  ASSERT_TRUE(step.refusal);
  EXPECT_EQ(step.refusal->caption, MessageText(Msg::CaptionFolder));
  EXPECT_EQ(request.Recorded().directorio, missing);

  // A path longer than the folder's file system takes.
  CFolderFacts narrow = FactsOf(Default(), files);
  // Twenty bytes past the folder cannot hold "1234567K", "57" and "ZEQ-" plus the 22-character
  // form number, so the plan is refused.
  narrow.limits.pathMax = static_cast<long>(Default().size()) + 20;
  step = request.Continue(Default(), narrow);
  ASSERT_TRUE(step.refusal);
  EXPECT_EQ(step.refusal->text, MessageText(Msg::PathTooLong));
  // The empty tree shows that the refusals ran before any folder or file was made.
  EXPECT_EQ(Tree(tmp.Utf8()), "");
}

TEST_F(RequestTest, AFailedSealedFileRemovesOnlyTheFoldersItMade) {
  ASSERT_FALSE(request.Begin(PinnedRequest()).refusal);
  CStep step = request.Continue(Default(), FactsOf(Default(), files));
  ASSERT_FALSE(step.refusal);
  // A folder stands where the sealed file must go.
  fs::create_directories(fs::u8path(step.plan.sealedPath));
  const CWriteOutcome outcome = CarryOut(step.plan, files);
  EXPECT_EQ(outcome.sealed, ReplaceResult::NotCreated);
  EXPECT_NE(outcome.sealedReason, 0);
  const std::vector<CShown> shown = request.Finish(outcome);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, MessageText(Msg::FileNotCreated));
  EXPECT_EQ(Tree(tmp.Utf8()), "1234567K\n1234567K/57\n1234567K/57/ZEQ-1234567K00572403102030\n");
  // Save has no snapshot yet.
  EXPECT_FALSE(request.BeginSave().write);
}

TEST_F(RequestTest, AnEmptySnapshotLeavesNoCopyAndSaysSoTwice) {
  CRequestTexts texts = PinnedRequest();
  texts.snapshot.clear();
  ASSERT_FALSE(request.Begin(texts).refusal);
  const CStep step = request.Continue(Default(), FactsOf(Default(), files));
  ASSERT_FALSE(step.refusal);
  // A copy of an earlier generation would contradict the new sealed file.
  fs::create_directories(fs::u8path(tmp / "1234567K/57"));
  PutRawBytes(step.plan.copyPath, "earlier");
  const std::vector<CShown> shown = request.Finish(CarryOut(step.plan, files));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, MessageText(Msg::NothingToSave));
  EXPECT_EQ(shown[1].text, MessageText(Msg::CopyNotWritten));
  // With an empty snapshot, the earlier copy is removed rather than left beside the new sealed
  // file.
  EXPECT_EQ(RawBytes(step.plan.copyPath), "<missing>");
}

}  // namespace
