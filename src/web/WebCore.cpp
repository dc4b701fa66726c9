#include "WebCore.h"

#include <algorithm>
#include <cstdint>

namespace {

const char kFilePrefix[] = "ZEQ-";
const char kCopySuffix[] = ".htm";
const char kFormFolder[] = "57";
const char kSeparator[] = "/";

// The longest folder or file name on the file systems a declaration goes to,
// and what the longest file written for a request adds to the form number:
// the prefix, ".htm" and the browser's temporary suffix while it writes.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kTemporarySuffix = 7;
constexpr std::size_t kFileNameAdds = 4 + 4 + kTemporarySuffix;

const char kCaptionRequest[] = "Zedovazive ZEQ-57";
const char kCaptionCopy[] = "ZEQ-57";
const char kCaptionSave[] = "Zedovazive 57";

const char kFileNotCreated[] = "Error:\nNo pudo crearse el archivo de la declaración.";
const char kFileNotWritten[] =
    "Error:\nNo pudo escribirse el archivo con los datos de su declaracion, verifique que tenga "
    "permisos de escritura.";
const char kCopyNotWritten[] =
    "Error:\nNo pudo crearse el archivo htm, por lo que no podra visualizar su declaración "
    "posteriormente por lo que se le recomienda la imprima por medio del Menu \"Archivo\" opcion "
    "\"Imprimir\" o bien el boton correspondiente en el toolbar";
const char kSuccessBefore[] =
    "Sr. Contribuyente:\nDel formulario que Ud. acaba de llenar, ha sido generado el archivo con "
    "los datos a presentar en su declaracion y este ha sido guardado con el siguiente nombre ";
const char kSuccessAfter[] =
    ". Ahora Ud. puede presentarlo a través de Internet, o bien llevarlo en un diskette a una "
    "ventanilla o kiosko de autoservicio de su banco más cercano. Tambien se ha guardado una copia "
    "con el mismo nombre con extension \"htm\" para su visualización posterior. Ahora puede "
    "salirse del formulario, crear uno nuevo o bien imprimir el actual, estas opciones se "
    "encuentra en el menu \"Archivo\" o bien en el toolbar.";
// A browser without a folder picker hands both files to its downloads.
const char kDownloadedWhere[] =
    " en la carpeta de descargas de su navegador (normalmente la carpeta \"Descargas\"). Si el "
    "navegador le cambió el nombre, por ejemplo agregándole \"(1)\", devuélvale el nombre "
    "indicado aquí antes de presentarlo";
const char kCopySaved[] = "Copia para visualización guardada en ";
const char kNothingToSave[] =
    "Error:\n No puede salvarse la información, antes debe de generarse presionando \n el boton "
    "Generar del Zedovazive";
const char kBadNit[] =
    "Error:\nEl NIT del contribuyente está vacío o contiene caracteres que no pueden usarse en el "
    "nombre de un directorio, por lo que no se ha generado el archivo de la declaración.";
const char kBadFormNumber[] =
    "Error:\nEl número de formulario está vacío o contiene caracteres que no pueden usarse en el "
    "nombre de un archivo, por lo que no se ha generado el archivo de la declaración.";
const char kNitTooLong[] =
    "Error:\nEl NIT del contribuyente es demasiado largo para usarse como nombre de un directorio, "
    "por lo que no se ha generado el archivo de la declaración.";
const char kFormNumberTooLong[] =
    "Error:\nEl número de formulario es demasiado largo para usarse como nombre de un archivo, por "
    "lo que no se ha generado el archivo de la declaración.";
const char kEmptyDocument[] =
    "Error:\nLos datos de la declaración están vacíos, por lo que no se ha generado el archivo de "
    "la declaración.";
const char kTooLarge[] =
    "Error:\nLos datos de la declaración exceden el tamaño permitido, por lo que no se ha generado "
    "el archivo de la declaración.";
const char kSnapshotTooLarge[] =
    "Error:\nLa copia de la declaración que entregó el formulario es más grande que cualquiera "
    "que el formulario pueda producir, por lo que no se ha generado el archivo de la "
    "declaración.";
const char kNotSealed[] =
    "Error:\nNo pudieron sellarse los datos de la declaración, por lo que no se ha generado el "
    "archivo de la declaración.";

const char kReopenCaption[] = "Zedovazive ZEQ-57";
const char kReopenEmpty[] =
    "Error:\nEl archivo \"%1\" está vacío: no contiene ninguna declaración.\n"
    "Si es un archivo que Ud. generó, se dañó después de generarse; genere la declaración de "
    "nuevo.";
const char kReopenDamaged[] =
    "Error:\nEl archivo de la declaración \"%1\" está dañado: fue cambiado o cortado después de "
    "generarse, por lo que tampoco puede presentarse.\nGenere la declaración de nuevo.\n"
    "(Detalle: %2)";
const char kReopenLineEnds[] =
    "Error:\nEl archivo de la declaración \"%1\" está dañado: sus saltos de línea fueron "
    "cambiados después de generarse, por ejemplo al copiarlo como texto, por lo que tampoco "
    "puede presentarse.\nCópielo de nuevo sin convertirlo o genere la declaración de nuevo.";
const char kReopenForeign[] =
    "Error:\nEl archivo \"%1\" no contiene una declaración ZEQ-57.\n"
    "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\".";
// A browser hands over only the file chosen, never the one beside it.
const char kReopenCopyChosen[] =
    "Error:\n\"%1\" es la copia para visualización de una declaración, no la declaración.\n"
    "Elija el archivo de la declaración que está junto a ella, cuyo nombre es el mismo sin "
    "\".htm\".";

// A declaration file holds its sealed text and nothing else.
constexpr std::size_t kMaxFileSize = kSealedTextLimit;
constexpr int kMostAttributes = 8;

std::string Fill(std::string text, const std::string& one, const std::string& two = {}) {
  const std::pair<const char*, const std::string*> marks[] = {{"%1", &one}, {"%2", &two}};
  for (const auto& [mark, value] : marks) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, *value);
  }
  return text;
}

