// The zeq57-seal tool on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int status;
  std::string output;  // standard output and error together
};

class SealTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeq57-seal-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  ToolRun Tool(const std::string& args) {
    const std::string command = "'" ZEQ57_SEAL_TOOL "' " + args + " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path m_dir;
};

TEST_F(SealTool, SealThenVerifyShowsTheDocument) {
  const std::string document = " <FORMULARIO><NOMBRE>Mu\xF1oz</NOMBRE></FORMULARIO>";
  Write("doc.xml", document);
  const ToolRun seal = Tool("seal " + Path("doc.xml") + " " + Path("ZEQ-1"));
  ASSERT_EQ(seal.status, 0) << seal.output;
  const ToolRun verify = Tool("verify --show " + Path("ZEQ-1"));
  EXPECT_EQ(verify.status, 0) << verify.output;
  EXPECT_NE(verify.output.find(Path("ZEQ-1") + ": OK\n"), std::string::npos);
  EXPECT_NE(verify.output.find(document), std::string::npos);
  EXPECT_NE(verify.output.find("000000000000000000"), std::string::npos);
  // No temporary file is left beside the sealed file.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(SealTool, VerifyReportsEachBadFileAndFails) {
  Write("doc.xml", " <FORMULARIO/>");
  ASSERT_EQ(Tool("seal " + Path("doc.xml") + " " + Path("good")).status, 0);
  std::string damaged = Contents("good");
  damaged[20] = damaged[20] == 'A' ? 'B' : 'A';
  Write("damaged", damaged);
  Write("empty", "");
  const ToolRun run = Tool("verify " + Path("good") + " " + Path("damaged") + " " + Path("empty") +
                       " " + Path("missing") + " " + Path("doc.xml"));
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(Path("good") + ": OK"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(Path("damaged") + ": La suma de control"), std::string::npos);
  EXPECT_NE(run.output.find(Path("empty") + ": el archivo está vacío."), std::string::npos);
  EXPECT_NE(run.output.find("No existe el archivo \"" + Path("missing") + "\"."), std::string::npos);
  EXPECT_NE(run.output.find(Path("doc.xml") + ": No es un texto sellado"), std::string::npos);
}

TEST_F(SealTool, FailedSealKeepsTheEarlierFile) {
  Write("doc.xml", "");
  Write("ZEQ-1", "earlier");
  const ToolRun empty = Tool("seal " + Path("doc.xml") + " " + Path("ZEQ-1"));
  EXPECT_NE(empty.status, 0);
  EXPECT_NE(empty.output.find("está vacío"), std::string::npos);
  const ToolRun missing = Tool("seal " + Path("nothing.xml") + " " + Path("ZEQ-1"));
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find("No existe el archivo"), std::string::npos);
  Write("doc.xml", "x");
  const ToolRun noFolder = Tool("seal " + Path("doc.xml") + " " + Path("no/such/folder/ZEQ-1"));
  EXPECT_NE(noFolder.status, 0);
  EXPECT_NE(noFolder.output.find("No pudo crearse el archivo"), std::string::npos);
  EXPECT_EQ(Contents("ZEQ-1"), "earlier");
}

// A device that never ends is refused with a message, not read until the
// memory runs out; the earlier sealed file stays.
TEST_F(SealTool, EndlessInputIsRefused) {
  Write("ZEQ-1", "earlier");
  const ToolRun verify = Tool("verify /dev/zero");
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.output.find("/dev/zero\" es demasiado grande"), std::string::npos)
      << verify.output;
  const ToolRun seal = Tool("seal /dev/zero " + Path("ZEQ-1"));
  EXPECT_EQ(seal.status, 1);
  EXPECT_NE(seal.output.find("es demasiado grande"), std::string::npos) << seal.output;
  EXPECT_EQ(Contents("ZEQ-1"), "earlier");
}

TEST_F(SealTool, WrongUsageShowsHowToCallIt) {
  const ToolRun run = Tool("bogus");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("Uso:"), std::string::npos);
}

}  // namespace
