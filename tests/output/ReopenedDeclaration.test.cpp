/*
 * Checks ReadDeclarationFile, which opens a sealed declaration file, or the .htm copy beside it,
 * and fills CReopenedDeclaration's path and field map. Inputs are built the way the form page
 * builds them with PageDocument, converted to Windows-1252, sealed with SealDeclaration and
 * written into a per-test temporary folder by ReopenTest::Write. The tests cover the expected
 * field map, the size limit kSealedTextLimit, one message for each kind of unusable file, and a
 * file swapped for a FIFO during reads. On failure the reader must leave the output untouched and
 * put the message in error.
 */
#include "ReopenedDeclaration.h"
#include "FifoWatchdog.h"
#include "OutputTestSupport.h"
#include "Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

// Field name and text in a failure's output.
inline void PrintTo(const QMap<QString, QString>& fields, std::ostream* os) {
  // Each field goes on its own line with values cut to 80 characters, so the 20 KiB values in the
  // hostile case do not flood the failure output.
  for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    *os << "\n  " << it.key().toStdString() << " = \"" << it.value().left(80).toStdString() << '"';
}

namespace {

using Fields = QMap<QString, QString>;

// The declaration document as the form page's `genera` builds it: element
// text with &, < and > written as references, the name in a CDATA section
// that is split wherever the name holds "]]>", "0" for an empty box.
QString PageDocument(const QString& nit, const QString& name, const QStringList& boxes) {
  // & is replaced first, so the ampersands added by the later replacements are not escaped again:
  // "<" becomes "&lt;", not "&amp;lt;".
  const auto text = [](QString v) {
    return v.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
  };
  QString cdata = name;
  // A CDATA section cannot hold "]]>", so each one is split across two sections: "a]]>b" becomes
  // "a]]]]><![CDATA[>b", which a reader joins back into "a]]>b".
  cdata.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
  QString xml = QStringLiteral(
                    " <FORMULARIO NUMERO=\"09050307\">  <SOURCE>ZEVIDOVU</SOURCE>  "
                    "<REALSOURCE>DERORORIVAV</REALSOURCE>  <VERSION>2.0</VERSION>  "
                    "<CODIGO_FORMULARIO>8</CODIGO_FORMULARIO>  <NUMERO_VERSION>1</NUMERO_VERSION>  "
                    "<ID_CAMBIO>1.0</ID_CAMBIO>  <NIT>") +
                text(nit) +
                QStringLiteral("</NIT>  <PERIODO_DESDE>20020706</PERIODO_DESDE>  "
                               "<PERIODO_HASTA>20020706</PERIODO_HASTA>  <ANEXOS>0</ANEXOS>  "
                               "<NOMBRE><![CDATA[") +
                cdata +
                QStringLiteral("]]></NOMBRE>  <DIRECCION></DIRECCION>  <CONTADOR>0</CONTADOR>  "
                               "<CASILLAS> ");
  // Box i is written with ID i + 4, so nine boxes get IDs 4 to 12 and come back as c4 to c12. An
  // empty box is written as "0".
  for (int i = 0; i < boxes.size(); ++i) {
    xml += QStringLiteral(" <CASILLA ID=\"%1\">").arg(i + 4) +
           (boxes[i].isEmpty() ? QStringLiteral("0") : text(boxes[i])) +
           QStringLiteral("</CASILLA> ");
  }
  // FECPRE and LUGPRE close every document; the expected maps hold no field for them.
  return xml + QStringLiteral(
                   "<CASILLA ID=\"FECPRE\">06/07/2002</CASILLA><CASILLA ID=\"LUGPRE\">----------"
                   "</CASILLA> </CASILLAS>  <MONTO>0</MONTO>  </FORMULARIO> ");
}

// EXPECT is used because ASSERT cannot be used in a function that returns a value; on failure the
// test goes on with whatever sealed holds.
QByteArray Sealed(const QByteArray& document) {
  std::string sealed;
  EXPECT_EQ(SealDeclaration(std::string_view(document.constData(), document.size()), sealed), 0);
  return QByteArray::fromStdString(sealed);
}

// Each test gets its own QTemporaryDir, removed with the fixture, so file names can repeat across
// tests.
class ReopenTest : public ::testing::Test {
protected:
  // Stops the test before anything is written into a folder that could not be made.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // The path is returned even when writing failed; the EXPECT records the failure.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteAll(path, bytes));
    return path;
  }

  QTemporaryDir dir;
};