// Bytes 0x80 to 0x9F; zero marks the five the code page leaves free, which
// stand for the C1 control of the same value.
constexpr char32_t kHighRow[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  if (c <= 0x9F) return kHighRow[c - 0x80] == 0 ? static_cast<int>(c) : -1;
  for (int i = 0; i < 32; ++i) {
    if (kHighRow[i] == c) return 0x80 + i;
  }
  return -1;
}

// Calls sink with each code point of UTF-8 `text`; a malformed sequence is
// one code point the code page lacks.
template <typename Sink>
void ForEachCodePoint(const std::string& text, Sink sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= n + (extra == 0 ? 1 : 0)) {
      sink(char32_t{0xFFFD});
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (!ok) {
      sink(char32_t{0xFFFD});
      ++i;
      continue;
    }
    sink(c);
    i += extra + 1;
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsReservedDeviceName(std::string name) {
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL") return true;
  // COM1, LPT9, and with a superscript digit (UTF-8 C2 B9, C2 B2, C2 B3).
  const bool device = name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0;
  if (!device) return false;
  const std::string last = name.substr(3);
  return (last.size() == 1 && last[0] >= '0' && last[0] <= '9') || last == "\xC2\xB9" ||
         last == "\xC2\xB2" || last == "\xC2\xB3";
}

// A NIT or form number becomes one folder or file name: it must stay one
// name inside its folder and be writable on every system the taxpayer uses.
bool IsSafeName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos || !Utf8FitsWindows1252(name)) {
    return false;
  }
  if (name.back() == ' ' || name.back() == '.') return false;
  if (IsReservedDeviceName(name)) return false;
  bool safe = true;
  ForEachCodePoint(name, [&safe](char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) safe = false;
    if (c < 0x80 && std::string("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
      safe = false;
  });
  return safe;
}

const char* RefusalOfTheRequest(const std::string& nit, const std::string& form,
                                const std::string& document) {
  if (!IsSafeName(nit)) return kBadNit;
  if (!IsSafeName(form)) return kBadFormNumber;
  if (nit.size() > kNameMax) return kNitTooLong;
  if (form.size() + kFileNameAdds > kNameMax) return kFormNumberTooLong;
  if (document.empty()) return kEmptyDocument;
  if (!SealedTextFits(document.size())) return kTooLarge;
  return nullptr;
}

