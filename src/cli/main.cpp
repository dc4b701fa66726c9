// zeq57-seal: seals a declaration document into a sealed file, and checks
// sealed files by reading them back.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Console.h"
#include "Messages.h"
#include "SealFiles.h"
#include "Sealing.h"
#include "TerminalText.h"

#ifdef _WIN32
#include "Utf16.h"

#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The moment to stamp: the local clock, or the fixed one that
// ZEQ57_SEAL_CLOCK gives as 17 digits "DDMMYYYYhhmmssmmm", so that two runs,
// on any system, write the same bytes.
SealClock FixedOrLocalClock() {
  const char* fixed = std::getenv("ZEQ57_SEAL_CLOCK");
  if (fixed == nullptr || std::strlen(fixed) != 17 ||
      std::strspn(fixed, "0123456789") != 17) {
    return LocalNow;
  }
  const std::string digits(fixed);
  const auto part = [&digits](std::size_t at, std::size_t n) {
    return std::atoi(digits.substr(at, n).c_str());
  };
  SealMoment moment;
  moment.day = part(0, 2);
  moment.month = part(2, 2);
  moment.year = part(4, 4);
  moment.hour = part(8, 2);
  moment.minute = part(10, 2);
  moment.second = part(12, 2);
  moment.millisecond = part(14, 3);
  return [moment] { return moment; };
}

int Seal(const std::string& documentPath, const std::string& sealedPath) {
  std::string document;
  std::string error;
  if (!ReadWholeFile(documentPath, document, error)) {
    Write(stderr, Format(Msg::ToolError, error));
    return 1;
  }
  if (document.empty()) {
    Write(stderr, Format(Msg::ToolEmptyDocument, documentPath));
    return 1;
  }
  if (!SealedTextFits(document.size())) {
    Write(stderr, Format(Msg::ToolTooLarge, documentPath,
                         std::to_string(SealedTextLength(document.size())),
                         std::to_string(kSealedTextLimit)));
    return 1;
  }
  std::string sealed;
  if (SealDeclaration(document, sealed, FixedOrLocalClock()) != 0) {
    Write(stderr, Format(Msg::ToolNotSealed, documentPath));
    return 1;
  }
  if (!WriteWholeFile(sealedPath, sealed, error)) {
    Write(stderr, Format(Msg::ToolError, error));
    return 1;
  }
  Write(stdout, Format(Msg::ToolSealed, documentPath, sealedPath, std::to_string(sealed.size())));
  return 0;
}

// Returns true when the file holds a sound sealed text.
bool VerifyOne(const std::string& path, bool show) {
  std::string text;
  std::string error;
  if (!ReadWholeFile(path, text, error)) {
    Write(stdout, path + ": " + error + "\n");
    return false;
  }
  if (text.empty()) {
    Write(stdout, Format(Msg::ToolFileEmpty, path));
    return false;
  }
  SealReadResult result;
  if (!ReadSealedText(text, result, error)) {
    Write(stdout, path + ": " + error + "\n");
    return false;
  }
  Write(stdout, Format(Msg::ToolVerified, path));
  if (show) {
    Write(stdout, Format(Msg::ToolStampChecksum, result.stampChecksum));
    Write(stdout, Format(Msg::ToolDocumentChecksum, result.documentChecksum));
    Write(stdout, Format(Msg::ToolDocumentFollows, std::to_string(result.document.size())));
    // The document is Windows-1252; the terminal shows the locale's encoding.
    Write(stdout, Windows1252ToLocale(result.document) + "\n");
  }
  return true;
}

int Verify(const std::vector<std::string>& args) {
  bool show = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--show") {
      show = true;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    Write(stderr, MessageText(Msg::ToolUsage));
    return 2;
  }
  bool allSound = true;
  for (const std::string& file : files) allSound = VerifyOne(file, show) && allSound;
  return allSound ? 0 : 1;
}

// The arguments in UTF-8. Windows hands a program its command line in
// UTF-16; the narrow argv would have lost what the code page lacks.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(Utf8Of(wide[i]));
  if (wide != nullptr) ::LocalFree(wide);
  return args;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // The user's locale says how the terminal encodes characters.
  std::setlocale(LC_CTYPE, "");
  PrepareStandardStreams();
#ifdef SIGXFSZ
  // A file-size limit (ulimit -f, a quota) would otherwise kill the tool in
  // the middle of a write, leaving its temporary file behind. Ignored, the
  // write fails with EFBIG and the tool reports it and cleans up.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Memory that runs out while reading a file ends the tool with a message,
  // never with an abort.
  try {
    const std::vector<std::string> args = Arguments(argc, argv);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
      Write(stdout, MessageText(Msg::ToolUsage));
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args.size() == 1 && (args[0] == "-v" || args[0] == "--version")) {
      Write(stdout, std::string("zeq57-seal ") + ZEQ_VERSION + "\n");
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "seal") return Seal(args[1], args[2]);
    if (!args.empty() && args[0] == "verify") return Verify({args.begin() + 1, args.end()});
  } catch (const std::bad_alloc&) {
    Write(stderr, MessageText(Msg::ToolNoMemory));
    return 1;
  }
  Write(stderr, MessageText(Msg::ToolUsage));
  return 2;
}
