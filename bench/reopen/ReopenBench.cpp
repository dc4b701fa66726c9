// Time to open a declaration file: the largest the program writes, and the
// crafted files that used to freeze the window. Prints one line per case.
#include "ReopenedDeclaration.h"
#include "Sealing.h"

#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// A declaration document of the page's shape whose name fills it to `bytes`.
std::string PageDocument(std::size_t bytes) {
  const std::string head =
      " <FORMULARIO NUMERO=\"09050307\">  <CODIGO_FORMULARIO>8</CODIGO_FORMULARIO>  "
      "<NIT>140</NIT>  <NOMBRE><![CDATA[";
  std::string tail = "]]></NOMBRE>  <CASILLAS> ";
  for (int box = 4; box <= 12; ++box)
    tail += " <CASILLA ID=\"" + std::to_string(box) + "\">0</CASILLA> ";
  tail += "</CASILLAS>  </FORMULARIO> ";
  return head + std::string(bytes - head.size() - tail.size(), 'n') + tail;
}

// One element with as many distinct attributes as fit in `bytes`.
std::string ManyAttributes(std::size_t bytes) {
  std::string document = " <FORMULARIO";
  for (int i = 0; document.size() + 100 < bytes; ++i) document += " a" + std::to_string(i) + "=\"\"";
  document += "><CODIGO_FORMULARIO>8</CODIGO_FORMULARIO><NIT>1</NIT><CASILLAS/></FORMULARIO>";
  return document;
}

std::string Sealed(const std::string& document) {
  std::string sealed;
  SealDeclaration(document, sealed);
  return sealed;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three opens of `bytes` written to a file, and whether it opened.
void Open(const QTemporaryDir& dir, const char* what, const std::string& bytes) {
  const QString path = dir.filePath(QStringLiteral("ZEQ-1"));
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  file.close();
  double best = 1e9;
  bool opened = false;
  for (int i = 0; i < 3; ++i) {
    best = std::min(best, Seconds([&] {
      CReopenedDeclaration declaration;
      QString error;
      opened = ReadDeclarationFile(path, declaration, error);
    }));
  }
  std::printf("%-62s %9zu bytes  %8.4f s  %s\n", what, bytes.size(), best,
              opened ? "abierto" : "rechazado");
}

}  // namespace

int main() {
  QTemporaryDir dir;
  std::size_t largest = kSealedTextLimit;
  while (!SealedTextFits(largest)) --largest;

  Open(dir, "largest declaration the program writes", Sealed(PageDocument(largest)));
  Open(dir, "many attributes on one element, within the limit", Sealed(ManyAttributes(largest)));
  Open(dir, "crafted 1 MiB declaration (110,000 attributes)", Sealed(ManyAttributes(1 << 20)));

  // What the XML parser alone takes on those attributes, before the reading
  // counts them.
  for (const std::size_t bytes : {std::size_t{55895}, std::size_t{1} << 18, std::size_t{1} << 20}) {
    const std::string document = ManyAttributes(bytes);
    const double seconds = Seconds([&] {
      pugi::xml_document xml;
      xml.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_utf8);
    });
    std::printf("XML parser alone, %7zu-byte document of attributes        %8.4f s\n", bytes,
                seconds);
  }
  return 0;
}
