// zeq57-seal: seals a declaration document into a sealed file, and checks
// sealed files by reading them back.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "SealFiles.h"
#include "Sealing.h"
#include "TerminalText.h"

namespace {

const char kUsage[] =
    "Uso:\n"
    "  zeq57-seal seal DOCUMENTO SELLADO\n"
    "      Sella el documento de la declaración y escribe el archivo sellado.\n"
    "  zeq57-seal verify [--show] ARCHIVO...\n"
    "      Comprueba cada archivo sellado; con --show muestra además el documento\n"
    "      y las dos sumas de control.\n"
    "  zeq57-seal --help | --version\n"
    "\n"
    "Opciones:\n"
    "  -h, --help     Muestra esta ayuda y termina.\n"
    "  -v, --version  Muestra la versión y termina.\n";

int Seal(const std::string& documentPath, const std::string& sealedPath) {
  std::string document;
  std::string error;
  if (!ReadWholeFile(documentPath, document, error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  if (document.empty()) {
    std::fprintf(stderr, "Error: El documento \"%s\" está vacío; no hay nada que sellar.\n",
                 documentPath.c_str());
    return 1;
  }
  if (!SealedTextFits(document.size())) {
    std::fprintf(stderr,
                 "Error: El documento \"%s\" es demasiado grande: su texto sellado tendría %zu "
                 "caracteres y no puede pasar de %zu.\n",
                 documentPath.c_str(), SealedTextLength(document.size()), kSealedTextLimit);
    return 1;
  }
  std::string sealed;
  if (SealDeclaration(document, sealed) != 0) {
    std::fprintf(stderr, "Error: No pudo sellarse el documento \"%s\" (falta memoria).\n",
                 documentPath.c_str());
    return 1;
  }
  if (!WriteWholeFile(sealedPath, sealed, error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: Sellado en \"%s\" (%zu caracteres).\n", documentPath.c_str(),
              sealedPath.c_str(), sealed.size());
  return 0;
}

// Returns true when the file holds a sound sealed text.
bool VerifyOne(const std::string& path, bool show) {
  std::string text;
  std::string error;
  if (!ReadWholeFile(path, text, error)) {
    std::printf("%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (text.empty()) {
    std::printf("%s: El archivo está vacío.\n", path.c_str());
    return false;
  }
  SealReadResult result;
  if (!ReadSealedText(text, result, error)) {
    std::printf("%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::printf("%s: OK\n", path.c_str());
  if (show) {
    std::printf("Suma de control del sello: %s\n", result.stampChecksum.c_str());
    std::printf("Suma de control del documento: %s\n", result.documentChecksum.c_str());
    std::printf("Documento (%zu bytes):\n", result.document.size());
    // The document is Windows-1252; the terminal shows the locale's encoding.
    const std::string shown = Windows1252ToLocale(result.document);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::printf("\n");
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
    std::fputs(kUsage, stderr);
    return 2;
  }
  bool allSound = true;
  for (const std::string& file : files) allSound = VerifyOne(file, show) && allSound;
  return allSound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The user's locale says how the terminal encodes characters.
  std::setlocale(LC_CTYPE, "");
  // A file-size limit (ulimit -f, a quota) would otherwise kill the tool in
  // the middle of a write, leaving its temporary file behind. Ignored, the
  // write fails with EFBIG and the tool reports it and cleans up.
  std::signal(SIGXFSZ, SIG_IGN);
  // Memory that runs out while reading a file ends the tool with a message,
  // never with an abort.
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args.size() == 1 && (args[0] == "-v" || args[0] == "--version")) {
      std::printf("zeq57-seal %s\n", ZEQ_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "seal") return Seal(args[1], args[2]);
    if (!args.empty() && args[0] == "verify") return Verify({args.begin() + 1, args.end()});
  } catch (const std::bad_alloc&) {
    std::fputs("Error: no hubo memoria suficiente.\n", stderr);
    return 1;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
