#include "DeclarationOutput.h"
#include "OutputTestSupport.h"
#include "ViewableCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const QString kNit = QStringLiteral("1234567K");
const QString kForm = QStringLiteral("1234567K00572403102030");
const QString kDoc = QStringLiteral(
    " <FORMULARIO><NIT>1234567K</NIT><NOMBRE>Peñalosa “Ana” Ω</NOMBRE></FORMULARIO>");
const QByteArray kDocBytes(
    " <FORMULARIO><NIT>1234567K</NIT><NOMBRE>Pe\xF1" "alosa \x93" "Ana\x94 ?</NOMBRE></FORMULARIO>");
const QString kSnap = QStringLiteral("<TD>Año</TD>\r\n<INPUT value=\"😀\">");
const QByteArray kSnapBytes("<TD>A\xF1o</TD>\r\n<INPUT value=\"?\">");

const QString kRequestCaption = QStringLiteral("Zedovazive ZEQ-57");
const CShownMessage kMissingFolder{
    QStringLiteral("Zadevadizi57"),
    QStringLiteral("Error:\nEl Directorio Especificado no existe, \nCorrija ingresando un "
                   "directorio existente")};
const CShownMessage kNotCreated{kRequestCaption,
                                QStringLiteral("Error:\nNo pudo crearse el archivo de la declaración.")};
const CShownMessage kNotWritten{
    kRequestCaption,
    QStringLiteral("Error:\nNo pudo escribirse el archivo con los datos de su declaracion, "
                   "verifique que tenga permisos de escritura.")};
const CShownMessage kCopyFailed{
    QStringLiteral("ZEQ-57"),
    QStringLiteral("Error:\nNo pudo crearse el archivo htm, por lo que no podra visualizar su "
                   "declaración posteriormente por lo que se le recomienda la imprima por medio "
                   "del Menu \"Archivo\" opcion \"Imprimir\" o bien el boton correspondiente en "
                   "el toolbar")};
const CShownMessage kNothingToSave{
    QStringLiteral("Zedovazive 57"),
    QStringLiteral("Error:\n No puede salvarse la información, antes debe de generarse "
                   "presionando \n el boton Generar del Zedovazive")};

CShownMessage Success(const QString& path) {
  return {kRequestCaption,
          QStringLiteral("Sr. Contribuyente:\nDel formulario que Ud. acaba de llenar, ha sido "
                         "generado el archivo con los datos a presentar en su declaracion y este "
                         "ha sido guardado con el siguiente nombre ") +
              path +
              QStringLiteral(". Ahora Ud. puede presentarlo a través de Internet, o bien llevarlo "
                             "en un diskette a una ventanilla o kiosko de autoservicio de su banco "
                             "más cercano. Tambien se ha guardado una copia con el mismo nombre "
                             "con extension \"htm\" para su visualización posterior. Ahora puede "
                             "salirse del formulario, crear uno nuevo o bien imprimir el actual, "
                             "estas opciones se encuentra en el menu \"Archivo\" o bien en el "
                             "toolbar.")};
}

QByteArray Copy(const QByteArray& snapshot) {
  return ViewableCopyHeader() + snapshot + ViewableCopyTrailer();
}

// The document a sealed file holds, read back with the sealing's reader.
QByteArray Unseal(const QString& path) {
  const std::string text = ReadAll(path).toStdString();
  SealReadResult result;
  std::string error;
  EXPECT_TRUE(ReadSealedText(text, result, error)) << error;
  return QByteArray::fromStdString(result.document);
}

class GeneraArchivoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path();
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("home")));
    home = root + QStringLiteral("/home/");
    Rebuild();
  }

  // A fresh output, as after a restart of the program, on the same folders.
  void Rebuild() { out = std::make_unique<CDeclarationOutput>(ui, Settings()); }

  COutputSettings Settings() {
    COutputSettings s;
    s.defaultFolder = home;
    s.clock = FixedMoment;
    s.writer = &writer;
    return s;
  }

  // Every file and folder under the temporary folder, to see what was made.
  QStringList Tree() const {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries << it.next().mid(root.size());
    entries.sort();
    return entries;
  }

  QString DeclFolder(const QString& nit = kNit) const { return home + nit + QStringLiteral("/57"); }
  QString DeclFile(const QString& form = kForm) const {
    return DeclFolder() + QStringLiteral("/ZEQ-") + form;
  }

  void GenerateOk(const QString& doc = kDoc, const QString& form = kForm,
                  const QString& snap = kSnap) {
    out->GeneraArchivo(doc, form, snap, kNit);
    ASSERT_FALSE(ui.messages.empty());
    ASSERT_EQ(ui.messages.back(), Success(DeclFile(form)));
  }

  QTemporaryDir tmp;
  QString root;
  QString home;
  CScriptedOutputUi ui;
  CFaultyWriter writer;
  std::unique_ptr<CDeclarationOutput> out;
};

