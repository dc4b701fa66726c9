#include "DeclarationOutput.h"

#include "FileReplacer.h"
#include "ViewableCopy.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

const QString kSeparator = QStringLiteral("/");
const QString kFormFolder = QStringLiteral("57");
const QString kFilePrefix = QStringLiteral("ZEQ-");
const QString kCopySuffix = QStringLiteral(".htm");

// The longest name of a folder or file on the file systems a declaration
// goes to (the Linux ones, and FAT's and NTFS's long names on removable media).
constexpr long kNameMax = 255;
// What the longest file written while the request runs adds to the form
// number: the prefix, the copy's ".htm" and the temporary suffix.
const int kFileNameAdds =
    kFilePrefix.size() + kCopySuffix.size() + int{CFileReplacer::kTemporarySuffixLength};

const QString kCaptionFolder = QStringLiteral("Zadevadizi57");
const QString kCaptionRequest = QStringLiteral("Zedovazive ZEQ-57");
const QString kCaptionCopy = QStringLiteral("ZEQ-57");
const QString kCaptionSave = QStringLiteral("Zedovazive 57");

const QString kFolderMissing = QStringLiteral(
    "Error:\nEl Directorio Especificado no existe, \nCorrija ingresando un directorio existente");
const QString kFileNotCreated =
    QStringLiteral("Error:\nNo pudo crearse el archivo de la declaración.");
const QString kFileNotWritten = QStringLiteral(
    "Error:\nNo pudo escribirse el archivo con los datos de su declaracion, verifique que tenga "
    "permisos de escritura.");
const QString kCopyNotWritten = QStringLiteral(
    "Error:\nNo pudo crearse el archivo htm, por lo que no podra visualizar su declaración "
    "posteriormente por lo que se le recomienda la imprima por medio del Menu \"Archivo\" opcion "
    "\"Imprimir\" o bien el boton correspondiente en el toolbar");
const QString kSuccessBefore = QStringLiteral(
    "Sr. Contribuyente:\nDel formulario que Ud. acaba de llenar, ha sido generado el archivo con "
    "los datos a presentar en su declaracion y este ha sido guardado con el siguiente nombre ");
const QString kSuccessAfter = QStringLiteral(
    ". Ahora Ud. puede presentarlo a través de Internet, o bien llevarlo en un diskette a una "
    "ventanilla o kiosko de autoservicio de su banco más cercano. Tambien se ha guardado una copia "
    "con el mismo nombre con extension \"htm\" para su visualización posterior. Ahora puede "
    "salirse del formulario, crear uno nuevo o bien imprimir el actual, estas opciones se "
    "encuentra en el menu \"Archivo\" o bien en el toolbar.");
const QString kCopySaved = QStringLiteral("Copia para visualización guardada en ");
const QString kNothingToSave = QStringLiteral(
    "Error:\n No puede salvarse la información, antes debe de generarse presionando \n el boton "
    "Generar del Zedovazive");

const QString kBadNit = QStringLiteral(
    "Error:\nEl NIT del contribuyente está vacío o contiene caracteres que no pueden usarse en el "
    "nombre de un directorio, por lo que no se ha generado el archivo de la declaración.");
const QString kBadFormNumber = QStringLiteral(
    "Error:\nEl número de formulario está vacío o contiene caracteres que no pueden usarse en el "
    "nombre de un archivo, por lo que no se ha generado el archivo de la declaración.");
const QString kNitTooLong = QStringLiteral(
    "Error:\nEl NIT del contribuyente es demasiado largo para usarse como nombre de un directorio, "
    "por lo que no se ha generado el archivo de la declaración.");
const QString kFormNumberTooLong = QStringLiteral(
    "Error:\nEl número de formulario es demasiado largo para usarse como nombre de un archivo, por "
    "lo que no se ha generado el archivo de la declaración.");
const QString kPathTooLong = QStringLiteral(
    "Error:\nLa ruta del archivo de la declaración en el directorio elegido es demasiado larga, por "
    "lo que no se ha generado el archivo de la declaración. \nCorrija eligiendo un directorio con "
    "una ruta más corta.");
const QString kEmptyDocument = QStringLiteral(
    "Error:\nLos datos de la declaración están vacíos, por lo que no se ha generado el archivo de "
    "la declaración.");
const QString kTooLarge = QStringLiteral(
    "Error:\nLos datos de la declaración exceden el tamaño permitido, por lo que no se ha generado "
    "el archivo de la declaración.");
const QString kSnapshotTooLarge = QStringLiteral(
    "Error:\nLa copia de la declaración que entregó el formulario es más grande que cualquiera "
    "que el formulario pueda producir, por lo que no se ha generado el archivo de la "
    "declaración.");
const QString kNotSealed = QStringLiteral(
    "Error:\nNo pudieron sellarse los datos de la declaración, por lo que no se ha generado el "
    "archivo de la declaración.");

