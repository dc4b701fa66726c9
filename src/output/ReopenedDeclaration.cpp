#include "ReopenedDeclaration.h"

#include "PlainFile.h"
#include "Sealing.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <string>

namespace {

// Where each element of the declaration document goes in the form page. A
// row's date also gives the row's day, month and year fields. Nothing else
// maps the document to the page.
struct CFieldEntry {
  const char* element;  // element name in the document
  const char* id;       // its ID attribute; nullptr for an element without one
  const char* field;    // the page's field
  bool zeroIsEmpty;     // the page writes "0" for the field left empty
  const char* day = nullptr;
  const char* month = nullptr;
  const char* year = nullptr;
};

const CFieldEntry kFields[] = {
    {"NIT", nullptr, "c2", false},
    {"NOMBRE", nullptr, "c3", false},
    {"CASILLA", "4", "c4", true},
    {"CASILLA", "5", "c5", true, "dia5", "mes5", "anio5"},
    {"CASILLA", "6", "c6", true},
    {"CASILLA", "7", "c7", true, "dia7", "mes7", "anio7"},
    {"CASILLA", "8", "c8", true},
    {"CASILLA", "9", "c9", true, "dia9", "mes9", "anio9"},
    {"CASILLA", "10", "c10", true},
    {"CASILLA", "11", "c11", true},
    {"CASILLA", "12", "c12", true},
};

const CFieldEntry* FindEntry(QStringView element, QStringView id) {
  for (const CFieldEntry& entry : kFields) {
    if (element != QLatin1String(entry.element)) continue;
    if (entry.id == nullptr ? id.isNull() : id == QLatin1String(entry.id)) return &entry;
  }
  return nullptr;
}

// A declaration file holds its sealed text and nothing else, so the largest
// the program writes is the largest sealed text; anything bigger was never
// one of its declarations and is not read further.
constexpr std::size_t kMaxFileSize = kSealedTextLimit;

// The most attributes an element of a declaration document carries: the
// page writes one (a box's ID). XML readers compare each attribute with the
// ones before it, so a document with thousands of them on one element would
// take time that grows with their square; such a document is refused first.
constexpr int kMostAttributes = 8;

const QString kMissing = QStringLiteral(
    "Error:\nNo se encontró el archivo \"%1\".\n"
    "Compruebe que la ruta y el nombre del archivo son correctos.");
const QString kMissingBesideCopy = QStringLiteral(
    "Error:\nNo se encontró el archivo de la declaración \"%1\", que debe estar junto a la "
    "copia \"%2\" que Ud. eligió. Sin ese archivo la declaración no puede abrirse; genérela "
    "de nuevo.");
const QString kFolder = QStringLiteral(
    "Error:\n\"%1\" es una carpeta, no un archivo de declaración.\n"
    "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\".");
const QString kUnreadable = QStringLiteral(
    "Error:\nNo pudo leerse el archivo \"%1\".\nCompruebe que tiene permiso para leerlo.");
const QString kEmpty = QStringLiteral(
    "Error:\nEl archivo \"%1\" está vacío: no contiene ninguna declaración.\n"
    "Si es un archivo que Ud. generó, se dañó después de generarse; genere la declaración de "
    "nuevo.");
const QString kDamaged = QStringLiteral(
    "Error:\nEl archivo de la declaración \"%1\" está dañado: fue cambiado o cortado después de "
    "generarse, por lo que tampoco puede presentarse.\nGenere la declaración de nuevo.\n"
    "(Detalle: %2)");
const QString kLineEnds = QStringLiteral(
    "Error:\nEl archivo de la declaración \"%1\" está dañado: sus saltos de línea fueron "
    "cambiados después de generarse, por ejemplo al copiarlo como texto, por lo que tampoco "
    "puede presentarse.\nCópielo de nuevo sin convertirlo o genere la declaración de nuevo.");
const QString kForeign = QStringLiteral(
    "Error:\nEl archivo \"%1\" no contiene una declaración ZEQ-57.\n"
    "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\".");

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A sealed text is printable ASCII without blanks in lines ended by CR LF. A
// file with more than a few other bytes was never one, rather than one that
// was damaged.
bool NeverSealed(const QByteArray& bytes) {
  qsizetype other = 0;
  for (const char c : bytes) {
    if ((c <= ' ' || c > '~') && c != '\r' && c != '\n') ++other;
  }
  return other > bytes.size() / 64;
}

// True when no tag of `document` carries more than kMostAttributes
// attributes, counted as the "=" signs outside quotes within the tag. One
// pass over the text; comments and the like are counted as tags, which a
// declaration never holds in numbers that matter.
bool FewAttributes(QStringView document) {
  bool inTag = false;
  QChar quote;
  int equals = 0;
  for (const QChar c : document) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (!inTag) {
      if (c == u'<') {
        inTag = true;
        equals = 0;
      }
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      inTag = false;
    } else if (c == u'=' && ++equals > kMostAttributes) {
      return false;
    }
  }
  return true;
}

// The page writes the date of a row without leading zeros until the row's
// date is tested; its fields show day and month in two digits all the same.
QString TwoDigits(const QString& part) {
  return part.size() == 1 ? QLatin1Char('0') + part : part;
}