TEST_F(GeneraArchivoTest, DefaultAcceptedWritesSealedFileAndCopy) {
  out->GeneraArchivo(kDoc, kForm, kSnap, kNit);

  const QString path = home + QStringLiteral("1234567K/57/ZEQ-1234567K00572403102030");
  EXPECT_EQ(ui.presets, std::vector<QString>{home});
  EXPECT_EQ(ui.messages, std::vector<CShownMessage>{Success(path)});
  EXPECT_EQ(Unseal(path), kDocBytes);
  EXPECT_EQ(ReadAll(path).size(), static_cast<qsizetype>(SealedTextLength(kDocBytes.size())));
  EXPECT_EQ(ReadAll(path + QStringLiteral(".htm")), Copy(kSnapBytes));
  EXPECT_EQ(out->m_archivo, path);
  EXPECT_EQ(out->m_directorio, home + QStringLiteral("1234567K/57"));
  EXPECT_EQ(out->m_nitcontribuyente, kNit);
  EXPECT_EQ(out->m_cadenahtml, kSnap);
  EXPECT_EQ(Tree(), QStringList({"/home", "/home/1234567K", "/home/1234567K/57",
                                 "/home/1234567K/57/ZEQ-1234567K00572403102030",
                                 "/home/1234567K/57/ZEQ-1234567K00572403102030.htm"}));
}

TEST_F(GeneraArchivoTest, SameFormNumberAgainReusesFoldersAndReplacesBothFiles) {
  GenerateOk();
  const QStringList before = Tree();
  const QString doc2 = QStringLiteral(" <FORMULARIO><NIT>1234567K</NIT></FORMULARIO>");
  GenerateOk(doc2, kForm, QStringLiteral("<P>otra</P>"));

  EXPECT_EQ(Unseal(DeclFile()), doc2.toLatin1());
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), Copy("<P>otra</P>"));
  EXPECT_EQ(Tree(), before);  // no temporary files left behind
}

TEST_F(GeneraArchivoTest, FolderTextOtherThanTheDefaultGetsASeparatorAndTheNit) {
  ASSERT_TRUE(QDir(root).mkdir("other"));
  ASSERT_TRUE(QDir(root).mkdir("HOME"));
  const struct {
    const char* what;
    QString text;
    QString declFolder;
  } cases[] = {
      {"exactly the default", home, home + "1234567K/57"},
      {"the default without its separator", root + "/home", root + "/home/1234567K/57"},
      {"a text ending in a separator", root + "/other/", root + "/other//1234567K/57"},
      {"the default with other letter case", root + "/HOME/", root + "/HOME//1234567K/57"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.answers = {c.text};
    out->GeneraArchivo(kDoc, kForm, kSnap, kNit);
    const QString path = c.declFolder + "/ZEQ-" + kForm;
    EXPECT_EQ(ui.messages.back(), Success(path));
    EXPECT_EQ(out->m_directorio, c.declFolder);
    EXPECT_EQ(out->m_archivo, path);
    EXPECT_EQ(Unseal(path), kDocBytes);
    EXPECT_EQ(ReadAll(path + ".htm"), Copy(kSnapBytes));
  }
}

TEST_F(GeneraArchivoTest, MissingFolderShowsMessageAndCreatesNothing) {
  GenerateOk();
  const QStringList before = Tree();
  const QString texts[] = {root + "/missing", QString(), root + "/home/nada/"};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    ui.answers = {text};
    out->GeneraArchivo(kDoc, QStringLiteral("999"), QStringLiteral("<P>x</P>"), kNit);
    EXPECT_EQ(ui.messages.back(), kMissingFolder);
    EXPECT_EQ(out->m_directorio, text);
    EXPECT_EQ(out->m_archivo, DeclFile());
    EXPECT_EQ(out->m_cadenahtml, kSnap);
    EXPECT_EQ(Tree(), before);
  }
}

TEST_F(GeneraArchivoTest, SaveRewritesTheLastCopyAlsoAfterACancelledRequest) {
  GenerateOk();
  const QByteArray copy = ReadAll(DeclFile() + ".htm");
  const size_t shown = ui.messages.size();

  ASSERT_TRUE(QFile::remove(DeclFile() + ".htm"));
  EXPECT_EQ(out->GuardaCopiaHtm(), 1);
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), copy);

  const QStringList before = Tree();
  ui.answers = {std::nullopt};
  out->GeneraArchivo(QStringLiteral(" <OTRO/>"), QStringLiteral("555"), QStringLiteral("<P/>"),
                     QStringLiteral("555"));
  EXPECT_EQ(out->m_nitcontribuyente, QStringLiteral("555"));
  EXPECT_EQ(out->m_archivo, DeclFile());
  EXPECT_EQ(out->m_directorio, DeclFolder());
  EXPECT_EQ(out->m_cadenahtml, kSnap);
  EXPECT_EQ(Tree(), before);

  ASSERT_TRUE(QFile::remove(DeclFile() + ".htm"));
  EXPECT_EQ(out->GuardaCopiaHtm(), 1);
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), copy);
  EXPECT_EQ(ui.messages.size(), shown);  // Save and Cancel say nothing
}

