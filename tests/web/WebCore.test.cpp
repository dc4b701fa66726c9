// What the browser edition's side of the core adds for a browser: names
// relative to a picked folder, the downloads' message and Save note, and the
// refusals of a chosen file known only by its name and bytes.
#include "WebCore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixed moment that Plan seals with, so the sealed name and message text stay the same on
// every run.
const SealMoment kMoment{6, 7, 2002, 9, 5, 3, 250};

// Four request texts: a form with a leading space, the digits that follow "ZEQ-" in both file
// names, the snapshot markup, and the NIT "140" that becomes the first folder.
CRequestTexts Request() {
  return {" <FORMULARIO><CODIGO_FORMULARIO>8</CODIGO_FORMULARIO><NIT>140</NIT>"
          "<NOMBRE>Peña</NOMBRE><CASILLAS><CASILLA ID=\"4\">19</CASILLA></CASILLAS></FORMULARIO>",
          "1400057020709050307", "<td>Peña</td>", "140"};
}

// A request begun and planned for `destination`.
class WebCoreRequest : public ::testing::Test {
protected:
  // Both steps work on the fixture's own core, and the Downloads test calls this twice on that one
  // core.
  void Planned(CWebDestination destination, const std::string& folder) {
    CShown refusal;
    ASSERT_TRUE(core.Begin(Request(), refusal));
    ASSERT_TRUE(core.Plan(destination, folder, kMoment, plan, refusal));
  }
  CWebCore core;
  CWebPlan plan;
};

TEST_F(WebCoreRequest, APickedFolderGetsTheNitAnd57FoldersByNameAndTheMessageShowsItsName) {
  Planned(CWebDestination::Folder, "elegida");
  // The NIT from the fourth text comes first, then "57", each a folder under the picked one.
  EXPECT_EQ(plan.folders, (std::vector<std::string>{"140", "57"}));
  EXPECT_EQ(plan.sealedName, "ZEQ-1400057020709050307");
  EXPECT_EQ(plan.copyName, "ZEQ-1400057020709050307.htm");
  EXPECT_TRUE(plan.writeCopy);
  EXPECT_FALSE(plan.sealed.empty());

  // With both files written there is one message, whose path joins the picked folder, both
  // subfolders and the sealed name with slashes.
  const auto shown = core.Finish(ReplaceResult::Written, ReplaceResult::Written);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, Format(Msg::Success, "elegida/140/57/ZEQ-1400057020709050307"));
  bool status = false;
  // FinishSave(true, ...) names the copy under the same path and sets status to true.
  EXPECT_EQ(core.FinishSave(true, status).text,
            Format(Msg::CopySaved, "elegida/140/57/ZEQ-1400057020709050307.htm"));
  EXPECT_TRUE(status);
}

TEST_F(WebCoreRequest, DownloadsAreNamedInTheMessageAndSaveNote) {
  Planned(CWebDestination::Downloads, "");
  EXPECT_TRUE(plan.folders.empty());
  const auto shown = core.Finish(ReplaceResult::Written, ReplaceResult::Written);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("nombre ZEQ-1400057020709050307 en la carpeta de descargas"),
            std::string::npos);
  // Downloads get no subfolders, so the "140/57" path shows nowhere in the message.
  EXPECT_EQ(shown[0].text.find("140/57"), std::string::npos);
  bool status = false;
  EXPECT_EQ(core.FinishSave(true, status).text,
            Format(Msg::CopySaved, "ZEQ-1400057020709050307.htm"));

  // A failed sealed file keeps the earlier copy for Save, as the desktop.
  Planned(CWebDestination::Downloads, "");
  EXPECT_EQ(core.Finish(ReplaceResult::NotWritten, ReplaceResult::NotCreated)[0].text,
            MessageText(Msg::FileNotWritten));
  std::vector<CShown> before;
  std::string name, bytes;
  EXPECT_TRUE(core.BeginSave(before, name, bytes));
  EXPECT_EQ(name, "ZEQ-1400057020709050307.htm");
}

TEST(WebCore, AChosenFileIsRefusedByItsNameAndBytes) {
  const CWebCore core;
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  // Refusals come from the name alone (the capitalised view-copy suffix), from empty bytes, from
  // one byte past ReopenLimit, and from 200 spaces.
  const Case cases[] = {
      {"ZEQ-1.HTM", "x", "es la copia para visualización"},
      {"vacío", "", "está vacío"},
      {"grande", std::string(CWebCore::ReopenLimit() + 1, 'A'), "no contiene una declaración"},
      {"texto", std::string(200, ' '), "no contiene una declaración"},
  };
  for (const Case& c : cases) {
    CFormFields fields;
    CShown refusal;
    EXPECT_FALSE(core.Reopen(c.name, c.bytes, fields, refusal)) << c.name;
    EXPECT_EQ(refusal.caption, MessageText(Msg::CaptionRequest));
    EXPECT_NE(refusal.text.find(c.expected), std::string::npos) << refusal.text;
    // Each refusal quotes the chosen name and leaves fields empty.
    EXPECT_NE(refusal.text.find("\"" + c.name + "\""), std::string::npos) << refusal.text;
    EXPECT_TRUE(fields.empty());
  }
}

TEST(WebCore, OversizedTextsGetTheRequestsOwnRefusals) {
  // Index 2, the snapshot, gets its own message, while index 7 gets the general one.
  EXPECT_EQ(CWebCore::RefuseOversized(2).text, MessageText(Msg::SnapshotTooLarge));
  EXPECT_EQ(CWebCore::RefuseOversized(7).text, MessageText(Msg::TooLarge));
  EXPECT_GT(CWebCore::Bound(0), 100000u);
}

}  // namespace
