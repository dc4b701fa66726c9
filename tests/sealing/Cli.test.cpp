// The zeq57-seal tool on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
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

  // A tool that hangs is killed after a while, so the test fails instead of
  // waiting for ever. `prefix` is a command that runs the tool, such as
  // prlimit with a limit; its standard error goes where `errors` says.
  ToolRun Tool(const std::string& args, const std::string& locale = "C.UTF-8",
               const std::string& prefix = "", const char* errors = "2>&1") {
    const std::string command = "LC_ALL=" + locale + " " + prefix + " timeout -k 5 20 '" ZEQ57_SEAL_TOOL
                                "' " + args + " " + errors;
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

// The document is Windows-1252; --show writes it in the locale's encoding,
// with "?" for what that encoding lacks.
TEST_F(SealTool, SealThenVerifyShowsTheDocumentInTheLocalesEncoding) {
  Write("doc.xml", " <FORMULARIO><NOMBRE>Mu\xF1oz \xC1vila \x80</NOMBRE></FORMULARIO>");
  const ToolRun seal = Tool("seal " + Path("doc.xml") + " " + Path("ZEQ-1"));
  ASSERT_EQ(seal.status, 0) << seal.output;
  const struct {
    std::string locale;
    std::string shown;
  } cases[] = {
      {"C.UTF-8", "<NOMBRE>Mu\xC3\xB1oz \xC3\x81vila \xE2\x82\xAC</NOMBRE>"},
      {"C", "<NOMBRE>Mu?oz ?vila ?</NOMBRE>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const ToolRun verify = Tool("verify --show " + Path("ZEQ-1"), c.locale);
    EXPECT_EQ(verify.status, 0) << verify.output;
    EXPECT_NE(verify.output.find(Path("ZEQ-1") + ": OK\n"), std::string::npos);
    EXPECT_NE(verify.output.find(c.shown), std::string::npos) << verify.output;
    EXPECT_NE(verify.output.find("000000000000000000"), std::string::npos);
  }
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
  EXPECT_NE(run.output.find(Path("empty") + ": El archivo está vacío."), std::string::npos);
  EXPECT_NE(run.output.find("No existe el archivo \"" + Path("missing") + "\"."), std::string::npos);
  EXPECT_NE(run.output.find(Path("doc.xml") + ": No es un texto sellado"), std::string::npos);
  // One style: after the file's name, "OK" or a sentence that starts with a
  // capital and ends with a full stop.
  std::istringstream lines(run.output);
  int checked = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(": ");
    if (line.rfind(m_dir.string(), 0) != 0 || colon == std::string::npos) continue;
    const std::string said = line.substr(colon + 2);
    ++checked;
    if (said == "OK") continue;
    EXPECT_TRUE(!said.empty() && !std::islower(static_cast<unsigned char>(said[0])) &&
                said.back() == '.')
        << line;
  }
  EXPECT_EQ(checked, 5) << run.output;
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

// Only plain files are read: a FIFO with no writer, a socket, a device or a
// folder gets a message at once; the earlier sealed file stays.
TEST_F(SealTool, FilesThatAreNotPlainAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(Path("socket").size(), sizeof address.sun_path);
  Path("socket").copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  Write("ZEQ-1", "earlier");

  const struct {
    std::string path;
    std::string kind;
  } cases[] = {
      {Path("fifo"), "una tubería con nombre (FIFO)"},
      {Path("socket"), "un socket"},
      {"/dev/null", "un dispositivo"},
      {"/dev/zero", "un dispositivo"},
      {m_dir.string(), "una carpeta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string message = "\"" + c.path + "\" es " + c.kind + ", no un archivo.";
    const ToolRun verify = Tool("verify " + c.path);
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.output.find(message), std::string::npos) << verify.output;
    const ToolRun seal = Tool("seal " + c.path + " " + Path("ZEQ-1"));
    EXPECT_EQ(seal.status, 1);
    EXPECT_NE(seal.output.find(message), std::string::npos) << seal.output;
  }
  close(listener);
  EXPECT_EQ(Contents("ZEQ-1"), "earlier");
}

// A plain file bigger than any sealed file is refused without being kept in
// memory whole.
TEST_F(SealTool, HugeFileIsRefused) {
  Write("huge", "");
  fs::resize_file(Path("huge"), (std::uintmax_t{64} << 20) + 1);  // sparse
  const ToolRun verify = Tool("verify " + Path("huge"));
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.output.find("huge\" es demasiado grande: pasa de 64 MiB."), std::string::npos)
      << verify.output;
}

// The tool seals what the program would: a document whose sealed text
// reaches 75,000 characters is refused.
TEST_F(SealTool, SealRefusesDocumentsOverTheSealedTextLimit) {
  Write("largest.xml", std::string(55895, 'x'));
  Write("too-large.xml", std::string(55896, 'x'));
  Write("ZEQ-1", "earlier");
  const ToolRun largest = Tool("seal " + Path("largest.xml") + " " + Path("ZEQ-2"));
  EXPECT_EQ(largest.status, 0) << largest.output;
  EXPECT_EQ(Contents("ZEQ-2").size(), 74996u);
  const ToolRun tooLarge = Tool("seal " + Path("too-large.xml") + " " + Path("ZEQ-1"));
  EXPECT_EQ(tooLarge.status, 1);
  EXPECT_NE(tooLarge.output.find("es demasiado grande: su texto sellado tendría 75000 caracteres "
                                 "y no puede pasar de 74999."),
            std::string::npos)
      << tooLarge.output;
  EXPECT_EQ(Contents("ZEQ-1"), "earlier");
}

// Damage of the line ends, as file transfers make it, is named where it is.
TEST_F(SealTool, VerifyNamesDamagedLineEnds) {
  Write("doc.xml", std::string(600, 'x'));
  ASSERT_EQ(Tool("seal " + Path("doc.xml") + " " + Path("good")).status, 0);
  const std::string good = Contents("good");
  std::string lf;
  for (char c : good)
    if (c != '\r') lf += c;
  Write("lf", lf);
  Write("short", good.substr(0, 356) + good.substr(360));
  const ToolRun run = Tool("verify " + Path("lf") + " " + Path("short"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(Path("lf") + ": Los saltos de línea son LF en lugar de CR LF"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(Path("short") + ": La línea 1 tiene 356 caracteres"),
            std::string::npos)
      << run.output;
}

// A file-size limit, as ulimit -f or a quota sets it, makes the write of the
// sealed file fail: the tool says so and keeps the earlier file, with no
// temporary file beside it, instead of being killed by SIGXFSZ. The tool runs
// with the signal's default disposition, as a shell would start it.
TEST_F(SealTool, FileSizeLimitGetsAMessageAndKeepsTheEarlierFile) {
  struct sigaction inherited {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &inherited), 0);
  ASSERT_EQ(inherited.sa_handler, SIG_DFL) << "the tool would inherit an ignored SIGXFSZ";
  Write("doc.xml", std::string(10000, 'x'));
  Write("ZEQ-1", "earlier");
  const ToolRun run =
      Tool("seal " + Path("doc.xml") + " " + Path("ZEQ-1"), "C.UTF-8", "prlimit --fsize=4000");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("No pudo escribirse el archivo \"" + Path("ZEQ-1") + "\": " +
                            std::strerror(EFBIG)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Contents("ZEQ-1"), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(SealTool, WrongUsageShowsHowToCallIt) {
  const ToolRun run = Tool("bogus");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("Uso:"), std::string::npos);
}

// Asked for, the help and the version go to the standard output, and the
// tool ends well; nothing goes to the standard error.
TEST_F(SealTool, HelpAndVersionAnswerOnTheStandardOutput) {
  const struct {
    const char* args;
    const char* starts;
  } cases[] = {
      {"--help", "Uso:\n  zeq57-seal seal DOCUMENTO SELLADO\n"},
      {"-h", "Uso:\n"},
      {"--version", "zeq57-seal " ZEQ_VERSION "\n"},
      {"-v", "zeq57-seal " ZEQ_VERSION "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind(c.starts, 0), 0u) << run.output;
    // The same with the standard error thrown away: all of it was output.
    EXPECT_EQ(Tool(c.args, "C.UTF-8", "", "2>/dev/null").output, run.output);
  }
  EXPECT_NE(Tool("--help").output.find("-v, --version"), std::string::npos);
}

}  // namespace