TEST_F(GeneraArchivoTest, SaveBeforeAnyGenerationRefuses) {
  const QStringList before = Tree();
  EXPECT_EQ(out->GuardaCopiaHtm(), 0);
  EXPECT_EQ(ui.messages, std::vector<CShownMessage>{kNothingToSave});
  EXPECT_EQ(Tree(), before);
}

TEST_F(GeneraArchivoTest, EmptySnapshotGivesBothMessagesInOrder) {
  out->GeneraArchivo(kDoc, kForm, QString(), kNit);
  EXPECT_EQ(ui.messages, std::vector<CShownMessage>({kNothingToSave, kCopyFailed}));
  EXPECT_EQ(Unseal(DeclFile()), kDocBytes);
  EXPECT_FALSE(QFile::exists(DeclFile() + ".htm"));
}

// A request that failed before its sealed file was written must not have
// Save put the earlier snapshot under the new declaration's name.
TEST_F(GeneraArchivoTest, SaveKeepsTheCopyWithItsOwnDeclaration) {
  GenerateOk();
  const QByteArray copy = ReadAll(DeclFile() + ".htm");
  const QString blocked = DeclFile(QStringLiteral("777"));
  ASSERT_TRUE(QDir().mkdir(blocked));  // a folder where the new file must go

  out->GeneraArchivo(kDoc, QStringLiteral("777"), QStringLiteral("<P>nuevo</P>"), kNit);
  EXPECT_EQ(ui.messages.back(), kNotCreated);
  EXPECT_EQ(out->m_archivo, blocked);

  ASSERT_TRUE(QFile::remove(DeclFile() + ".htm"));
  EXPECT_EQ(out->GuardaCopiaHtm(), 1);
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), copy);
  EXPECT_FALSE(QFile::exists(blocked + ".htm"));
}

TEST_F(GeneraArchivoTest, FileWhereTheTaxpayerFolderMustBe) {
  ASSERT_TRUE(WriteAll(home + kNit, "not a folder"));
  const QStringList before = Tree();
  out->GeneraArchivo(kDoc, kForm, kSnap, kNit);
  EXPECT_EQ(ui.messages, std::vector<CShownMessage>{kNotCreated});
  EXPECT_EQ(out->m_archivo, DeclFile());
  EXPECT_TRUE(out->m_cadenahtml.isEmpty());
  EXPECT_EQ(ReadAll(home + kNit), QByteArray("not a folder"));
  EXPECT_EQ(Tree(), before);
}

// A failed write leaves the earlier files exactly as they were and no
// partial or temporary file, and the request says which file failed.
TEST_F(GeneraArchivoTest, WriteFaultsKeepTheEarlierFiles) {
  const struct {
    const char* what;
    QString target;
    qint64 bytesBeforeFailure;
    bool failCommit;
    CShownMessage message;
    bool sealedReplaced;
  } cases[] = {
      {"sealed file, write fails at once", "ZEQ-" + kForm, 0, false, kNotWritten, false},
      {"sealed file, write fails after 10 bytes", "ZEQ-" + kForm, 10, false, kNotWritten, false},
      {"sealed file, commit fails", "ZEQ-" + kForm, -1, true, kNotWritten, false},
      {"copy, write fails within the header", ".htm", 100, false, kCopyFailed, true},
      {"copy, write fails within the snapshot", ".htm", 852, false, kCopyFailed, true},
      {"copy, commit fails", ".htm", -1, true, kCopyFailed, true},
  };
  const QString doc2 = QStringLiteral(" <FORMULARIO><SEGUNDO/></FORMULARIO>");
  const QString snap2 = QStringLiteral("<P>segunda versión</P>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writer.target = QString();
    writer.bytesBeforeFailure = -1;
    writer.failCommit = false;
    Rebuild();
    GenerateOk();
    const QStringList before = Tree();
    const QByteArray sealedBefore = ReadAll(DeclFile());
    const QByteArray copyBefore = ReadAll(DeclFile() + ".htm");

    CFaultyWriter faulty;
    faulty.target = c.target;
    faulty.bytesBeforeFailure = c.bytesBeforeFailure;
    faulty.failCommit = c.failCommit;
    COutputSettings s = Settings();
    s.writer = &faulty;
    CDeclarationOutput failing(ui, s);
    failing.GeneraArchivo(doc2, kForm, snap2, kNit);

    EXPECT_EQ(ui.messages.back(), c.message);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(ReadAll(DeclFile() + ".htm"), copyBefore);
    if (c.sealedReplaced) {
      EXPECT_EQ(Unseal(DeclFile()), doc2.toLatin1());
      EXPECT_EQ(failing.m_cadenahtml, snap2);
    } else {
      EXPECT_EQ(ReadAll(DeclFile()), sealedBefore);
      EXPECT_TRUE(failing.m_cadenahtml.isEmpty());
    }
  }
}