// Device names that Windows keeps for itself, in any case and with any
// extension ("con.txt"): no file or folder there can have such a name.
bool IsReservedDeviceName(const QString& name) {
  QString stem = name.section(QLatin1Char('.'), 0, 0).toUpper();
  while (stem.endsWith(QLatin1Char(' '))) stem.chop(1);
  if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") ||
      stem == QLatin1String("AUX") || stem == QLatin1String("NUL")) {
    return true;
  }
  if (stem.size() != 4 || !(stem.startsWith(QLatin1String("COM")) ||
                            stem.startsWith(QLatin1String("LPT")))) {
    return false;
  }
  const QChar last = stem.back();
  return (last >= QLatin1Char('0') && last <= QLatin1Char('9')) || last == QChar(0xB9) ||
         last == QChar(0xB2) || last == QChar(0xB3);  // superscript one, two, three
}

// A NIT or form number becomes one folder or file name: it must stay one
// name inside its folder and be writable on every system the taxpayer uses.
bool IsSafeName(const QString& name) {
  if (name.isEmpty() || name.contains(QStringLiteral("..")) || !FitsWindows1252(name)) {
    return false;
  }
  // Windows drops a final blank or dot, so the name would change on the way
  // (and one of blanks alone would vanish).
  if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.'))) return false;
  if (IsReservedDeviceName(name)) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F)) return false;
    if (QStringLiteral("/\\:*?\"<>|").contains(c)) return false;
  }
  return true;
}

// True when `name`, with `adds` more bytes, is a name the file system takes.
bool NameFits(const QString& name, int adds, long nameMax) {
  return QFile::encodeName(name).size() + adds <= nameMax;
}

// A limit of the file system that holds `folder` (pathconf), or `fallback`
// when it cannot be learnt; -1 when the file system sets none.
long FolderLimit(const QString& folder, int which, long fallback) {
  errno = 0;
  const long limit = ::pathconf(QFile::encodeName(folder).constData(), which);
  if (limit < 0 && errno != 0) return fallback;
  return limit;
}

// The message that refuses a NIT or form number too long for a name on a
// file system that takes `nameMax` bytes, or null.
const QString* RefusalOfTheNames(const QString& nit, const QString& form, long nameMax) {
  if (nameMax < 0) return nullptr;
  if (!NameFits(nit, 0, nameMax)) return &kNitTooLong;
  if (!NameFits(form, kFileNameAdds, nameMax)) return &kFormNumberTooLong;
  return nullptr;
}

// The message that refuses a request before the folder is asked for, or
// null: what can never give a sound file wherever it goes.
const QString* RefusalOfTheRequest(const QString& nit, const QString& form,
                                   const QByteArray& document) {
  if (!IsSafeName(nit)) return &kBadNit;
  if (!IsSafeName(form)) return &kBadFormNumber;
  if (const QString* refusal = RefusalOfTheNames(nit, form, kNameMax)) return refusal;
  if (document.isEmpty()) return &kEmptyDocument;
  if (!SealedTextFits(static_cast<std::size_t>(document.size()))) return &kTooLarge;
  return nullptr;
}

// The message that refuses a request once the folder is chosen, before
// anything is made there, or null: the names and the longest path written
// (the copy's temporary file) must fit that folder's file system.
const QString* RefusalOfTheFolder(const QString& chosen, const QString& nit, const QString& form,
                                  const QString& path) {
  if (const QString* refusal =
          RefusalOfTheNames(nit, form, FolderLimit(chosen, _PC_NAME_MAX, kNameMax))) {
    return refusal;
  }
  const long pathMax = FolderLimit(chosen, _PC_PATH_MAX, PATH_MAX);
  // The limit counts the terminating zero.
  if (pathMax >= 0 &&
      !NameFits(path + kCopySuffix, int{CFileReplacer::kTemporarySuffixLength}, pathMax - 1)) {
    return &kPathTooLong;
  }
  return nullptr;
}

bool Exists(const QString& path) { return QFileInfo::exists(path); }

CFileReplacer::Result ReplaceFile(CFileReplacer& writer, const QString& path,
                                  std::initializer_list<QByteArray> pieces) {
  std::vector<std::string_view> views;
  for (const QByteArray& piece : pieces) views.emplace_back(piece.constData(), piece.size());
  return writer.Replace(QFile::encodeName(path).toStdString(), views);
}

}  // namespace

QString DefaultDestinationFolder() {
  QString home = QDir::homePath();
  if (!home.endsWith(kSeparator)) home += kSeparator;
  return home;
}

CDeclarationOutput::CDeclarationOutput(IOutputUi& ui, COutputSettings settings)
    : m_ui(ui),
      m_default(settings.defaultFolder.isEmpty() ? DefaultDestinationFolder()
                                                 : std::move(settings.defaultFolder)),
      m_clock(settings.clock ? std::move(settings.clock) : SealClock(LocalNow)),
      m_writer(settings.writer) {
  if (m_writer == nullptr) {
    m_ownWriter = std::make_unique<CFileReplacer>();
    m_writer = m_ownWriter.get();
  }
}