std::string ViewableCopyHeader() {
  return "<html>\n"
         "<STYLE> TD.fondo{BACKGROUND-COLOR: #a3c9ff} P{FONT-FAMILY: Verdana;FONT-SIZE: 10px;TEXT-ALIGN: center}"
         " TD.izq{ TEXT-ALIGN: left} TD.der{ TEXT-ALIGN: right} TD.fondoder{ BACKGROUND-COLOR: #a3c9ff;TEXT-ALIGN: right} "
         " P.izq{ FONT-FAMILY: Verdana; FONT-SIZE: 10px; TEXT-ALIGN: left } TD.particular{ FONT-FAMILY: Verdana } "
         " TD{BACKGROUND-COLOR: #ffffdc; FONT-FAMILY: Verdana; FONT-SIZE: 8pt; TEXT-ALIGN: center }"
         " TABLE{ FONT-FAMILY: Verdana; WIDTH: 100% } INPUT.lectura{ BACKGROUND-COLOR: #ffffdc; TEXT-ALIGN: right}"
         " INPUT.resaltado{BACKGROUND-COLOR: #ffffdc; FONT-FAMILY: Verdana; FONT-SIZE: 13pt; TEXT-ALIGN: right} INPUT.der{ TEXT-ALIGN: right} "
         " BODY { FONT-FAMILY: Verdana} TD.fondoizq{ BACKGROUND-COLOR: #a3c9ff; TEXT-ALIGN: left }"
         " DIV { FONT-FAMILY: Verdana; FONT-SIZE: 8pt} </STYLE>"
         "<head>\n"
         "<title>Zedovazive ZEQ-No. 57</title>\n"
         "</head>\n"
         "<body>\n";
}

const char kViewableCopyTrailer[] = "</body>\n</html>\n";

std::size_t LargestDocument() {
  std::size_t n = kSealedTextLimit;
  while (n > 0 && !SealedTextFits(n)) --n;
  return n;
}

bool NeverSealed(const std::string& bytes) {
  std::size_t other = 0;
  for (const char c : bytes) {
    if ((c <= ' ' || c > '~') && c != '\r' && c != '\n') ++other;
  }
  return other > bytes.size() / 64;
}

// True when no tag carries more than kMostAttributes attributes, counted as
// the "=" signs outside quotes within the tag.
bool FewAttributes(const std::string& document) {
  bool inTag = false;
  char quote = 0;
  int equals = 0;
  for (const char c : document) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (!inTag) {
      if (c == '<') {
        inTag = true;
        equals = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      inTag = false;
    } else if (c == '=' && ++equals > kMostAttributes) {
      return false;
    }
  }
  return true;
}

struct CFieldEntry {
  const char* element;
  const char* id;  // nullptr for an element without one
  const char* field;
  bool zeroIsEmpty;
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

const char kNoId[] = "\x01";

const CFieldEntry* FindEntry(const std::string& element, const std::string& id) {
  for (const CFieldEntry& entry : kFields) {
    if (element != entry.element) continue;
    if (entry.id == nullptr ? id == kNoId : id == entry.id) return &entry;
  }
  return nullptr;
}

std::string TwoDigits(const std::string& part) { return part.size() == 1 ? "0" + part : part; }

bool Has(const CWebFields& fields, const std::string& name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&name](const auto& field) { return field.first == name; });
}

bool PutValue(const CFieldEntry& entry, std::string value, CWebFields& fields) {
  if (Has(fields, entry.field)) return false;
  if (entry.zeroIsEmpty && value == "0") value.clear();
  if (entry.day) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
      const std::size_t at = value.find('/', from);
      parts.push_back(value.substr(from, at == std::string::npos ? at : at - from));
      if (at == std::string::npos) break;
      from = at + 1;
    }
    const bool date = parts.size() == 3;
    fields.emplace_back(entry.day, date ? TwoDigits(parts[0]) : std::string());
    fields.emplace_back(entry.month, date ? TwoDigits(parts[1]) : std::string());
    fields.emplace_back(entry.year, date ? parts[2] : std::string());
  }
  fields.emplace_back(entry.field, value);
  return true;
}

}  // namespace