TEST_F(ReopenTest, GivesTheFieldsAsThePageKeptThem) {
  // Twice in one document, still within what the program seals.
  const QString big(20 * 1024, QLatin1Char('x'));
  // Holds quotes, markup, entities and every CDATA terminator shape, each of which must come back
  // unchanged as text.
  const QString hostile = QStringLiteral(
      "Ñandú \"Peña\" 'y' </script><script>alert(1)</script><img src=x onerror=alert(2)> "
      "& &amp; ]]> x]]]]>>]]> <![CDATA[");
  // The expected maps show the rules the reader keeps. A box written as "0" reads back empty,
  // while "108" and " 0140" stay as typed. Boxes c5, c7 and c9 also get zero-padded day, month and
  // year parts, so "6/7/2002" gives 06, 07 and 2002, and "1/2/" gives 01, 02 and an empty year.
  // "a/b/c/d" or a blank gives three empty parts.
  const struct {
    const char* name;
    QString nit, name_;
    QStringList boxes;
    Fields expected;
  } cases[] = {
      {"one accountant, dates as loaded",
       QStringLiteral("140"),
       QStringLiteral("José Pérez Núñez, S.A."),
       {"19", "6/7/2002", "", "6/7/2002", "", "6/7/2002", "27", "", ""},
       {{"c2", "140"}, {"c3", QStringLiteral("José Pérez Núñez, S.A.")},
        {"c4", "19"}, {"c5", "6/7/2002"}, {"dia5", "06"}, {"mes5", "07"}, {"anio5", "2002"},
        {"c6", ""}, {"c7", "6/7/2002"}, {"dia7", "06"}, {"mes7", "07"}, {"anio7", "2002"},
        {"c8", ""}, {"c9", "6/7/2002"}, {"dia9", "06"}, {"mes9", "07"}, {"anio9", "2002"},
        {"c10", "27"}, {"c11", ""}, {"c12", ""}}},
      {"typed dates, a failed date, blanks and zeros kept",
       QStringLiteral("19"),
       QString(),
       {"", "25/12/2003", "6K", "05/01/2004", "", "", "", "108", " 0140"},
       {{"c2", "19"}, {"c3", ""},
        {"c4", ""}, {"c5", "25/12/2003"}, {"dia5", "25"}, {"mes5", "12"}, {"anio5", "2003"},
        {"c6", "6K"}, {"c7", "05/01/2004"}, {"dia7", "05"}, {"mes7", "01"}, {"anio7", "2004"},
        {"c8", ""}, {"c9", ""}, {"dia9", ""}, {"mes9", ""}, {"anio9", ""},
        {"c10", ""}, {"c11", "108"}, {"c12", " 0140"}}},
      {"hostile values come back as text, whole",
       QStringLiteral("1<9&\"'"),
       hostile + big,
       {"<x>&y", "</script>", "<img src=x onerror=alert(3)>", "a/b/c/d", big, "1/2/", "&amp;",
        "</CASILLA>", "]]>"},
       {{"c2", "1<9&\"'"}, {"c3", hostile + big},
        {"c4", "<x>&y"}, {"c5", "</script>"}, {"dia5", ""}, {"mes5", ""}, {"anio5", ""},
        {"c6", "<img src=x onerror=alert(3)>"},
        {"c7", "a/b/c/d"}, {"dia7", ""}, {"mes7", ""}, {"anio7", ""},
        {"c8", big}, {"c9", "1/2/"}, {"dia9", "01"}, {"mes9", "02"}, {"anio9", ""},
        {"c10", "&amp;"}, {"c11", "</CASILLA>"}, {"c12", "]]>"}}},
  };
  // Every case writes to the same file name, so each read sees only that case's bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The document is converted to Windows-1252 before sealing, because sealing works on bytes.
    const QByteArray document = ToWindows1252(PageDocument(c.nit, c.name_, c.boxes));
    const QString path = Write(QStringLiteral("ZEQ-1400057020709050307"), Sealed(document));
    CReopenedDeclaration read;
    QString error;
    // ASSERT ends the loop at the first case that cannot be read and prints the reader's message.
    ASSERT_TRUE(ReadDeclarationFile(path, read, error)) << error.toStdString();
    EXPECT_EQ(read.path, path);
    EXPECT_EQ(read.fields, c.expected);
  }
}