CDeclarationOutput::~CDeclarationOutput() = default;

void CDeclarationOutput::GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                                       const QString& cadenahtml,
                                       const QString& nitcontribuyente) {
  m_nitcontribuyente = nitcontribuyente;

  // Refuse what cannot give a sound file before asking for anything.
  const QByteArray document = ToWindows1252(cadenaxml);
  if (const QString* refusal = RefusalOfTheRequest(nitcontribuyente, numformulario, document)) {
    m_ui.ShowMessage(kCaptionRequest, *refusal);
    return;
  }

  QString chosen = m_default;
  if (!m_ui.AskFolder(chosen)) return;
  m_directorio = chosen;

  // The default already ends in a separator; any other text gets one,
  // whatever it ends with.
  QString base;
  if (chosen == m_default) {
    base = chosen + nitcontribuyente;
  } else {
    if (!Exists(chosen)) {
      m_ui.ShowMessage(kCaptionFolder, kFolderMissing);
      return;
    }
    base = chosen + kSeparator + nitcontribuyente;
  }

  // The names and the whole path must fit the file system of the chosen
  // folder before anything is made there.
  const QString folder = base + kSeparator + kFormFolder;
  const QString path = folder + kSeparator + kFilePrefix + numformulario;
  if (const QString* refusal =
          RefusalOfTheFolder(chosen, nitcontribuyente, numformulario, path)) {
    m_ui.ShowMessage(kCaptionRequest, *refusal);
    return;
  }

  std::string sealed;
  if (SealDeclaration(std::string_view(document.constData(), document.size()), sealed,
                      m_clock) != 0) {
    m_ui.ShowMessage(kCaptionRequest, kNotSealed);
    return;
  }

  // A folder that cannot be made shows up when the file is opened. The
  // folders made here are removed again if the file is not written, and only
  // those: a folder that was there before stays, whatever it holds.
  QStringList made;
  for (const QString& step : {base, folder}) {
    if (!Exists(step) && QDir().mkdir(step)) made.prepend(step);
  }
  const auto removeMade = [&made] {
    for (const QString& step : made) QDir().rmdir(step);
  };

  const QString success = kSuccessBefore + path + kSuccessAfter;
  m_archivo = path;
  m_directorio = folder;
  m_nitcontribuyente = nitcontribuyente;

  switch (ReplaceFile(*m_writer, path, {QByteArray::fromStdString(sealed)})) {
    case CFileReplacer::Result::NotCreated:
      removeMade();
      m_ui.ShowMessage(kCaptionRequest, kFileNotCreated);
      return;
    case CFileReplacer::Result::NotWritten:
      removeMade();
      m_ui.ShowMessage(kCaptionRequest, kFileNotWritten);
      return;
    case CFileReplacer::Result::Written:
      break;
  }

  m_cadenahtml = cadenahtml;
  m_archivoCopia = path;

  if (GuardaCopiaHtm() == 0) {
    // A copy of an earlier generation of this form number would contradict
    // the new sealed file beside it; the message tells there is no copy.
    QFile::remove(path + kCopySuffix);
    m_ui.ShowMessage(kCaptionCopy, kCopyNotWritten);
  } else {
    m_ui.ShowMessage(kCaptionRequest, success);
  }
}

void CDeclarationOutput::RefuseTooLarge(int argument) {
  static const QString* const kRefusals[] = {&kTooLarge, &kFormNumberTooLong, &kSnapshotTooLarge,
                                             &kNitTooLong};
  if (argument < 0 || argument > 3) return;
  m_ui.ShowMessage(kCaptionRequest, *kRefusals[argument]);
}

int CDeclarationOutput::GuardaCopiaHtm() {
  if (m_cadenahtml.isEmpty()) {
    m_ui.ShowMessage(kCaptionSave, kNothingToSave);
    return 0;
  }
  // Only a snapshot recorded by a request has a file to stand beside.
  if (m_archivoCopia.isEmpty()) return 0;
  const auto result =
      ReplaceFile(*m_writer, m_archivoCopia + kCopySuffix,
                  {ViewableCopyHeader(), ToWindows1252(m_cadenahtml), ViewableCopyTrailer()});
  return result == CFileReplacer::Result::Written ? 1 : 0;
}

void CDeclarationOutput::Guardar() {
  // With nothing generated, GuardaCopiaHtm's own message says it all.
  if (m_cadenahtml.isEmpty() || m_archivoCopia.isEmpty()) {
    GuardaCopiaHtm();
    return;
  }
  if (GuardaCopiaHtm() == 0) {
    m_ui.ShowMessage(kCaptionCopy, kCopyNotWritten);
    return;
  }
  m_ui.ShowStatus(kCopySaved + m_archivoCopia + kCopySuffix);
}