std::string Utf8ToWindows1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&out](char32_t c) {
    const int b = ByteOf(c);
    out += static_cast<char>(b < 0 ? '?' : b);
  });
  return out;
}

bool Utf8FitsWindows1252(const std::string& text) {
  bool fits = true;
  ForEachCodePoint(text, [&fits](char32_t c) { fits = fits && ByteOf(c) >= 0; });
  return fits;
}

std::string Windows1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    const char32_t high = b >= 0x80 && b <= 0x9F ? kHighRow[b - 0x80] : 0;
    AppendUtf8(out, high != 0 ? high : char32_t{b});
  }
  return out;
}

std::string WebText(const std::string& name) {
  static const std::pair<const char*, const char*> kTexts[] = {
      {"program", "Zadevadizi57"},
      {"document", "Velnor Zudir"},
      {"about.caption", "Acerca de Zadevadizi57"},
      {"about.name", "DeroroRivav Zadevadizi57 Versión 1.0"},
      {"about.second", "Formulario ZEQ-57: autorizaciones a contadores"},
      {"ok", "Aceptar"},
      {"busy", "Generando la declaración; espere a que termine."},
      {"no.picker",
       "Su navegador no permite elegir una carpeta; los dos archivos se guardarán en su carpeta "
       "de descargas."},
  };
  for (const auto& [key, text] : kTexts) {
    if (name == key) return text;
  }
  return {};
}

std::size_t CWebCore::Bound(int argument) {
  // A character outside the 16-bit range takes two units and one byte.
  static const std::size_t kDocument = 2 * LargestDocument();
  constexpr std::size_t kSnapshot = std::size_t{1} << 20;
  constexpr std::size_t kName = 4096;
  switch (argument) {
    case 0: return kDocument;
    case 2: return kSnapshot;
    default: return kName;
  }
}

CWebMessage CWebCore::RefuseOversized(int argument) {
  static const char* const kRefusals[] = {kTooLarge, kFormNumberTooLong, kSnapshotTooLarge,
                                          kNitTooLong};
  m_pending = false;
  if (argument < 0 || argument > 3) argument = 0;
  return {kCaptionRequest, kRefusals[argument]};
}

bool CWebCore::Begin(std::string xml, std::string form, std::string html, std::string nit,
                     CWebMessage& message) {
  m_nitcontribuyente = nit;
  m_pending = false;
  std::string document = Utf8ToWindows1252(xml);
  if (const char* refusal = RefusalOfTheRequest(nit, form, document)) {
    message = {kCaptionRequest, refusal};
    return false;
  }
  m_xml = std::move(document);
  m_form = std::move(form);
  m_html = std::move(html);
  m_nit = std::move(nit);
  m_pending = true;
  return true;
}

bool CWebCore::Plan(CWebDestination destination, const std::string& folderName,
                    const SealMoment& moment, CWebPlan& plan, CWebMessage& message) {
  if (!m_pending) {
    message = {kCaptionRequest, kNotSealed};
    return false;
  }
  std::string sealed;
  if (SealDeclaration(m_xml, sealed, [&moment] { return moment; }) != 0) {
    m_pending = false;
    message = {kCaptionRequest, kNotSealed};
    return false;
  }
  m_destination = destination;
  plan = {};
  plan.sealedName = kFilePrefix + m_form;
  plan.copyName = plan.sealedName + kCopySuffix;
  plan.sealedBytes = std::move(sealed);
  plan.copyBytes = ViewableCopyHeader() + Utf8ToWindows1252(m_html) + kViewableCopyTrailer;
  if (destination == CWebDestination::Folder) {
    plan.folders = {m_nit, kFormFolder};
    m_directorio = folderName + kSeparator + m_nit + kSeparator + kFormFolder;
    m_pendingPath = m_directorio + kSeparator + plan.sealedName;
  } else {
    m_directorio.clear();
    m_pendingPath = plan.sealedName;
  }
  m_pendingName = plan.copyName;
  m_archivo = m_pendingPath;
  return true;
}

