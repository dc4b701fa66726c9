#include "DeclarationOutput.h"
#include "OutputTestSupport.h"
#include "ViewableCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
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
  // The command says no more than that.
  out->Guardar();
  EXPECT_EQ(ui.messages, std::vector<CShownMessage>({kNothingToSave, kNothingToSave}));
  EXPECT_TRUE(ui.statuses.empty());
  EXPECT_EQ(Tree(), before);
}

// The Save command tells where the copy went in the status bar, with no box.
TEST_F(GeneraArchivoTest, SaveCommandNamesTheCopyInTheStatusBar) {
  GenerateOk();
  const size_t shown = ui.messages.size();
  ASSERT_TRUE(QFile::remove(DeclFile() + ".htm"));
  out->Guardar();
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), Copy(kSnapBytes));
  EXPECT_EQ(ui.messages.size(), shown);
  EXPECT_EQ(ui.statuses, std::vector<QString>{QStringLiteral("Copia para visualización guardada en ") +
                                              DeclFile() + QStringLiteral(".htm")});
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

// Runs a request with the program's own writer, after an earlier generation
// of the same form number, and checks what a failed write left: the earlier
// files as they were when the sealed file failed; the new sealed file and no
// copy at all when only the copy failed.
struct CDiskFaultCase {
  const char* what;
  CShownMessage message;
  bool sealedReplaced;
};

class DiskFaultTest : public GeneraArchivoTest {
protected:
  const QString doc2 = QStringLiteral(" <FORMULARIO><SEGUNDO/></FORMULARIO>");
  const QString snap2 = QString(5000, QLatin1Char('x'));

  void UseTheProgramsWriter() {
    COutputSettings s = Settings();
    s.writer = nullptr;
    out = std::make_unique<CDeclarationOutput>(ui, s);
  }

  template <typename Fault>
  void RunAfterAnEarlierGeneration(const CDiskFaultCase& c, Fault&& fault) {
    SCOPED_TRACE(c.what);
    UseTheProgramsWriter();
    GenerateOk();
    const QStringList before = Tree();
    const QByteArray sealedBefore = ReadAll(DeclFile());
    const QByteArray copyBefore = ReadAll(DeclFile() + ".htm");

    fault([&] { out->GeneraArchivo(doc2, kForm, snap2, kNit); });

    EXPECT_EQ(ui.messages.back(), c.message);
    if (c.sealedReplaced) {
      EXPECT_EQ(Unseal(DeclFile()), doc2.toLatin1());
      QStringList withoutCopy = before;
      withoutCopy.removeAll(DeclFile().mid(root.size()) + ".htm");
      EXPECT_EQ(Tree(), withoutCopy);
    } else {
      EXPECT_EQ(ReadAll(DeclFile()), sealedBefore);
      EXPECT_EQ(ReadAll(DeclFile() + ".htm"), copyBefore);
      EXPECT_EQ(Tree(), before);
    }
  }
};

// Injected faults at every step of both files: the request says which file
// failed, and what is left is as after a full disk.
TEST_F(DiskFaultTest, InjectedWriteFaultsKeepTheEarlierFiles) {
  const struct {
    CDiskFaultCase c;
    std::string target;
    long long bytesBeforeFailure;
    bool failSync;
  } cases[] = {
      {{"sealed file, write fails at once", kNotWritten, false}, "ZEQ-" + kForm.toStdString(), 0,
       false},
      {{"sealed file, write fails after 10 bytes", kNotWritten, false},
       "ZEQ-" + kForm.toStdString(), 10, false},
      {{"sealed file, sync fails", kNotWritten, false}, "ZEQ-" + kForm.toStdString(), -1, true},
      {{"copy, write fails within the header", kCopyFailed, true}, ".htm", 100, false},
      {{"copy, write fails within the snapshot", kCopyFailed, true}, ".htm", 852, false},
      {{"copy, write fails on the trailer", kCopyFailed, true}, ".htm", 850 + 5000 + 3, false},
      {{"copy, sync fails", kCopyFailed, true}, ".htm", -1, true},
  };
  for (const auto& row : cases) {
    RunAfterAnEarlierGeneration(row.c, [&](const auto&) {
      CFaultyWriter faulty;
      faulty.target = row.target;
      faulty.bytesBeforeFailure = row.bytesBeforeFailure;
      faulty.failSync = row.failSync;
      COutputSettings s = Settings();
      s.writer = &faulty;
      CDeclarationOutput failing(ui, s);
      failing.GeneraArchivo(doc2, kForm, snap2, kNit);
      EXPECT_EQ(failing.m_cadenahtml, row.c.sealedReplaced ? snap2 : QString());
    });
  }
}