// The largest declaration the program writes opens; one sealed text longer
// than any it writes is refused unread.
TEST_F(ReopenTest, ReadsDeclarationsUpToTheLargestTheProgramWrites) {
  const QString shell = PageDocument(QStringLiteral("140"), QString(), QStringList(9, QString()));
  // The name pads the empty-name shell up to exactly 55895 encoded bytes; each 'n' is one byte in
  // Windows-1252.
  QString name(55895 - ToWindows1252(shell).size(), QLatin1Char('n'));
  const QByteArray largest = ToWindows1252(PageDocument(QStringLiteral("140"), name,
                                                        QStringList(9, QString())));
  ASSERT_EQ(largest.size(), 55895);
  const QByteArray sealed = Sealed(largest);
  // This pins the sealed size of the largest document, which must still open.
  ASSERT_EQ(sealed.size(), 74996);
  CReopenedDeclaration read;
  QString error;
  ASSERT_TRUE(ReadDeclarationFile(Write(QStringLiteral("ZEQ-1"), sealed), read, error))
      << error.toStdString();
  EXPECT_EQ(read.fields.value(QStringLiteral("c3")), name);

  std::string longer;
  // The document's first character, a space, is dropped and 55896 spaces are put in front: 55894 +
  // 55896 = 111790 bytes. Sealed, that exceeds kSealedTextLimit, as asserted next.
  ASSERT_EQ(SealDeclaration(std::string(55896, ' ') + largest.toStdString().substr(1), longer), 0);
  ASSERT_GT(longer.size(), kSealedTextLimit);
  EXPECT_FALSE(ReadDeclarationFile(Write(QStringLiteral("ZEQ-2"), QByteArray::fromStdString(longer)),
                                   read, error));
  // A text over the limit is refused as foreign, not as damaged, so only that phrase is checked.
  EXPECT_TRUE(error.contains(QStringLiteral("no contiene una declaración ZEQ-57"))) << error.toStdString();
}

TEST_F(ReopenTest, AViewableCopyOpensTheSealedFileBesideIt) {
  const QByteArray document =
      ToWindows1252(PageDocument(QStringLiteral("140"), QStringLiteral("Ana"),
                                 {"19", "6/7/2002", "", "", "", "", "", "", ""}));
  // The sealed file's name is the copy's name without ".htm"; the reader must follow it and report
  // that file as the path.
  const QString sealed = Write(QStringLiteral("ZEQ-14000570207"), Sealed(document));
  // The copy's content is not what gets read, so any HTML will do.
  const QString copy = Write(QStringLiteral("ZEQ-14000570207.htm"), "<html>copia</html>\n");
  CReopenedDeclaration read;
  QString error;
  ASSERT_TRUE(ReadDeclarationFile(copy, read, error)) << error.toStdString();
  EXPECT_EQ(read.path, sealed);
  EXPECT_EQ(read.fields.value(QStringLiteral("c3")), QStringLiteral("Ana"));
}