TEST_F(GeneraArchivoTest, DocumentThatCannotBeSealedWritesNoFile) {
  GenerateOk();
  out->GeneraArchivo(QString(), QStringLiteral("888"), QStringLiteral("<P/>"), kNit);
  EXPECT_EQ(ui.messages.back().caption, kRequestCaption);
  EXPECT_TRUE(ui.messages.back().text.startsWith("Error:\nNo pudieron sellarse"));
  EXPECT_FALSE(QFile::exists(DeclFile(QStringLiteral("888"))));
  EXPECT_FALSE(QFile::exists(DeclFile(QStringLiteral("888")) + ".htm"));
  EXPECT_EQ(out->m_archivo, DeclFile());
  EXPECT_EQ(out->m_cadenahtml, kSnap);
}

// Names from the page become a folder and a file name: anything that could
// leave the folder, or that no file system takes, is refused up front.
TEST_F(GeneraArchivoTest, UnsafeNitOrFormNumberIsRefusedBeforeAnything) {
  const QStringList before = Tree();
  const QStringList badNames = {"",    ".",  "..",   "../x", "a/b",   "a\\b",  "C:",
                                "12\n3", "12\t", "1*2", "<1>", "1?", "1|2", "\"1\"",
                                QStringLiteral("Ω1"), QString(QChar(0x7F)), QStringLiteral("12\u0085")};
  for (const QString& bad : badNames) {
    SCOPED_TRACE(bad.toStdString());
    ui.presets.clear();
    ui.messages.clear();
    out->GeneraArchivo(kDoc, kForm, kSnap, bad);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, kRequestCaption);
    EXPECT_TRUE(ui.messages[0].text.startsWith("Error:\nEl NIT del contribuyente"));
    EXPECT_EQ(out->m_nitcontribuyente, bad);

    ui.messages.clear();
    out->GeneraArchivo(kDoc, bad, kSnap, kNit);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, kRequestCaption);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Error:\nEl número de formulario")));

    EXPECT_TRUE(ui.presets.empty());
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(out->m_archivo.isEmpty());
  }
}

TEST_F(GeneraArchivoTest, VeryLongNitFailsWithoutCreatingAnything) {
  const QString nit(300, QLatin1Char('9'));
  const QStringList before = Tree();
  out->GeneraArchivo(kDoc, kForm, kSnap, nit);
  EXPECT_EQ(ui.messages, std::vector<CShownMessage>{kNotCreated});
  EXPECT_EQ(Tree(), before);
}

// The limit counts Windows-1252 bytes: an accented letter is one byte.
TEST_F(GeneraArchivoTest, DocumentsAboveTheSealedTextLimitAreRefused) {
  out->GeneraArchivo(QString(55895, QChar(0xF1)), kForm, kSnap, kNit);
  EXPECT_EQ(ui.messages.back(), Success(DeclFile()));
  EXPECT_EQ(ReadAll(DeclFile()).size(), 74996);
  EXPECT_EQ(Unseal(DeclFile()), QByteArray(55895, '\xF1'));

  const QStringList before = Tree();
  ui.presets.clear();
  out->GeneraArchivo(QString(55896, QChar(0xF1)), QStringLiteral("2"), kSnap, kNit);
  EXPECT_EQ(ui.messages.back().caption, kRequestCaption);
  EXPECT_TRUE(ui.messages.back().text.startsWith(QStringLiteral("Error:\nLos datos de la declaración")));
  EXPECT_TRUE(ui.presets.empty());
  EXPECT_EQ(Tree(), before);
}

TEST(DeclarationOutputDefaults, PresetIsTheHomeFolderWithOneSeparator) {
  CScriptedOutputUi ui;
  ui.answers = {std::nullopt};
  CDeclarationOutput out(ui);
  out.GeneraArchivo(kDoc, kForm, kSnap, kNit);
  EXPECT_EQ(ui.presets, std::vector<QString>{QDir::homePath() + "/"});
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(out.m_nitcontribuyente, kNit);
  EXPECT_TRUE(out.m_directorio.isEmpty());
}

}  // namespace