CWebMessage CWebCore::Finish(CWebOutcome outcome) {
  const bool wasPending = m_pending;
  m_pending = false;
  if (!wasPending) return {kCaptionRequest, kNotSealed};
  switch (outcome) {
    case CWebOutcome::SealedNotCreated:
      return {kCaptionRequest, kFileNotCreated};
    case CWebOutcome::SealedNotWritten:
      return {kCaptionRequest, kFileNotWritten};
    case CWebOutcome::CopyNotWritten:
      m_cadenahtml = m_html;
      m_copyName = m_pendingName;
      return {kCaptionCopy, kCopyNotWritten};
    case CWebOutcome::Written:
      break;
  }
  m_cadenahtml = m_html;
  m_copyName = m_pendingName;
  if (m_destination == CWebDestination::Downloads) {
    return {kCaptionRequest, kSuccessBefore + m_pendingPath + kDownloadedWhere + kSuccessAfter};
  }
  return {kCaptionRequest, kSuccessBefore + m_pendingPath + kSuccessAfter};
}

bool CWebCore::Save(std::string& name, std::string& bytes, CWebMessage& message) {
  if (m_cadenahtml.empty() || m_copyName.empty()) {
    message = {kCaptionSave, kNothingToSave};
    return false;
  }
  name = m_copyName;
  bytes = ViewableCopyHeader() + Utf8ToWindows1252(m_cadenahtml) + kViewableCopyTrailer;
  return true;
}

CWebMessage CWebCore::SaveDone(bool written, bool& isStatus) {
  isStatus = written;
  if (!written) return {kCaptionCopy, kCopyNotWritten};
  const std::string where = m_destination == CWebDestination::Downloads
                                ? m_copyName
                                : m_archivo.substr(0, m_archivo.rfind('/') + 1) + m_copyName;
  return {"", kCopySaved + where};
}

bool CWebCore::ReopenCheck(const std::string& fileName, const std::string& bytes,
                           std::string& document, CWebMessage& message) {
  message.caption = kReopenCaption;
  const std::size_t suffix = sizeof kCopySuffix - 1;
  if (fileName.size() > suffix) {
    std::string end = fileName.substr(fileName.size() - suffix);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (end == kCopySuffix) {
      message.text = Fill(kReopenCopyChosen, fileName);
      return false;
    }
  }
  if (bytes.empty()) {
    message.text = Fill(kReopenEmpty, fileName);
    return false;
  }
  if (bytes.size() > kMaxFileSize || NeverSealed(bytes)) {
    message.text = Fill(kReopenForeign, fileName);
    return false;
  }
  if (bytes.find('\r') == std::string::npos && bytes.find('\n') != std::string::npos) {
    message.text = Fill(kReopenLineEnds, fileName);
    return false;
  }
  SealReadResult sealed;
  std::string detail;
  if (!ReadSealedText(bytes, sealed, detail)) {
    message.text = Fill(kReopenDamaged, fileName, detail);
    return false;
  }
  if (!FewAttributes(sealed.document)) {
    message.text = Fill(kReopenForeign, fileName);
    return false;
  }
  document = Windows1252ToUtf8(sealed.document);
  m_reopenName = fileName;
  return true;
}

bool CWebCore::ReopenFields(bool parsed, const std::vector<std::vector<std::string>>& records,
                            CWebFields& fields, CWebMessage& message) {
  message = {kReopenCaption, Fill(kReopenForeign, m_reopenName)};
  if (!parsed) return false;
  bool formCode = false;
  bool boxes = false;
  CWebFields found;
  for (const auto& record : records) {
    if (record.size() != 5) return false;
    const std::string& scope = record[0];
    const std::string& name = record[1];
    const std::string& id = record[2];
    const std::string& text = record[3];
    const bool nested = record[4] == "1";
    if (scope == "0" && name == "CODIGO_FORMULARIO") {
      if (nested || text != "8") return false;
      formCode = true;
    } else if (scope == "0" && name == "CASILLAS") {
      boxes = true;
    } else if (const CFieldEntry* entry =
                   scope == "1" ? (name == "CASILLA" ? FindEntry(name, id) : nullptr)
                                : FindEntry(name, kNoId)) {
      if (nested || !PutValue(*entry, text, found)) return false;
    }
  }
  if (!formCode || !boxes || !Has(found, "c2")) return false;
  fields = std::move(found);
  return true;
}