// What the taxpayer is told about each file that holds no usable declaration.
TEST_F(ReopenTest, RefusesEveryFileThatHoldsNoIntactDeclaration) {
  const QByteArray document =
      ToWindows1252(PageDocument(QStringLiteral("140"), QStringLiteral("Peña"),
                                 {"19", "6/7/2002", "", "6/7/2002", "", "6/7/2002", "27", "", ""}));
  const QByteArray good = Sealed(document);
  // The size guard makes sure index 500 exists; it lies past the first line of 360 characters.
  ASSERT_GT(good.size(), 800);
  // Returns a copy of good with one byte replaced, first checking that the byte really changes.
  const auto changed = [&good](int at, char to) {
    QByteArray bytes = good;
    EXPECT_NE(bytes[at], to);
    bytes[at] = to;
    return bytes;
  };
  QByteArray lf = good;
  // Turning every CR LF into LF must produce the line-end message, not the generic damage message.
  lf.replace("\r\n", "\n");

  const QString missing = QStringLiteral("Error:\nNo se encontró el archivo \"%1\".\n"
                                         "Compruebe que la ruta y el nombre del archivo son "
                                         "correctos.");
  // The message ends at "(Detalle: " because the detail that follows varies; check compares only
  // this prefix.
  const QString damaged = QStringLiteral(
      "Error:\nEl archivo de la declaración \"%1\" está dañado: fue cambiado o cortado después "
      "de generarse, por lo que tampoco puede presentarse.\nGenere la declaración de nuevo.\n"
      "(Detalle: ");
  const QString foreign = QStringLiteral(
      "Error:\nEl archivo \"%1\" no contiene una declaración ZEQ-57.\n"
      "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\".");
  const QString empty = QStringLiteral(
      "Error:\nEl archivo \"%1\" está vacío: no contiene ninguna declaración.\n"
      "Si es un archivo que Ud. generó, se dañó después de generarse; genere la declaración de "
      "nuevo.");
  const QString lineEnds = QStringLiteral(
      "Error:\nEl archivo de la declaración \"%1\" está dañado: sus saltos de línea fueron "
      "cambiados después de generarse, por ejemplo al copiarlo como texto, por lo que tampoco "
      "puede presentarse.\nCópielo de nuevo sin convertirlo o genere la declaración de nuevo.");
  const QString folder = QStringLiteral(
      "Error:\n\"%1\" es una carpeta, no un archivo de declaración.\n"
      "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\".");
  const QString notPlain = QStringLiteral(
      "Error:\n\"%1\" no es un archivo normal (es una tubería, un dispositivo u otro archivo "
      "especial), por lo que no puede abrirse como declaración.\n"
      "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\".");

  // Documents sealed intact that are not the form page's declaration.
  const QByteArray notDeclarations[] = {
      "hola mundo",
      "<OTRO><NIT>140</NIT><CASILLAS/></OTRO>",
      QByteArray(document).replace("<CODIGO_FORMULARIO>8<", "<CODIGO_FORMULARIO>9<"),
      QByteArray(document).replace("<NIT>140</NIT>", ""),
      QByteArray(document).replace("<NIT>140</NIT>", "<NIT>140</NIT><NIT>141</NIT>"),
      QByteArray(document).replace("<NIT>140</NIT>", "<NIT><b>140</b></NIT>"),
      QByteArray(document).replace("<CASILLA ID=\"4\">19<", "<CASILLA ID=\"4\">19&nbsp;<"),
      QByteArray(document).replace(" </FORMULARIO> ", ""),
      QByteArray(document) + "<FORMULARIO/>",
      "<!DOCTYPE FORMULARIO [<!ENTITY x \"140\">]>" + QByteArray(document),
      // Readers check attributes against each other: thousands on one
      // element would take time that grows with their square.
      QByteArray(document).replace("<NIT>", "<NIT a0=\"\" a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" "
                                            "a6=\"\" a7=\"\" a8=\"\">"),
  };
  // The same first line: 360 characters.
  const int cutAtLineEnd = good.indexOf("\r\n") + 2;

  // A null QByteArray marks the missing case. QByteArray("") is empty but not null, so that case
  // writes a zero-byte file.
  const struct {
    const char* name;
    QByteArray bytes;  // the file's content; the file is missing when null
    QString message;   // with %1 for the file shown
  } cases[] = {
      {"missing", QByteArray(), missing},
      {"empty", QByteArray(""), empty},
      {"one character changed to another of the text", changed(500, good[500] == 'A' ? 'B' : 'A'),
       damaged},
      {"one character changed to a foreign one", changed(500, '#'), damaged},
      {"cut short", good.left(good.size() / 2), damaged},
      {"cut at a line end", good.left(cutAtLineEnd), damaged},
      {"LF line ends", lf, lineEnds},
      {"a text never sealed", "Declaraci\xf3n de prueba\r\nNIT 140\r\n", foreign},
      {"larger than any declaration", QByteArray(kSealedTextLimit + 1, 'A'), foreign},
  };
  // read.path is preset to "antes", so the check proves a refused file leaves the output
  // untouched. The expected text uses the path with native separators.
  const auto check = [this](const QString& chosen, const QString& expected) {
    CReopenedDeclaration read;
    read.path = QStringLiteral("antes");
    QString error;
    EXPECT_FALSE(ReadDeclarationFile(chosen, read, error));
    EXPECT_TRUE(error.startsWith(expected.arg(QDir::toNativeSeparators(chosen))))
        << error.toStdString();
    EXPECT_EQ(read.path, QStringLiteral("antes"));
    EXPECT_TRUE(read.fields.isEmpty());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("ZEQ-caso"));
    // The file is removed first because every case reuses the same name, so the missing case
    // really has no file.
    QFile::remove(path);
    if (!c.bytes.isNull()) Write(QStringLiteral("ZEQ-caso"), c.bytes);
    check(path, c.message);
  }
  for (const QByteArray& notDeclaration : notDeclarations) {
    SCOPED_TRACE(notDeclaration.toStdString());
    // Each of these is sealed intact, so it passes the seal check, and only its content can make
    // the reader call it foreign.
    check(Write(QStringLiteral("ZEQ-ajeno"), Sealed(notDeclaration)), foreign);
  }

  const QString sub = dir.filePath(QStringLiteral("ZEQ-carpeta"));
  ASSERT_TRUE(QDir().mkdir(sub));
  check(sub, folder);
  // A pipe is no file; opening it would wait for a writer for ever. The
  // message names that cause, not a permission the taxpayer cannot fix.
  const QString pipe = dir.filePath(QStringLiteral("ZEQ-tubo"));
  // mkfifo creates the FIFO; check returning at all shows the read did not wait for a writer.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  check(pipe, notPlain);
  // /dev/null is a character device, which must get the same message as the pipe.
  check(QStringLiteral("/dev/null"), notPlain);

  // A copy whose sealed file is not beside it says which file is missing.
  const QString copy = Write(QStringLiteral("ZEQ-sola.htm"), "<html></html>\n");
  CReopenedDeclaration read;
  QString error;
  // The sealed file's expected name is the copy's name without ".htm", shown next to the copy the
  // user chose.
  EXPECT_FALSE(ReadDeclarationFile(copy, read, error));
  EXPECT_EQ(error, QStringLiteral("Error:\nNo se encontró el archivo de la declaración \"%1\", "
                                  "que debe estar junto a la copia \"%2\" que Ud. eligió. Sin "
                                  "ese archivo la declaración no puede abrirse; genérela de "
                                  "nuevo.")
                       .arg(dir.filePath(QStringLiteral("ZEQ-sola")), copy));
}

