// The desktop program's own output code, run from the command line for the
// browser edition's tests:
//   zeq-desktop-files generate FOLDER MOMENT TEXTS  writes what the desktop's
//       Generar writes for the four UTF-8 texts in the file TEXTS (each
//       preceded by its byte length and a line feed), in FOLDER, sealed at
//       MOMENT ("2002-07-06 09:05:03.250"); prints each message shown.
//   zeq-desktop-files read FILE                     reads a declaration back
//       as the desktop's Open does; prints "field=value" lines or the error.
#include "DeclarationOutput.h"
#include "OutputUi.h"
#include "ReopenedDeclaration.h"
#include "Sealing.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <string>

namespace {

class CAnsweringUi : public IOutputUi {
public:
  explicit CAnsweringUi(QString folder) : m_folder(std::move(folder)) {}
  bool AskFolder(QString& path) override {
    path = m_folder;
    return true;
  }
  void ShowMessage(const QString& caption, const QString& text) override {
    std::printf("%s\n%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  }
  void ShowStatus(const QString& text) override {
    std::printf("%s\n", text.toUtf8().constData());
  }

private:
  QString m_folder;
};

bool ParseMoment(const char* text, SealMoment& m) {
  return std::sscanf(text, "%d-%d-%d %d:%d:%d.%d", &m.year, &m.month, &m.day, &m.hour, &m.minute,
                     &m.second, &m.millisecond) == 7;
}

bool ReadTexts(const char* path, QStringList& texts) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray all = file.readAll();
  qsizetype at = 0;
  while (texts.size() < 4) {
    const qsizetype end = all.indexOf('\n', at);
    if (end < 0) return false;
    const qsizetype size = all.mid(at, end - at).toLongLong();
    texts << QString::fromUtf8(all.mid(end + 1, size));
    at = end + 1 + size;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 5) {
    SealMoment moment;
    QStringList texts;
    if (!ParseMoment(argv[3], moment) || !ReadTexts(argv[4], texts)) return 2;
    CAnsweringUi ui(QString::fromLocal8Bit(argv[2]));
    COutputSettings settings;
    settings.defaultFolder = QStringLiteral("/nonexistent-default/");
    settings.clock = [moment] { return moment; };
    CDeclarationOutput output(ui, settings);
    output.GeneraArchivo(texts[0], texts[1], texts[2], texts[3]);
    return 0;
  }
  if (mode == "read" && argc == 3) {
    CReopenedDeclaration declaration;
    QString error;
    if (!ReadDeclarationFile(QString::fromLocal8Bit(argv[2]), declaration, error)) {
      std::printf("%s\n", error.toUtf8().constData());
      return 1;
    }
    for (auto it = declaration.fields.cbegin(); it != declaration.fields.cend(); ++it)
      std::printf("%s=%s\n", it.key().toUtf8().constData(), it.value().toUtf8().constData());
    return 0;
  }
  std::fprintf(stderr, "usage: zeq-desktop-files generate FOLDER MOMENT TEXTS | read FILE\n");
  return 2;
}
