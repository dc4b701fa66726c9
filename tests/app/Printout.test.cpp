// The printed form: what Print writes on A4 and Letter, read back from the
// PDF file, and the print preview that shows the same pages.
#include "MainFrame.h"
#include "ModalScript.h"
#include "ProgramTest.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <sys/stat.h>

#include <memory>

namespace {
using C = CMainFrame::Command;

// What a tool prints; `ok` tells whether it ran and ended well.
QString Run(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
  QProcess process;
  process.start(program, arguments);
  // The tool counts as having run well only if it finished within 30 s, did not crash and exited
  // with code 0. Otherwise its output is dropped and an empty string comes back, so a later check
  // on the text fails instead of matching partial output.
  const bool ended = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
  if (ok) *ok = ended;
  return ended ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}
}  // namespace

class PrintoutTest : public ProgramTest {
  Q_OBJECT

private:
  // Folder for the PDF and PNG files the tests write. initTestCase checks that it is valid before
  // any test function runs.
  QTemporaryDir m_out;

  // Prints the page through the program's print path to a PDF file.
  QString PrintPdf(const QString& name, QPageSize::PageSizeId paper) {
    const QString pdf = m_out.filePath(name);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setPageSize(QPageSize(paper));
    // The spy is attached before PrintTo, so a printDone sent while PrintTo is still running is
    // recorded too.
    QSignalSpy done(View(), &CZadevadizi57View::printDone);
    // Ownership of the printer passes to the view. If the view refuses the job, an empty name
    // comes back at once.
    if (!View()->PrintTo(std::move(printer))) return QString();
    if (!QTest::qWaitFor([&] { return !done.isEmpty(); }, 30000)) return QString();
    // The first argument of the first printDone tells whether printing succeeded. The path comes
    // back only then, so callers need only test for an empty string.
    return done.first().first().toBool() ? pdf : QString();
  }

private slots:
  void initTestCase() {
    QVERIFY(m_out.isValid());
    QVERIFY(StartProgram());
    // Values typed in (set directly: the page's checks play no part here).
    Js(QStringLiteral(
        "var C = document.C;"
        "C.c3.value = 'Contribuyente de Prueba';"
        "C.c4.value = '98765434'; C.dia5.value = '11'; C.mes5.value = '06'; C.anio5.value = '2024';"
        "C.c6.value = '12345679'; C.dia7.value = '22'; C.mes7.value = '07'; C.anio7.value = '2025';"
        "C.c8.value = '55555556'; C.dia9.value = '30'; C.mes9.value = '09'; C.anio9.value = '2026';"
        "C.c10.value = '11111119'; 1"));
  }

  void printFitsEachPaperOnOnePageWithDatesOnTheirRows_data() {
    QTest::addColumn<int>("paper");
    // Page sizes travel as int because QFETCH reads the column back as int, and the test casts it
    // to PageSizeId.
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("Letter") << int(QPageSize::Letter);
  }

  void printFitsEachPaperOnOnePageWithDatesOnTheirRows() {
    QFETCH(int, paper);
    // The data tag goes into the name, giving formulario-A4.pdf and formulario-Letter.pdf, so one
    // row never overwrites the other's file.
    const QString pdf = PrintPdf(QStringLiteral("formulario-%1.pdf").arg(QLatin1String(QTest::currentDataTag())),
                                 QPageSize::PageSizeId(paper));
    QVERIFY(!pdf.isEmpty());
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    // The newline in the pattern keeps a count such as "Pages: 10" from passing as one page.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));

    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // In these patterns '.' does not match a newline, so each number must sit on the same line of
    // the -layout text as its date. For example, "98765434 … 11 / 06 / 2024" must share one line.
    for (const char* row : {"98765434.*11\\s*/\\s*06\\s*/\\s*2024", "12345679.*22\\s*/\\s*07\\s*/\\s*2025",
                            "55555556.*30\\s*/\\s*09\\s*/\\s*2026"})
      QVERIFY2(text.contains(QRegularExpression(QLatin1String(row))), qPrintable(row + QStringLiteral("\n") + text));
    for (const char* value : {"Contribuyente de Prueba", "11111119", "AUTORIZACIONES A CONTADORES", "Generar"})
      QVERIFY2(text.contains(QLatin1String(value)), value);
  }