// A declaration swapped for a FIFO and back, over and over while it is
// opened: every open returns, with the declaration or a refusal, and none
// waits on the FIFO. A read that did wait would be freed by a watchdog that
// opens the FIFO for writing once the race is over, and the test fails.
TEST_F(ReopenTest, ADeclarationSwappedForAFifoNeverHoldsTheReadUp) {
  const QByteArray document =
      ToWindows1252(PageDocument(QStringLiteral("140"), QStringLiteral("Ana"),
                                 QStringList(9, QString())));
  // target alternates between naming the FIFO and naming the plain sealed file.
  const std::string target = QFile::encodeName(dir.filePath(QStringLiteral("ZEQ-1"))).toStdString();
  const std::string plain = QFile::encodeName(Write(QStringLiteral("plano"), Sealed(document))).toStdString();
  const std::string fifo = QFile::encodeName(dir.filePath(QStringLiteral("tubo"))).toStdString();
  // A second name of the FIFO that the swapping leaves alone.
  const std::string fifoHandle = fifo + "-asa";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The hard link is a second name for the same FIFO, so the watchdog can open it whatever target
  // names at that moment.
  ASSERT_EQ(::link(fifo.c_str(), fifoHandle.c_str()), 0);

  std::atomic<bool> racing{true};
  // Each turn links the next file to a staged name, then renames it over target. rename replaces
  // target in one step, so target always exists as one kind of file or the other.
  std::thread swapper([&] {
    const std::string staged = target + ".nuevo";
    for (bool toFifo = true; racing; toFifo = !toFifo) {
      ::link((toFifo ? fifo : plain).c_str(), staged.c_str());
      ::rename(staged.c_str(), target.c_str());
    }
  });
  // The watchdog opens the FIFO through its second name, which frees any read left waiting on it.
  FifoWatchdog watchdog(fifoHandle, 15);

  int opened = 0, refused = 0;
  // Reads repeat for three seconds while the swapper runs.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    CReopenedDeclaration read;
    QString error;
    if (ReadDeclarationFile(QString::fromStdString(target), read, error)) ++opened;
    else ++refused;
  }
  // Stop returning true means a read had to be freed, so a waiting read fails the test. It is
  // called while swapping still goes on.
  EXPECT_FALSE(watchdog.Stop()) << "a read waited on the FIFO";
  racing = false;
  swapper.join();
  // Both outcomes must occur, which shows the swaps really reached the reads.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(ReopenTest, AFileWithoutReadPermissionIsToldSo) {
  // Root ignores file permissions, so the refusal could not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file whatever its permissions";
  const QString path = Write(QStringLiteral("ZEQ-cerrado"), "AAAA\r\n");
  // Mode 0 removes every permission, so opening the file for reading fails for a non-root user.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
  CReopenedDeclaration read;
  QString error;
  EXPECT_FALSE(ReadDeclarationFile(path, read, error));
  EXPECT_EQ(error, QStringLiteral("Error:\nNo pudo leerse el archivo \"%1\".\n"
                                  "Compruebe que tiene permiso para leerlo.")
                       .arg(path));
}

}  // namespace