// Writes that take only part of what they are given are carried on to the
// end: both files come out whole.
TEST_F(GeneraArchivoTest, ShortWritesAreCarriedOn) {
  writer.mostPerWrite = 7;
  GenerateOk();
  EXPECT_EQ(Unseal(DeclFile()), kDocBytes);
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), Copy(kSnapBytes));
}

// A file system that fills up for real: a small tmpfs mounted over the home
// folder, so that the taxpayer's folders and files land on it.
class FullDiskTest : public DiskFaultTest {
protected:
  void SetUp() override {
    DiskFaultTest::SetUp();
    if (::geteuid() != 0) {
      GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    if (::mount("tmpfs", QFile::encodeName(home).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=64k,mode=0755") != 0) {
      GTEST_SKIP() << "tmpfs could not be mounted: " << std::strerror(errno);
    }
    m_mounted = true;
  }
  void TearDown() override {
    if (m_mounted) {
      EXPECT_EQ(::umount2(QFile::encodeName(home).constData(), MNT_DETACH), 0);
    }
  }

  // Fills the file system with one more file so that only `pages` pages of
  // it stay free.
  void LeaveFree(long pages) {
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(home).constData(), &fs), 0);
    const long pageSize = static_cast<long>(fs.f_frsize);
    const long fill = (static_cast<long>(fs.f_bavail) - pages) * pageSize;
    ASSERT_GE(fill, 0);
    ASSERT_TRUE(WriteAll(home + "filler", QByteArray(fill, 'f')));
    ASSERT_EQ(::statvfs(QFile::encodeName(home).constData(), &fs), 0);
    ASSERT_EQ(static_cast<long>(fs.f_bavail), pages);
  }

private:
  bool m_mounted = false;
};

TEST_F(FullDiskTest, NoRoomLeftKeepsTheEarlierFiles) {
  const struct {
    CDiskFaultCase c;
    long freePages;
  } cases[] = {
      {{"no page free", kNotWritten, false}, 0},
      {{"one page free: the sealed file fits, the copy does not", kCopyFailed, true}, 1},
  };
  for (const auto& row : cases) {
    RunAfterAnEarlierGeneration(row.c, [&](const auto& request) {
      LeaveFree(row.freePages);
      request();
      QFile::remove(home + "filler");
    });
  }
}

// The declaration's folder turned read-only (a medium mounted read-only, a
// folder locked by its owner): Save says that the copy could not be written,
// and the copy there stays as it was.
TEST_F(FullDiskTest, SaveOnAFolderMadeReadOnlySaysTheCopyFailed) {
  UseTheProgramsWriter();
  GenerateOk();
  const QStringList before = Tree();
  const QByteArray copy = ReadAll(DeclFile() + ".htm");
  ASSERT_EQ(::mount(nullptr, QFile::encodeName(home).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
            0)
      << std::strerror(errno);
  const size_t shown = ui.messages.size();
  out->Guardar();
  EXPECT_EQ(ui.messages.size(), shown + 1);
  EXPECT_EQ(ui.messages.back(), kCopyFailed);
  EXPECT_TRUE(ui.statuses.empty());
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), copy);
  EXPECT_EQ(Tree(), before);
}