  void focusedFieldPrintsWithoutFocusRingOrCursor() {
    // The name field has no check of its own when it is left, so the focus
    // can come and go without the page saying anything.
    Frame()->activateWindow();
    View()->setFocus(Qt::OtherFocusReason);
    // Focus reaches the page asynchronously, so the test polls until the document has focus and c3
    // is the active element.
    QVERIFY(QTest::qWaitFor(
        [&] {
          return Js(QStringLiteral("document.C.c3.focus(); document.hasFocus() && "
                                   "document.activeElement === document.C.c3"))
              .toBool();
        },
        5000));
    const QString focused = PrintPdf(QStringLiteral("con-foco.pdf"), QPageSize::A4);
    // The first printout is made with c3 focused and the second after blur, so the two differ only
    // in focus.
    QVERIFY(Js(QStringLiteral("document.C.c3.blur(); document.activeElement !== document.C.c3")).toBool());
    const QString plain = PrintPdf(QStringLiteral("sin-foco.pdf"), QPageSize::A4);
    QVERIFY(!focused.isEmpty() && !plain.isEmpty());

    // Both printouts look the same, pixel for pixel (the cursor's blink
    // would otherwise make them differ now and then).
    for (const QString& pdf : {focused, plain}) {
      bool ok = false;
      Run(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
           QStringLiteral("-singlefile"), pdf, pdf},
          &ok);
      QVERIFY(ok);
    }
    const QImage withFocus(focused + QStringLiteral(".png")), without(plain + QStringLiteral(".png"));
    QVERIFY(!withFocus.isNull());
    // QImage equality compares format, size and every pixel.
    QVERIFY(withFocus == without);
  }

  void previewShowsThePageAndPrintsFromIt() {
    const QString pdf = m_out.filePath(QStringLiteral("desde-la-vista.pdf"));
    ModalScript script;
    int pages = 0;
    QString title;
    script.Then([&](QWidget* dialog) {
      title = dialog->windowTitle();
      auto* preview = dialog->findChild<QPrintPreviewWidget*>();
      QVERIFY(preview);
      // The preview renders its pages asynchronously, so the step waits up to 20 s for a nonzero
      // page count.
      QVERIFY(QTest::qWaitFor([&] { return preview->pageCount() > 0; }, 20000));
      pages = preview->pageCount();
      // Its Print: with no printer installed, it asks for a PDF file.
      QAction* print = nullptr;
      // The action is matched by object name or by its text with mnemonic ampersands removed, so
      // "&Imprimir" counts as "Imprimir". If several match, the last one wins.
      for (QAction* action : dialog->findChildren<QAction*>())
        if (action->objectName() == QStringLiteral("printAction") ||
            action->text().remove(QLatin1Char('&')) == QStringLiteral("Imprimir"))
          print = action;
      QVERIFY(print);
      // Triggering opens another modal window. Queuing the trigger lets this step return first
      // instead of blocking inside it.
      QTimer::singleShot(0, print, &QAction::trigger);
    });
    script.Then([&](QWidget* dialog) {
      // The file dialog for the PDF, or the print dialog where printers exist.
      if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        files->selectFile(pdf);
        // Accept is queued for the same reason: the step returns before the dialog closes.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
      } else {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        // Both widgets are looked up by object name. A failure here leaves only this step, and the
        // checks after the wait then fail.
        QVERIFY(printers && file);
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(pdf);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    Frame()->Action(C::FilePrintPreview)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 60000));
    // Title and page count are captured inside the steps and checked here, because a QVERIFY
    // inside a step leaves only that lambda.
    QCOMPARE(title, QStringLiteral("Vista preliminar"));
    QCOMPARE(pages, 1);
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
  }

  // A printed file is made with the user's umask, as every other file.
  void printedFileFollowsTheUmask_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // Assuming files are created as 0666, 0666 & ~022 gives 0644 and 0666 & ~027 gives 0640.
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("027") << 027 << 0640;
  }
  void printedFileFollowsTheUmask() {
    QFETCH(int, mask);
    QFETCH(int, mode);
    // The mask is restored right after printing and before any check, so a failed check never
    // leaves it set for later tests.
    const mode_t before = ::umask(mode_t(mask));
    const QString pdf =
        PrintPdf(QStringLiteral("umask-%1.pdf").arg(QLatin1String(QTest::currentDataTag())),
                 QPageSize::A4);
    ::umask(before);
    QVERIFY(!pdf.isEmpty());
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &info), 0);
    // Masking with 07777 keeps the permission bits and drops the file-type bits.
    QCOMPARE(int(info.st_mode & 07777), mode);
  }

  // A printed file that cannot be written is said so, and the printing ends
  // as failed.
  void printedFileThatCannotBeWrittenIsSaid() {
    // The subfolder does not exist inside m_out, so writing the file must fail.
    const QString pdf = m_out.filePath(QStringLiteral("no-existe/formulario.pdf"));
    ModalScript script;
    QString said;
    script.Then([&](QWidget* box) {
      // If the window is not a QMessageBox, said stays empty and the startsWith check below fails.
      said = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text() : QString();
      QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    });
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    QSignalSpy done(View(), &CZadevadizi57View::printDone);
    // PrintTo accepts the job. The failure shows up later as a false printDone.
    QVERIFY(View()->PrintTo(std::move(printer)));
    // The test waits for both the signal and the answered box, since either can come first.
    QVERIFY(QTest::qWaitFor([&] { return !done.isEmpty() && script.Done(); }, 30000));
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY2(said.startsWith(QStringLiteral("Error:\nNo pudo guardarse la impresión en el archivo \"") +
                             pdf + QStringLiteral("\".")),
             qPrintable(said));
    QVERIFY(!QFileInfo::exists(pdf));
  }

  // The program is destroyed after the last test function, while the QApplication made in
  // RunProgramTest still exists.
  void cleanupTestCase() { m_app.reset(); }
};

int main(int argc, char** argv) {
  // RunProgramTest points HOME at a temporary folder before the application is built.
  return RunProgramTest<PrintoutTest>(argc, argv);
}

#include "Printout.test.moc"