bool PutValue(const CFieldEntry& entry, QString value, QMap<QString, QString>& fields) {
  const QString field = QLatin1String(entry.field);
  if (fields.contains(field)) return false;  // an element twice: not the page's document
  if (entry.zeroIsEmpty && value == QLatin1String("0")) value.clear();
  if (entry.day) {
    const QStringList parts = value.split(QLatin1Char('/'));
    const bool date = parts.size() == 3;
    fields.insert(QLatin1String(entry.day), date ? TwoDigits(parts[0]) : QString());
    fields.insert(QLatin1String(entry.month), date ? TwoDigits(parts[1]) : QString());
    fields.insert(QLatin1String(entry.year), date ? parts[2] : QString());
  }
  fields.insert(field, value);
  return true;
}

// The text of the current element, which must hold no elements.
bool ReadText(QXmlStreamReader& xml, QString& text) {
  text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
  return !xml.hasError();
}

bool ReadBoxes(QXmlStreamReader& xml, QMap<QString, QString>& fields) {
  while (xml.readNextStartElement()) {
    const CFieldEntry* entry = xml.name() == QLatin1String("CASILLA")
                                   ? FindEntry(xml.name(), xml.attributes().value("ID"))
                                   : nullptr;
    if (!entry) {
      xml.skipCurrentElement();
      continue;
    }
    QString value;
    if (!ReadText(xml, value) || !PutValue(*entry, value, fields)) return false;
  }
  return !xml.hasError();
}

// The fields of a ZEQ-57 declaration document, or false for any other text.
bool ParseDocument(const QString& document, QMap<QString, QString>& fields) {
  if (!FewAttributes(document)) return false;
  QXmlStreamReader xml(document);
  while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    // A declaration brings no definitions of its own.
    if (xml.tokenType() == QXmlStreamReader::DTD) return false;
  }
  if (xml.tokenType() != QXmlStreamReader::StartElement ||
      xml.name() != QLatin1String("FORMULARIO")) {
    return false;
  }
  bool formCode = false;
  bool boxes = false;
  while (xml.readNextStartElement()) {
    QString text;
    if (xml.name() == QLatin1String("CODIGO_FORMULARIO")) {
      if (!ReadText(xml, text) || text != QLatin1String("8")) return false;
      formCode = true;
    } else if (xml.name() == QLatin1String("CASILLAS")) {
      if (!ReadBoxes(xml, fields)) return false;
      boxes = true;
    } else if (const CFieldEntry* entry = FindEntry(xml.name(), QStringView())) {
      if (!ReadText(xml, text) || !PutValue(*entry, text, fields)) return false;
    } else {
      xml.skipCurrentElement();
    }
  }
  // Whatever follows the root must be blanks or comments.
  while (!xml.atEnd()) xml.readNext();
  return !xml.hasError() && formCode && boxes && fields.contains(QStringLiteral("c2"));
}

}  // namespace

bool ReadDeclarationFile(const QString& chosenPath, CReopenedDeclaration& declaration,
                         QString& error) {
  // A viewable copy names its sealed file: the same path without ".htm".
  const QString copySuffix = QStringLiteral(".htm");
  const bool copyChosen = chosenPath.size() > copySuffix.size() &&
                          chosenPath.endsWith(copySuffix, Qt::CaseInsensitive);
  const QString path = copyChosen ? chosenPath.chopped(copySuffix.size()) : chosenPath;

  // Opened without waiting and checked on the open descriptor: a FIFO or a
  // device, even one put in the file's place a moment ago, is refused at once.
  const CPlainFileRead read = ReadPlainFile(QFile::encodeName(path).toStdString(), kMaxFileSize);
  switch (read.status) {
    case CPlainFileRead::Status::Read:
      break;
    case CPlainFileRead::Status::Missing:
      error = copyChosen ? kMissingBesideCopy.arg(Shown(path), Shown(chosenPath))
                         : kMissing.arg(Shown(path));
      return false;
    case CPlainFileRead::Status::NotPlain:
      error = (S_ISDIR(read.mode) ? kFolder : kUnreadable).arg(Shown(path));
      return false;
    case CPlainFileRead::Status::TooLarge:
      error = kForeign.arg(Shown(path));
      return false;
    case CPlainFileRead::Status::Unreadable:
      error = kUnreadable.arg(Shown(path));
      return false;
  }
  const QByteArray text = QByteArray::fromRawData(read.content.data(),
                                                  static_cast<qsizetype>(read.content.size()));
  if (text.isEmpty()) {
    error = kEmpty.arg(Shown(path));
    return false;
  }
  if (NeverSealed(text)) {
    error = kForeign.arg(Shown(path));
    return false;
  }
  if (!text.contains('\r') && text.contains('\n')) {
    error = kLineEnds.arg(Shown(path));
    return false;
  }

  SealReadResult sealed;
  std::string detail;
  if (!ReadSealedText(std::string_view(text.constData(), text.size()), sealed, detail)) {
    error = kDamaged.arg(Shown(path), QString::fromStdString(detail));
    return false;
  }
  QMap<QString, QString> fields;
  if (!ParseDocument(FromWindows1252(QByteArrayView(sealed.document)), fields)) {
    error = kForeign.arg(Shown(path));
    return false;
  }
  declaration.path = path;
  declaration.fields = std::move(fields);
  return true;
}