// A first declaration that finds no room leaves no empty file, and the
// folders that the request made for it are removed again; a folder that was
// there before stays, with whatever it holds.
TEST_F(FullDiskTest, NoRoomForAFirstDeclarationLeavesNothingItMade) {
  UseTheProgramsWriter();
  const struct {
    const char* name;
    QStringList before;  // folders there before the request, under the home
  } cases[] = {
      {"no folder yet", {}},
      {"the NIT's folder was there", {kNit}},
      {"both folders were there", {kNit, kNit + QStringLiteral("/57")}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    for (const QString& folder : row.before) ASSERT_TRUE(QDir(home).mkdir(folder));
    LeaveFree(0);
    const QStringList before = Tree();
    ui.messages.clear();
    out->GeneraArchivo(kDoc, kForm, kSnap, kNit);
    EXPECT_EQ(ui.messages, std::vector<CShownMessage>{kNotWritten});
    EXPECT_EQ(Tree(), before);
    QFile::remove(home + "filler");
    QDir(home + kNit).removeRecursively();
  }
}

TEST_F(GeneraArchivoTest, EmptyDocumentIsRefusedBeforeTheDialog) {
  GenerateOk();
  const QStringList before = Tree();
  ui.presets.clear();
  out->GeneraArchivo(QString(), QStringLiteral("888"), QStringLiteral("<P/>"),
                     QStringLiteral("555"));
  EXPECT_EQ(ui.messages.back(),
            (CShownMessage{kRequestCaption,
                           QStringLiteral("Error:\nLos datos de la declaración están vacíos, por lo "
                                          "que no se ha generado el archivo de la declaración.")}));
  EXPECT_TRUE(ui.presets.empty());
  EXPECT_EQ(Tree(), before);  // no folder for the NIT 555
  EXPECT_EQ(out->m_archivo, DeclFile());
  EXPECT_EQ(out->m_cadenahtml, kSnap);
}

// Names from the page become a folder and a file name: anything that could
// leave the folder, or that no file system takes, is refused up front.
TEST_F(GeneraArchivoTest, UnsafeNitOrFormNumberIsRefusedBeforeAnything) {
  const QStringList before = Tree();
  const QStringList badNames = {
      "",      ".",      "..",     "../x",   "a/b",    "a\\b",   "C:",      "12\n3",
      "12\t",  "1*2",    "<1>",    "1?",     "1|2",    "\"1\"",  " ",       "   ",
      "12 ",   "12.",    "12. ",   "CON",    "con",    "Nul",    "con.txt", "AUX.tar.gz",
      "prn",   "CON .x", "COM1",   "com9",   "LPT1",   "Lpt9.htm", QStringLiteral("COM¹"),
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

// Names close to the refused ones that every system takes.
TEST_F(GeneraArchivoTest, NamesCloseToReservedOnesAreAccepted) {
  const QString names[] = {"CONSOLA", "COM10", "LPT", "NULO", "1.2", " 12", "AUX1", "12-K"};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ui.answers = {home};
    out->GeneraArchivo(kDoc, name, kSnap, name);
    EXPECT_EQ(ui.messages.back(), Success(home + name + "/57/ZEQ-" + name));
  }
}

// A folder or file name longer than a file system takes is refused before
// the dialog, every time, and a name of the longest length is written.
TEST_F(GeneraArchivoTest, NamesTooLongAreRefusedBeforeTheDialog) {
  const CShownMessage nitTooLong{
      kRequestCaption,
      QStringLiteral("Error:\nEl NIT del contribuyente es demasiado largo para usarse como nombre "
                     "de un directorio, por lo que no se ha generado el archivo de la "
                     "declaración.")};
  const CShownMessage formTooLong{
      kRequestCaption,
      QStringLiteral("Error:\nEl número de formulario es demasiado largo para usarse como nombre "
                     "de un archivo, por lo que no se ha generado el archivo de la "
                     "declaración.")};
  // 255 bytes a name; the longest file written is "ZEQ-", the number, ".htm"
  // and the seven characters of the temporary name.
  const struct {
    QString nit;
    QString form;
    const CShownMessage* refusal;
  } cases[] = {
      {QString(256, '9'), kForm, &nitTooLong},
      {QString(128, QChar(0xF1)), kForm, &nitTooLong},  // two bytes each in a file name
      {kNit, QString(241, '7'), &formTooLong},
      {kNit, QString(247, '7'), &formTooLong},
      {QString(255, '9'), QString(240, '7'), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nit.size());
    SCOPED_TRACE(c.form.size());
    for (int time = 0; time < 2; ++time) {
      const QStringList before = Tree();
      ui.presets.clear();
      out->GeneraArchivo(kDoc, c.form, kSnap, c.nit);
      if (c.refusal != nullptr) {
        EXPECT_EQ(ui.messages.back(), *c.refusal);
        EXPECT_TRUE(ui.presets.empty());
        EXPECT_EQ(Tree(), before);
      } else {
        const QString path = home + c.nit + "/57/ZEQ-" + c.form;
        EXPECT_EQ(ui.messages.back(), Success(path));
        EXPECT_EQ(Unseal(path), kDocBytes);
        EXPECT_EQ(ReadAll(path + ".htm"), Copy(kSnapBytes));
      }
    }
  }
}

// The whole path is only known once the folder is chosen: one too long for
// the system is refused before any folder is made; one a byte shorter works.
TEST_F(GeneraArchivoTest, PathTooLongInTheChosenFolderIsRefused) {
  // The longest path written: the copy's temporary file, seven characters
  // longer than the copy; the system's limit counts a terminating zero.
  const int adds = QStringLiteral("/1234567K/57/ZEQ-%1.htm").arg(kForm).size() + 7;
  const auto folderOf = [&](int length, QChar letter) {
    QString deep = root;
    while (deep.size() < length) {
      const QString step(std::min(200, length - static_cast<int>(deep.size()) - 1), letter);
      if (!QDir(deep).mkdir(step)) return QString();
      deep += "/" + step;
    }
    return deep;
  };
  const QString tooDeep = folderOf(PATH_MAX - adds, 'a');
  const QString deepEnough = folderOf(PATH_MAX - adds - 1, 'b');
  ASSERT_EQ(tooDeep.size(), PATH_MAX - adds);
  ASSERT_EQ(deepEnough.size(), PATH_MAX - adds - 1);

  ui.answers = {tooDeep, deepEnough};
  out->GeneraArchivo(kDoc, kForm, kSnap, kNit);
  EXPECT_EQ(ui.messages.back(),
            (CShownMessage{kRequestCaption,
                           QStringLiteral("Error:\nLa ruta del archivo de la declaración en el "
                                          "directorio elegido es demasiado larga, por lo que no "
                                          "se ha generado el archivo de la declaración. "
                                          "\nCorrija eligiendo un directorio con una ruta más "
                                          "corta.")}));
  EXPECT_TRUE(QDir(tooDeep).isEmpty());

  out->GeneraArchivo(kDoc, kForm, kSnap, kNit);
  const QString path = deepEnough + "/1234567K/57/ZEQ-" + kForm;
  EXPECT_EQ(ui.messages.back(), Success(path));
  EXPECT_EQ(Unseal(path), kDocBytes);
}

// A taxpayer folder made by an earlier program run or by hand, without its
// form folder, gets the form folder and the files in it.
TEST_F(GeneraArchivoTest, TaxpayerFolderWithoutItsFormFolderGetsIt) {
  ASSERT_TRUE(QDir(home).mkdir(kNit));
  ASSERT_TRUE(WriteAll(home + kNit + "/otro.txt", "kept"));
  GenerateOk();
  EXPECT_EQ(Unseal(DeclFile()), kDocBytes);
  EXPECT_EQ(ReadAll(DeclFile() + ".htm"), Copy(kSnapBytes));
  EXPECT_EQ(ReadAll(home + kNit + "/otro.txt"), QByteArray("kept"));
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
