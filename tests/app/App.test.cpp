// The whole program on the offscreen platform: the real frame, view, page
// and Qt WebEngine, with the program's dialogs answered as a user would.
#include "MainFrame.h"
#include "ModalScript.h"
#include "ProgramTest.h"
#include "ResScheme.h"
#include "Sealing.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

#include "DeclarationOutput.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWebEnginePage>

#include <memory>

namespace {
using C = CMainFrame::Command;

// Valid NITs: body and check digit as the page computes it.
const QString kTaxpayerTyped = QStringLiteral("1234567-9");
// The same NIT as it stands once the page has taken out the dash. The check digit follows Nit
// below: body 1234567 with weights 8 down to 2 sums to 112, 112 % 11 is 2, and 11 - 2 gives 9.
const QString kTaxpayer = QStringLiteral("12345679");
// Checked the same way: 9876543 with weights 8 to 2 sums to 238, 238 % 11 is 7, and 11 - 7 gives
// the final 4.
const QString kAccountant = QStringLiteral("98765434");
const QString kName = QStringLiteral("José Núñez");

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// the same to callers.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the files below `folder` as relative paths joined with '/', sorted by name at each level.
// Hidden entries are included and "." and ".." are left out. Folders are walked but never listed
// themselves, so an empty folder adds nothing.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDir dir(folder);
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    if (info.isDir()) {
      for (const QString& inner : FilesUnder(info.filePath()))
        files << info.fileName() + QLatin1Char('/') + inner;
    } else {
      files << info.fileName();
    }
  }
  return files;
}

// A NIT with the check digit the page computes for `body`.
QString Nit(const QString& body) {
  // Weights run from the body length plus one down to 2. For "1000" that is 5, 4, 3, 2: the sum is
  // 5, v is 6, and the result is "10006".
  const int length = body.size() + 1;
  int sum = 0;
  for (int k = 0; k < body.size(); ++k) sum += body[k].digitValue() * (length - k);
  // A remainder of 1 gives v = 10, written as "K". A remainder of 0 gives v = 11, written as "0".
  // Every other remainder gives a single digit.
  const int v = 11 - sum % 11;
  return body + (v == 10 ? QStringLiteral("K") : v == 11 ? QStringLiteral("0") : QString::number(v));
}

// The declaration document a sealed file holds, read back with the sealing's reader.
QByteArray Unseal(const QString& path) {
  // Returns an empty array when the file is unreadable or the reader refuses it, which is why
  // callers check isEmpty before comparing documents.
  SealReadResult read;
  std::string error;
  if (!ReadSealedText(ReadAll(path).toStdString(), read, error)) return QByteArray();
  return QByteArray::fromStdString(read.document);
}

// What the open dialog showed before it was answered.
struct CShownDialog {
  // The window title of the open dialog.
  QString title;
  // The absolute path of the folder the dialog started in.
  QString folder;
  // The name filters the dialog offered, in their order.
  QStringList filters;
};

// Answers a file dialog by typing `file` into its name and pressing Enter.
ModalScript::Step AnswerOpen(const QString& file, CShownDialog* shown) {
  // `shown` may be null when the dialog's appearance is not checked. The name edit is found by
  // Qt's own object name in the non-native file dialog.
  return [file, shown](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    QVERIFY(dialog);
    if (shown) *shown = {dialog->windowTitle(), dialog->directory().absolutePath(),
                         dialog->nameFilters()};
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(file);
    QTest::keyClick(name, Qt::Key_Return);
  };
}

// Answers the destination folder dialog with `folder`, or cancels it.
ModalScript::Step AnswerFolder(const QString& folder) {
  // A null QString cancels the dialog. An empty but non-null string would instead be typed and
  // confirmed.
  return [folder](QWidget* dialog) {
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
    QVERIFY(path && ok && cancel);
    if (folder.isNull()) {
      cancel->click();
    } else {
      path->setText(folder);
      ok->click();
    }
  };
}

// Acknowledges a message box, keeping its caption and text.
ModalScript::Step Acknowledge(QString* caption, QString* text) {
  // Either pointer may be null to drop that value. Boxes without an Ok button are closed with
  // accept, so every box is answered.
  return [caption, text](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    QVERIFY(box);
    if (caption) *caption = box->windowTitle();
    if (text) *text = box->text();
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
  };
}
}  // namespace

// Its slots run in declaration order and share one running program. Later tests rely on the files
// and the page state that earlier ones leave behind, such as the last generated declaration in
// Output().
class AppTest : public ProgramTest {
  Q_OBJECT

private:
  // Receives every generated, printed and hand-made file, and is removed with the test object.
  QTemporaryDir m_out;

  // The leading :: reaches the free function, which this member of the same name would otherwise
  // hide.
  bool WaitForFreshPage() { return ::WaitForFreshPage(View()->page()); }

  void TypeInto(const QString& field, const QString& text) {
    // The page must have the keyboard for its field to be left again.
    Frame()->activateWindow();
    // Focus goes to the view, the widget whose focus proxy receives the key events sent below.
    View()->setFocus(Qt::OtherFocusReason);
    // A refused navigation can leave the engine believing the page lost the
    // focus while Qt's focus never moved: tell it again.
    if (!Js(QStringLiteral("document.hasFocus()")).toBool()) {
      View()->clearFocus();
      View()->setFocus(Qt::OtherFocusReason);
    }
    // Focus and select run on each poll until the page reports that the named field holds the
    // focus. The selection means the typed text replaces any earlier value instead of being added
    // to it.
    QVERIFY(QTest::qWaitFor(
        [&] {
          return Js(QStringLiteral("document.C.%1.focus(); document.C.%1.select(); "
                                   "document.hasFocus() && document.activeElement.name")
                        .arg(field))
                     .toString() == field;
        },
        5000));
    // Each character goes as its own click to the view's focus proxy, the surface that receives
    // the engine's keyboard input.
    for (const QChar ch : text) {
      // keyClicks takes ASCII only; other letters go as key events with their text.
      if (ch.unicode() < 128)
        QTest::keyClick(View()->focusProxy(), ch.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, View()->focusProxy(),
                            Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
    }
    // Leaving the field runs its test; the page is asked once the keys are through.
    QVERIFY(QTest::qWaitFor(
        [&] { return Js(QStringLiteral("document.C.%1.value").arg(field)).toString() == text; },
        5000));
    // The value is compared before the blur, so it is still the raw text. Rules run on leaving,
    // such as turning "1234567-9" into "12345679", and may change it afterwards.
    Js(QStringLiteral("document.C.%1.blur()").arg(field));
  }

  // A key as the user presses it in the main window: shortcuts first, then the page.
  void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The window must be active before the key goes to its native window, or the frame's shortcuts
    // would not see it.
    Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame()->windowHandle(), key, modifiers);
  }

  // The form's c1 field holds the page's serial, which changes only when a new page is loaded.
  QString Serial() { return Js(QStringLiteral("document.C.c1.value")).toString(); }

  // Every field a declaration carries, as the page holds it now.
  QStringList FormValues() {
    // The fixed order lets a list taken before generating be compared as a whole with one taken
    // after reopening.
    return Js(QStringLiteral(
                  "['c2', 'c3', 'c4', 'dia5', 'mes5', 'anio5', 'c5', 'c6', 'dia7', 'mes7', "
                  "'anio7', 'c7', 'c8', 'dia9', 'mes9', 'anio9', 'c9', 'c10', 'c11', 'c12']"
                  ".map(function (n) { return document.C[n].value; })"))
        .toStringList();
  }

  // Marks the loaded page; a reload loses the mark.
  void MarkPage() { Js(QStringLiteral("window.zeqMarca = 7; document.C.c3.value = 'Sin cambios'")); }
  // True only while the same loaded page is shown: a reload clears both the window variable and
  // the field.
  bool PageStillMarked() {
    // Both halves must hold, so a page that kept the script variable but lost its field value
    // still counts as changed.
    return Js(QStringLiteral("window.zeqMarca === 7 && document.C.c3.value === 'Sin cambios'"))
        .toBool();
  }

  // Presses "Generar" with the scripted answers, until they are all used.
  void Generate(ModalScript& script) {
    // Clicks the page's own "Generar" button by script, so the page's checks run just as they do
    // for a mouse click.
    Js(QStringLiteral("document.C.validar.click()"));
    // Fails if any scripted answer is left unused after 20 seconds, for example when an expected
    // dialog never opened.
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 20000));
  }

private slots:
  void initTestCase() {
    // Checked before the program starts, since every later test writes into this folder.
    QVERIFY(m_out.isValid());
    // The program stays up for all the slots until cleanupTestCase releases it.
    QVERIFY(StartProgram());
  }

  void startsMaximizedWithMenusToolbarAndThePage() {
    QVERIFY(Frame()->isVisible());
    QVERIFY(Frame()->windowState() & Qt::WindowMaximized);
    // Only the program name after the dash, with no document part, since nothing has been opened
    // yet.
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Velnor Zudir - Zadevadizi57"));

    QStringList menus;
    for (QAction* menu : Frame()->menuBar()->actions()) menus << menu->text();
    QCOMPARE(menus, (QStringList{"&Archivo", "&Ver", "A&cerca de ..."}));
    // As the menu draws them: a text without a tab gets its key in the
    // translated native form.
    QStringList fileItems;
    // An item text that already contains a tab is taken as it stands. Otherwise its shortcut is
    // appended in native text form, as the menu shows it.
    for (QAction* item : Frame()->menuBar()->actions().at(0)->menu()->actions())
      fileItems << (item->isSeparator() ? QStringLiteral("-")
                    : item->text().contains(QLatin1Char('\t')) || item->shortcut().isEmpty()
                        ? item->text()
                        : item->text() + QLatin1Char('\t') +
                              item->shortcut().toString(QKeySequence::NativeText));
    // The expected texts contain literal tab characters between label and key.
    QCOMPARE(fileItems, (QStringList{"&Nuevo	Ctrl+N", "Abrir &declaración...	Ctrl+Mayús+O",
                                     "&Guardar	Ctrl+G", "-", "&Imprimir...	Ctrl+I",
                                     "Vista &preliminar", "-", "&Salir"}));

    // A null entry stands for a separator at that position on the toolbar.
    QList<QAction*> expected{Frame()->Action(C::FileNew), Frame()->Action(C::FileSave), nullptr,
                             Frame()->Action(C::FilePrint), nullptr,
                             Frame()->Action(C::AppAbout)};
    const QList<QAction*> tools = Frame()->ToolBar()->actions();
    // The sizes are compared first so that the indexed loop below cannot step past either list.
    QCOMPARE(tools.size(), expected.size());
    for (int i = 0; i < tools.size(); ++i)
      QVERIFY(expected[i] ? tools[i] == expected[i] : tools[i]->isSeparator());
    QCOMPARE(Frame()->toolBarArea(Frame()->ToolBar()), Qt::TopToolBarArea);
    QVERIFY(Frame()->ToolBar()->isMovable() && Frame()->ToolBar()->isFloatable());
    QCOMPARE(Frame()->ToolBar()->allowedAreas(), Qt::AllToolBarAreas);
    QCOMPARE(Frame()->Action(C::FileNew)->toolTip(), QStringLiteral("Nuevo"));

    QCOMPARE(Frame()->MessagePaneText(), QStringLiteral("Preparado"));
    // The first status indicator is the caps-lock one, identified by its object name.
    QCOMPARE(Frame()->Indicator(0)->objectName(), QStringLiteral("MAY"));

    // The page came from the program's resources, accents intact, and its
    // header shows the serial it holds.
    QCOMPARE(View()->url().scheme(), QStringLiteral("res"));
    // The Spanish title and body text also confirm that the resource page was decoded with its
    // accents intact.
    QCOMPARE(Js("document.title").toString(), QStringLiteral("Zedovazive ZEQ-No. 57"));
    QVERIFY(Js("document.body.innerText").toString().contains(
        QStringLiteral("Nombre o razón social del contribuyente")));
    // An eight-digit serial is required, and the header must show that same number.
    const QString serial = Serial();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}$")).match(serial).hasMatch(),
             qPrintable(serial));
    QVERIFY(Js("document.body.innerText").toString().contains(serial));
  }

  void saveBeforeAnyGenerationOnlyTellsSo() {
    // One scripted answer: the error box that Save shows when no declaration has been generated.
    ModalScript script;
    QString caption, text;
    script.Then(Acknowledge(&caption, &text));
    Frame()->Action(C::FileSave)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 5000));
    QCOMPARE(caption, QStringLiteral("Zedovazive 57"));
    QVERIFY(text.startsWith(QStringLiteral("Error:\n No puede salvarse la información")));
    // Nothing named like a sealed declaration may appear anywhere under the home folder.
    QVERIFY(FilesUnder(QDir::homePath()).filter(QStringLiteral("ZEQ-")).isEmpty());
  }

  void externalAcceptsOnlyGeneraArchivoWithFourTexts() {
    // Runs `call` inside a try block. It yields "llamado" when the call returns, or the name of
    // the thrown error otherwise.
    const auto outcome = [this](const QString& call) {
      return Js(QStringLiteral("try { %1; 'llamado' } catch (e) { e.name }").arg(call))
          .toString();
    };
    // Refused in the page: nothing reaches the program, no dialog opens.
    ModalScript none;
    QCOMPARE(outcome("window.external.OtroMetodo('a', 'b', 'c', 'd')"), QStringLiteral("TypeError"));
    QCOMPARE(outcome("window.external.GeneraArchivo('a', 'b', 'c')"), QStringLiteral("TypeError"));
    QCOMPARE(outcome("window.external.GeneraArchivo('a', 'b', 'c', 'd', 'e')"),
             QStringLiteral("TypeError"));
    // A null fourth argument is refused as well, so all four values must be present and not null.
    QCOMPARE(outcome("window.external.GeneraArchivo('a', 'b', 'c', null)"),
             QStringLiteral("TypeError"));
    // Each call holds its script until the program has answered it: a call
    // that reached the program has been answered by now.
    QCOMPARE(none.Answered(), 0);
    // A refused call must leave no modal dialog open.
    QVERIFY(!QApplication::activeModalWidget());
    // An empty NIT in the output shows that none of the refused calls reached the program.
    QCOMPARE(View()->Output().m_nitcontribuyente, QString());

    // Any letter case reaches the request; numbers arrive as their text.
    ModalScript script;
    // Cancels the folder dialog, so the request is recorded but nothing is written.
    script.Then(AnswerFolder(QString()));
    // Lower-case method name and numeric arguments: the fourth argument, 4567, is checked below as
    // the text "4567".
    QCOMPARE(outcome("window.external.generaarchivo(1, 2, 3, 4567)"), QStringLiteral("llamado"));
    // Both conditions hold only once the folder dialog has opened and been cancelled.
    QVERIFY(QTest::qWaitFor([&] { return script.Answered() == 1 && script.Done(); }, 10000));
    QCOMPARE(View()->Output().m_nitcontribuyente, QStringLiteral("4567"));
    // No file name is recorded, because the folder dialog was cancelled.
    QCOMPARE(View()->Output().m_archivo, QString());
  }

  void pageAlertsUseTheProgramsMessageBox() {
    ModalScript script;
    QString caption, text;
    bool noIcon = false;
    QString button;
    // Records the box's icon and its single button text before delegating to Acknowledge, which
    // closes it.
    script.Then([&](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      QVERIFY(box);
      noIcon = box->icon() == QMessageBox::NoIcon && box->buttons().size() == 1;
      // Mnemonic ampersands are removed so that the visible button text can be compared.
      button = box->buttons().value(0) ? box->buttons().value(0)->text().remove(QLatin1Char('&'))
                                       : QString();
      Acknowledge(&caption, &text)(widget);
    });
    // The body 1234567 has check digit 9 (see kTaxpayer), so a final 8 makes the page show its
    // alert.
    TypeInto("c2", QStringLiteral("1234567-8"));  // wrong check digit
    // At least one box is enough to move on; the exact count is checked once the page has caught
    // up.
    QVERIFY(QTest::qWaitFor([&] { return script.Answered() >= 1; }, 5000));
    // The page puts the cursor back into the field after its alert: it is not
    // left again, so the box comes once: a second would hold the page's marker.
    QVERIFY(PageCaughtUp());
    // No box may still be open after the page has caught up.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(script.Answered(), 1);
    QCOMPARE(caption, QStringLiteral("Zadevadizi57"));
    QVERIFY2(text.startsWith(QStringLiteral("Error:\nEl NIT posee un dígito verificador inválido")),
             qPrintable(text));
    QVERIFY(noIcon);
    QCOMPARE(button, QStringLiteral("Aceptar"));  // Qt's own texts in Spanish
    // The invalid NIT is cleared so that later tests do not meet the page's alert again.
    Js(QStringLiteral("document.C.c2.value = ''"));
  }

  void hoveredLinkTextShowsInTheMessagePane() {
    // A fixed, opaque link of 80 by 40 pixels at the top-left corner is placed above the page
    // content, so a point inside it is known.
    Js(QStringLiteral(
        "var a = document.createElement('a'); a.id = 'zeqlink'; a.href = '#Identificacion';"
        "a.textContent = 'enlace'; a.style = 'position:fixed;left:0;top:0;width:80px;"
        "height:40px;display:block;background:#fff;z-index:9';"
        "document.body.appendChild(a); 1"));
    QWidget* surface = View()->focusProxy();
    QVERIFY(QTest::qWaitFor(
        [&] {
          // The mouse moves again on each poll, since a single move may come before the engine is
          // ready to report the hovered link.
          QTest::mouseMove(surface, QPoint(20, 20));
          return Frame()->MessagePaneText().endsWith(QStringLiteral("#Identificacion"));
        },
        5000));
    QVERIFY(QTest::qWaitFor(
        [&] {
          // A point at 400, 300 lies outside the link, so the message pane must return to its idle
          // text.
          QTest::mouseMove(surface, QPoint(400, 300));
          return Frame()->MessagePaneText() == QStringLiteral("Preparado");
        },
        5000));
    // The link is removed so later tests see the page as it was.
    Js(QStringLiteral("document.getElementById('zeqlink').remove(); 1"));
  }

  void navigationStaysOnTheEmbeddedPage() {
    const QString serial = Serial();
    // Collects the program's log lines from here on, so the refusal recorded below can be awaited.
    PageLog log;
    // A popup to a web address and a move to a local file: both must be refused.
    ZEQ_STEP(Js(QStringLiteral("window.open('https://example.com/')")));
    ZEQ_STEP(Js(QStringLiteral("location.href = 'file:///etc/hostname'")));
    // The program records its answer to the page's request.
    QVERIFY(log.WaitFor(QStringLiteral("navigation refused: file:///etc/hostname")));
    // The view stays on the form page's URL.
    QCOMPARE(View()->url(), FormPageUrl());
    // An unchanged serial proves the page was neither replaced nor reloaded.
    QCOMPARE(Serial(), serial);  // the same page, not reloaded
  }

  void generateWritesTheSealedFileAndTheCopyThenReplacesThem() {
    ZEQ_STEP(TypeInto("c2", kTaxpayerTyped));
    ZEQ_STEP(TypeInto("c3", kName));
    ZEQ_STEP(TypeInto("c4", kAccountant));
    // The page removed the dash from the typed NIT.
    QCOMPARE(Js("document.C.c2.value").toString(), kTaxpayer);
    const QString serial = Serial();

    ModalScript script;
    QString caption, text;
    // Two answers in order: the destination folder, then the confirmation box naming the sealed
    // file.
    script.Then(AnswerFolder(m_out.path()));
    script.Then(Acknowledge(&caption, &text));
    ZEQ_STEP(Generate(script));

    // Output goes into a folder named after the taxpayer NIT, with a "57" folder inside it.
    const QString folder = m_out.path() + QLatin1Char('/') + kTaxpayer + QStringLiteral("/57");
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Sorted by name, the sealed file comes first, because its name is a prefix of the ".htm"
    // copy's name.
    QCOMPARE(files.size(), 2);
    const QString sealedPath = folder + QLatin1Char('/') + files.at(0);
    // The sealed name starts with "ZEQ-", the NIT and "0057", and ends with the page's serial.
    QVERIFY2(files.at(0).startsWith(QStringLiteral("ZEQ-") + kTaxpayer + QStringLiteral("0057")) &&
                 files.at(0).endsWith(serial),
             qPrintable(files.at(0)));
    QCOMPARE(files.at(1), files.at(0) + QStringLiteral(".htm"));
    QCOMPARE(caption, QStringLiteral("Zedovazive ZEQ-57"));
    QVERIFY(text.contains(sealedPath));

    const QByteArray sealed = ReadAll(sealedPath);
    SealReadResult read;
    std::string error;
    // The seal must verify; on failure the reader's error text is shown.
    QVERIFY2(ReadSealedText(sealed.toStdString(), read, error), error.c_str());
    const QByteArray document = QByteArray::fromStdString(read.document);
    QVERIFY(document.contains("<FORMULARIO NUMERO=\"" + serial.toLatin1() + "\">"));
    QVERIFY(document.contains("<NIT>" + kTaxpayer.toLatin1() + "</NIT>"));
    QVERIFY(document.contains("<CASILLA ID=\"4\">" + kAccountant.toLatin1() + "</CASILLA>"));
    // The literal is split so that the hex escape \xf1 stops before "e", which the compiler would
    // otherwise read as a further hex digit.
    QVERIFY(document.contains("<![CDATA[Jos\xe9 N\xfa\xf1" "ez]]>"));  // Windows-1252

    const QByteArray copy = ReadAll(sealedPath + QStringLiteral(".htm"));
    // The viewable copy is HTML starting with its style block, and it holds the same values in the
    // same single-byte encoding.
    QVERIFY(copy.startsWith("<html>\n<STYLE>"));
    QVERIFY(copy.contains(kTaxpayer.toLatin1()));
    QVERIFY(copy.contains(kAccountant.toLatin1()));
    QVERIFY(copy.contains("Jos\xe9 N\xfa\xf1" "ez"));

    // A second press on the same page replaces the same two files.
    ZEQ_STEP(TypeInto("c3", QStringLiteral("Otra Razón")));
    // The same page keeps its serial, so the second generation targets the same two file names.
    ModalScript again;
    again.Then(AnswerFolder(m_out.path()));
    again.Then(Acknowledge(nullptr, nullptr));
    ZEQ_STEP(Generate(again));
    // Still exactly the same two files.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), files);
    // The copy now holds the new name, and the sealed bytes differ from the first run.
    QVERIFY(ReadAll(sealedPath + QStringLiteral(".htm")).contains("Otra Raz\xf3n"));
    QVERIFY(ReadAll(sealedPath) != sealed);

    // A cancelled dialog writes nothing and says nothing.
    const QByteArray before = ReadAll(sealedPath);
    ModalScript cancelled;
    cancelled.Then(AnswerFolder(QString()));
    ZEQ_STEP(Generate(cancelled));
    // Only the folder dialog appeared: no confirmation box followed the cancel.
    QCOMPARE(cancelled.Answered(), 1);
    QCOMPARE(ReadAll(sealedPath), before);
    // Two files under the whole output folder: cancelling created nothing anywhere.
    QCOMPARE(FilesUnder(m_out.path()).size(), 2);
  }

  void newDiscardsTypedValuesAndSaveStillWritesTheLastCopy() {
    // The copy written by the previous test, whose sealed path is still held in Output().
    const QString copyPath = View()->Output().m_archivo + QStringLiteral(".htm");
    const QByteArray copy = ReadAll(copyPath);
    // A non-empty copy confirms the previous test generated it.
    QVERIFY(!copy.isEmpty());

    // Scrolled down to "Generar" before: the fresh form starts at its top.
    QVERIFY(Js("window.scrollTo(0, document.body.scrollHeight); window.scrollY").toInt() > 0);
    // New is triggered only after scrolling, so a zero scroll position afterwards shows the page
    // was replaced and not just kept.
    Frame()->Action(C::FileNew)->trigger();
    QVERIFY(WaitForFreshPage());
    QVERIFY(PageCaughtUp());
    QCOMPARE(Js("window.scrollY").toInt(), 0);
    // The accountant field typed earlier is gone on the fresh page.
    QCOMPARE(Js("document.C.c4.value").toString(), QString());
    // No document name in the caption after New.
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Velnor Zudir - Zadevadizi57"));

    // Saved with the key the menu shows as well as with Ctrl+S.
    for (const auto key : {Qt::Key_G, Qt::Key_S}) {
      // The copy is removed first, so its reappearance can only come from this key press.
      QVERIFY(QFile::remove(copyPath));
      ZEQ_STEP(PressKey(key, Qt::ControlModifier));
      QVERIFY(QTest::qWaitFor([&] { return QFile::exists(copyPath); }, 5000));
      // Save after New rewrites the copy from the last generation with identical bytes, not from
      // the now-empty form.
      QCOMPARE(ReadAll(copyPath), copy);
      // The message pane names the copy's full path.
      QCOMPARE(Frame()->MessagePaneText(),
               QStringLiteral("Copia para visualización guardada en ") + copyPath);
    }
  }

  void printWritesThePageWithItsTypedValuesToPdf() {
    ZEQ_STEP(TypeInto("c3", QStringLiteral("Impresa Ejemplar")));
    const QString pdf = m_out.filePath(QStringLiteral("formulario.pdf"));
    // The spy catches the view's printDone signal, whose first argument reports whether printing
    // succeeded.
    QSignalSpy finished(View(), &CZadevadizi57View::printDone);

    ModalScript script;
    script.Then([pdf](QWidget* dialog) {
      // The print dialog's printer list and output file field are found by Qt's object names.
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
      QVERIFY(printers && file);
      printers->setCurrentIndex(printers->count() - 1);  // the PDF file entry comes last
      file->setText(pdf);
      // Accepted through a queued-free meta call, so the dialog's own accept logic runs.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    // The key the menu shows for Print.
    ZEQ_STEP(PressKey(Qt::Key_I, Qt::ControlModifier));
    // Printing to PDF can be slow, so this waits up to 30 seconds for the signal.
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 30000));
    // The first argument of the first emission must be true, meaning printing succeeded.
    QCOMPARE(finished.first().first().toBool(), true);

    QProcess pdftotext;
    // Needs the pdftotext tool on the PATH. Its "-" argument sends the text to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Both the form's own heading and the value typed just before printing must appear in the PDF
    // text.
    QVERIFY2(text.contains(QStringLiteral("AUTORIZACIONES A CONTADORES")) &&
                 text.contains(QStringLiteral("Impresa Ejemplar")),
             qPrintable(text.left(300)));
    QVERIFY(QFile::exists(pdf));
  }

  void printKeysAndNoOpKeys() {
    // Ctrl+P opens the print dialog too; F6 and Shift+F6 do nothing.
    ModalScript script;
    // Set only when the dialog that opened is a print dialog, recognised by its printer list.
    bool printDialog = false;
    script.Then([&](QWidget* dialog) {
      printDialog = dialog->findChild<QComboBox*>(QStringLiteral("printers")) != nullptr;
      // The dialog is rejected so that nothing is printed.
      QMetaObject::invokeMethod(dialog, "reject");
    });
    ZEQ_STEP(PressKey(Qt::Key_P, Qt::ControlModifier));
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 10000));
    QVERIFY(printDialog);

    // Kept so the F6 presses can be shown to leave the caption as it was.
    const QString title = Frame()->windowTitle();
    ZEQ_STEP(PressKey(Qt::Key_F6));
    ZEQ_STEP(PressKey(Qt::Key_F6, Qt::ShiftModifier));
    // No dialog may open for either F6 key.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Frame()->windowTitle(), title);
  }

  void clipboardAndUndoKeysReachThePageFields() {
    ZEQ_STEP(TypeInto("c3", QStringLiteral("Copiado")));
    // Selects the whole field value.
    const QString all = QStringLiteral("document.C.c3.focus(); document.C.c3.select();");
    // 99 is past any value used here, so the caret lands at the end of the text.
    const QString end = QStringLiteral("document.C.c3.focus(); document.C.c3.setSelectionRange(99, 99);");
    // Each row gives the selection script to run, the key and modifiers to press, and the field
    // value expected afterwards.
    const struct {
      QString before;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      QString value;
    } steps[] = {
        {all, Qt::Key_X, Qt::ControlModifier, QString()},
        {end, Qt::Key_V, Qt::ControlModifier, QStringLiteral("Copiado")},
        {all, Qt::Key_Insert, Qt::ControlModifier, QStringLiteral("Copiado")},
        {end, Qt::Key_Insert, Qt::ShiftModifier, QStringLiteral("CopiadoCopiado")},
        {all, Qt::Key_Delete, Qt::ShiftModifier, QString()},
        {end, Qt::Key_Backspace, Qt::AltModifier, QStringLiteral("CopiadoCopiado")},
        {all, Qt::Key_Delete, Qt::ShiftModifier, QString()},
        {end, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("CopiadoCopiado")},
    };
    // Traced from "Copiado": cut leaves it empty, paste restores it, copy changes nothing,
    // Shift+Insert pastes to give "CopiadoCopiado", Shift+Delete cuts it all, and Alt+Backspace
    // undoes that. The last two rows repeat the cut and undo with Ctrl+Z.
    for (const auto& step : steps) {
      Js(step.before);
      ZEQ_STEP(PressKey(step.key, step.modifiers));
      // On failure, the message names the key combination of the failing step.
      QVERIFY2(QTest::qWaitFor(
                   [&] { return Js("document.C.c3.value").toString() == step.value; }, 5000),
               qPrintable(QKeySequence(step.key | step.modifiers).toString()));
    }
  }

  void contextMenuIsTheEnginesOwnInSpanish() {
    // Mouse events go to the view's focus proxy, the surface that receives the engine's input.
    QWidget* surface = View()->focusProxy();
    const QPoint at(400, 300);
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, at);
    QMenu* menu = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    QStringList texts;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) texts << action->text();
    // The menu is closed before the checks, so a failed check does not leave a popup open for the
    // next test.
    menu->close();
    QVERIFY2(texts.contains(QStringLiteral("Atrás")) && texts.contains(QStringLiteral("Actualizar")),
             qPrintable(texts.join(QLatin1Char('|'))));
    // Comparing with the engine's own action texts keeps these checks independent of their
    // translation.
    QVERIFY(!texts.contains(View()->pageAction(QWebEnginePage::ViewSource)->text()));
    QVERIFY(!texts.contains(View()->pageAction(QWebEnginePage::SavePage)->text()));
  }

  void viewTogglesAndAboutBox() {
    QAction* tools = Frame()->Action(C::ViewToolbar);
    QAction* status = Frame()->Action(C::ViewStatusBar);
    // Each action is triggered twice: the first hides the bar and clears the check, the second
    // restores both.
    tools->trigger();
    status->trigger();
    QVERIFY(!tools->isChecked() && !Frame()->ToolBar()->isVisible());
    QVERIFY(!status->isChecked() && !Frame()->statusBar()->isVisible());
    tools->trigger();
    status->trigger();
    QVERIFY(tools->isChecked() && Frame()->ToolBar()->isVisible());
    QVERIFY(status->isChecked() && Frame()->statusBar()->isVisible());

    // The about box is opened once for each key, so both Return and Escape must close it.
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
      ModalScript script;
      QStringList texts;
      bool iconShown = false;
      script.Then([&](QWidget* dialog) {
        // The title goes in first, so texts.value(0) is the caption. The Ok button's text goes in
        // last.
        texts << dialog->windowTitle();
        auto* icon = dialog->findChild<QLabel*>(QStringLiteral("icon"));
        // The icon label must exist and hold a pixmap.
        iconShown = icon && !icon->pixmap().isNull();
        for (QLabel* label : dialog->findChildren<QLabel*>())
          if (!label->text().isEmpty()) texts << label->text();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
        texts << (ok ? ok->text() : QString());
        QTest::keyClick(dialog, key);
      });
      Frame()->Action(C::AppAbout)->trigger();
      QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 5000));
      QCOMPARE(texts.value(0), QStringLiteral("Acerca de Zadevadizi57"));
      QVERIFY(iconShown);
      QVERIFY(texts.contains(QStringLiteral("DeroroRivav Zadevadizi57 Versión 1.0")));
      QCOMPARE(texts.last(), QStringLiteral("Aceptar"));
    }
  }

  void openTakesTheFilesNameAndReloadsAMissingOneChangesNothing() {
    // A file without an extension, like the sealed declaration files.
    const QString file = m_out.filePath(QStringLiteral("cualquiera"));
    QFile make(file);
    QVERIFY(make.open(QIODevice::WriteOnly));
    make.write("no se lee");
    make.close();
    // A value typed before opening, so the open can be seen to replace the page.
    ZEQ_STEP(TypeInto("c2", kTaxpayerTyped));

    ModalScript open;
    QString filter;
    open.Then([&](QWidget* widget) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Abrir"));
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      // The selected file type filter, as the combo shows it.
      filter = types ? types->currentText() : QString();
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(file);
      QTest::keyClick(name, Qt::Key_Return);
    });
    ZEQ_STEP(PressKey(Qt::Key_O, Qt::ControlModifier));
    QVERIFY(QTest::qWaitFor([&] { return open.Done(); }, 10000));
    // A filter matching any file with a dot in its name.
    QCOMPARE(filter, QStringLiteral("Todos los archivos (*.*)"));
    QVERIFY(WaitForFreshPage());
    // The caption takes the opened file's name.
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("cualquiera - Zadevadizi57"));
    // Not even Qt's file dialog leaves a settings file behind.
    QCOMPARE(FilesUnder(QDir::homePath()).filter(QStringLiteral(".conf")), QStringList());

    ModalScript script;
    QString text;
    script.Then(Acknowledge(nullptr, &text));
    const QString missing = m_out.filePath(QStringLiteral("no-existe"));
    // The message box appears during this call: Done is checked right after it returns, without
    // waiting.
    QVERIFY(!m_app->OpenDocumentFile(missing));
    QVERIFY(script.Done());
    QCOMPARE(text, missing + QStringLiteral("\nImposible encontrar este archivo.\n"
                                            "Compruebe que la ruta y el nombre de archivo son correctos"));
    // The failed open leaves the earlier document's caption in place.
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("cualquiera - Zadevadizi57"));
  }

  void reopenRoundTrip_data() {
    // Pairs of field name and text. An odd trailing entry is ignored by the loop in
    // reopenRoundTrip.
    QTest::addColumn<QStringList>("typing");  // field, text, field, text...
    QTest::addColumn<bool>("viaCopy");        // the viewable copy is chosen
    // Generated NITs are used, so every typed NIT carries a valid check digit and no page alert
    // interrupts typing.
    QTest::newRow("one accountant")
        << QStringList{"c2", Nit("1000"), "c3", "Ana López", "c4", Nit("2000")} << false;
    QTest::newRow("three and three")
        << QStringList{"c2", Nit("3000"), "c3", "Tres y Tres, S.A.", "c4", Nit("3001"),
                       "dia5", "5", "mes5", "1", "anio5", "2025", "c6", Nit("3002"),
                       "dia7", "31", "mes7", "12", "anio7", "24", "c8", Nit("3003"),
                       "c10", Nit("3004"), "c11", Nit("3005"), "c12", Nit("3006")}
        << true;
    // The name holds markup, quotes, a script end tag and CDATA closing sequences. It must come
    // back exactly as typed.
    QTest::newRow("accents and hostile values")
        << QStringList{"c2", Nit("4000"),
                       "c3", QStringLiteral("Ñúñez & Cía. \"La <b>Única</b>\" 'x' </script>"
                                            "<img src=x onerror=\"alert(1)\"> ]]> x]]]]>>"),
                       "c10", Nit("4001")}
        << false;
  }

  void reopenRoundTrip() {
    QFETCH(QStringList, typing);
    QFETCH(bool, viaCopy);
    ZEQ_STEP(NewForm());
    // i + 1 < size keeps each step to a whole pair.
    for (int i = 0; i + 1 < typing.size(); i += 2) TypeInto(typing[i], typing[i + 1]);
    // Taken after typing, so any normalisation the page applies on leaving a field is included.
    const QStringList typed = FormValues();

    ModalScript generate;
    generate.Then(AnswerFolder(m_out.path()));
    generate.Then(Acknowledge(nullptr, nullptr));
    ZEQ_STEP(Generate(generate));
    const QString first = View()->Output().m_archivo;
    // Empty would mean the fresh sealed file failed its own reader.
    const QByteArray firstDocument = Unseal(first);
    QVERIFY(!firstDocument.isEmpty());
    // The copy's text as recorded for the first generation, compared after reopening.
    const QString recordedCopy = View()->Output().m_cadenahtml;

    ZEQ_STEP(NewForm());
    ModalScript open;
    CShownDialog shown;
    // Chooses either the sealed file or its ".htm" copy; either one must lead back to the same
    // declaration.
    open.Then(AnswerOpen(viaCopy ? first + QStringLiteral(".htm") : first, &shown));
    ZEQ_STEP(PressKey(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier));
    QVERIFY(QTest::qWaitFor([&] { return open.Done(); }, 10000));
    QCOMPARE(shown.title, QStringLiteral("Abrir declaración"));
    // The dialog opens in the folder of the declaration just generated.
    QCOMPARE(shown.folder, QFileInfo(first).absolutePath());  // where it was just generated
    QCOMPARE(shown.filters, (QStringList{"Declaraciones ZEQ-57 (ZEQ-*)", "Todos los archivos (*)"}));

    // The values are filled in after the page loads, so this waits for them and then compares once
    // more for a clear failure message.
    QVERIFY(QTest::qWaitFor([&] { return FormValues() == typed; }, 10000));
    QCOMPARE(FormValues(), typed);
    QCOMPARE(Frame()->windowTitle(), QFileInfo(first).fileName() + QStringLiteral(" - Zadevadizi57"));
    // The sealed path is recorded even when the copy was chosen.
    QCOMPARE(View()->Output().m_archivo, first);
    QCOMPARE(View()->Output().m_cadenahtml, recordedCopy);

    // Generated again as it stands: the same document on a new page.
    ModalScript again;
    again.Then(AnswerFolder(m_out.path()));
    again.Then(Acknowledge(nullptr, nullptr));
    ZEQ_STEP(Generate(again));
    // Removes only the leading FORMULARIO NUMERO element, which holds the page serial, so the rest
    // of the two documents can be compared.
    const auto withoutSerial = [](const QByteArray& document) {
      return QString::fromLatin1(document).replace(
          QRegularExpression(QStringLiteral("^ <FORMULARIO NUMERO=\"\\d{8}\">")), QString());
    };
    const QByteArray second = Unseal(View()->Output().m_archivo);
    // The second document starts with the new page's serial.
    QVERIFY(second.startsWith(" <FORMULARIO NUMERO=\"" + Serial().toLatin1() + "\">"));
    QCOMPARE(withoutSerial(second), withoutSerial(firstDocument));
  }

  void reopenRefusesWhatHoldsNoIntactDeclarationAndKeepsTheForm() {
    const QByteArray good = ReadAll(View()->Output().m_archivo);
    // Longer than 800 bytes, so index 500 and the cut of 9 bytes below fall inside the file.
    QVERIFY(good.size() > 800);
    QDir(m_out.path()).mkdir(QStringLiteral("malos"));
    const QString folder = m_out.filePath(QStringLiteral("malos"));
    std::string foreign;
    // A valid seal over a document that is not a declaration. 0 means sealing succeeded.
    QVERIFY(SealDeclaration("<FORMULARIO>hola</FORMULARIO>", foreign) == 0);
    QByteArray changed = good;
    // Swapping between 'A' and 'B' changes that byte whatever it held.
    changed[500] = changed[500] == 'A' ? 'B' : 'A';

    const struct {
      const char* name;
      QByteArray bytes;  // null: no file; "/": a folder
      const char* chosen;
      QString says;
    } cases[] = {
        {"one character changed", changed, "ZEQ-1", QStringLiteral("está dañado: fue cambiado o cortado")},
        {"cut short", good.left(good.size() - 9), "ZEQ-2", QStringLiteral("está dañado: fue cambiado o cortado")},
        {"LF line ends", QByteArray(good).replace("\r\n", "\n"), "ZEQ-3",
         QStringLiteral("sus saltos de línea fueron cambiados")},
        {"empty", QByteArray(""), "ZEQ-4", QStringLiteral("está vacío")},
        {"a folder", QByteArray("/"), "ZEQ-5", QStringLiteral("es una carpeta")},
        {"a foreign document", QByteArray::fromStdString(foreign), "ZEQ-6",
         QStringLiteral("no contiene una declaración ZEQ-57")},
        {"a copy without its sealed file", QByteArray("<html></html>\n"), "ZEQ-7.htm",
         QStringLiteral("que debe estar junto a la copia")},
        {"a missing file", QByteArray(), "ZEQ-8", QStringLiteral("No se encontró el archivo")},
    };
    bool first = true;
    for (const auto& c : cases) {
      const QString path = folder + QLatin1Char('/') + QLatin1String(c.chosen);
      // "/" makes a folder. A null array makes no file at all, while the empty but non-null
      // QByteArray("") writes a zero-length file.
      if (c.bytes == "/") QVERIFY(QDir().mkdir(path));
      else if (!c.bytes.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
      }
      // Marks the page before each attempt, so any reload caused by the refusal would show.
      MarkPage();
      const QString title = Frame()->windowTitle();
      // The command with its dialog once; the rest straight to the file.
      ModalScript script;
      // Only the first case goes through the menu command and its open dialog; its answer comes
      // before the error box.
      if (first) script.Then(AnswerOpen(path, nullptr));
      QString caption, text;
      bool plain = false;
      QWidget* owner = nullptr;
      script.Then([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box);
        plain = box->icon() == QMessageBox::NoIcon && box->buttons().size() == 1;
        // Kept to check that the error box belongs to the view.
        owner = box->parentWidget();
        Acknowledge(&caption, &text)(widget);
      });
      if (first) {
        Frame()->Action(C::FileReopen)->trigger();
        first = false;
      } else {
        // The remaining cases call the reopen entry point directly, which must return false.
        QVERIFY2(!m_app->ReopenDeclaration(path), c.name);
      }
      QVERIFY2(QTest::qWaitFor([&] { return script.Done(); }, 10000), c.name);
      QCOMPARE(caption, QStringLiteral("Zedovazive ZEQ-57"));
      QVERIFY2(text.startsWith(QStringLiteral("Error:\n")) && text.contains(c.says),
               qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + text));
      QVERIFY(plain);
      // The box is owned by the view.
      QCOMPARE(owner, static_cast<QWidget*>(View()));
      QVERIFY(PageCaughtUp());
      // Still marked after the refusal: the typed form was kept.
      QVERIFY2(PageStillMarked(), c.name);
      // The caption is unchanged as well.
      QCOMPARE(Frame()->windowTitle(), title);
    }
  }

  void reopenedValuesAreTextCutToTheFieldsAndThePageRulesApply() {
    // A document sealed by other means, with values no form would give.
    const QString big(40 * 1024, QLatin1Char('y'));  // within the largest declaration
    const QString script = QStringLiteral(
        "\"'</script><script>alert(1)</script><img src=x onerror=\"alert(2)\">");
    // The NIT is HTML-escaped in its element. The name sits raw inside CDATA. Boxes 4 and 7 hold
    // escaped markup and box 5 holds "0".
    const QString document =
        QStringLiteral(" <FORMULARIO NUMERO=\"1\"> <CODIGO_FORMULARIO>8</CODIGO_FORMULARIO> <NIT>") +
        script.toHtmlEscaped() + QStringLiteral("</NIT> <NOMBRE><![CDATA[") + script + big +
        QStringLiteral("]]></NOMBRE> <CASILLAS> <CASILLA ID=\"4\">&lt;img src=x onerror=alert(3)&gt;"
                       "</CASILLA> <CASILLA ID=\"5\">0</CASILLA> <CASILLA ID=\"7\">&lt;/script&gt;"
                       "</CASILLA> </CASILLAS> </FORMULARIO> ");
    std::string sealed;
    // Sealed with the program's own sealer, so the seal verifies and only the values are unusual.
    QVERIFY(SealDeclaration(document.toStdString(), sealed) == 0);
    const QString path = m_out.filePath(QStringLiteral("ZEQ-hostil"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written with the string's explicit size.
    file.write(sealed.data(), static_cast<qint64>(sealed.size()));
    file.close();

    // An empty script: any alert the values caused would be counted.
    ModalScript none;
    QVERIFY(m_app->ReopenDeclaration(path));
    // The NIT field keeps only the first 13 characters of the hostile text: "\"'</script><s".
    QVERIFY(QTest::qWaitFor([&] { return Js("document.C.c2.value").toString() == script.left(13); },
                            10000));
    QCOMPARE(Js("document.C.c3.value").toString(), script + big);  // no maximum length
    // Box 4 arrives as decoded text and is cut to 13 characters as well, giving "<img src=x on".
    QCOMPARE(Js("document.C.c4.value").toString(), QStringLiteral("<img src=x onerror=alert(3)>").left(13));
    // Joined with "|": only c7 holds a value, the literal text "</script>".
    QCOMPARE(Js("[document.C.dia5.value, document.C.c5.value, document.C.dia7.value, "
                "document.C.c7.value].join('|')").toString(),
             QStringLiteral("|||</script>"));
    // An alert from the texts would hold the page's marker.
    QVERIFY(PageCaughtUp());
    QCOMPARE(none.Answered(), 0);  // no alert ran
    QVERIFY(!QApplication::activeModalWidget());
    // The title, four scripts and no images show that none of the values became page markup.
    QCOMPARE(Js("[document.title, document.scripts.length, document.images.length].join('|')")
                 .toString(),
             QStringLiteral("Zedovazive ZEQ-No. 57|4|0"));

    // The page's own rules see the values: row 1 has a NIT but no day.
    ModalScript rules;
    QString text;
    rules.Then(Acknowledge(nullptr, &text));
    // The page's "Generar" check runs on the reopened values.
    Js(QStringLiteral("document.C.validar.click()"));
    QVERIFY(QTest::qWaitFor([&] { return rules.Done(); }, 10000));
    // The error asks for the missing day, because row 1 has a NIT in box 4 but no day.
    QVERIFY2(text.startsWith(QStringLiteral("Error:\nDebe terminar de completar el día")),
             qPrintable(text));
  }

  // A file named on the command line (as a file manager's "Open with" gives
  // it) opens as "Abrir declaración..." opens it, in a second program here.
  void commandLineOpensTheDeclarationOrAFreshForm() {
    // The declaration generated last by the earlier tests.
    const QString sealed = View()->Output().m_archivo;
    // The NIT is taken from the unsealed document, to check which declaration a second program
    // shows.
    const QString nit = QRegularExpression(QStringLiteral("<NIT>([^<]+)</NIT>"))
                            .match(QString::fromLatin1(Unseal(sealed)))
                            .captured(1);
    QVERIFY(!nit.isEmpty());
    const QString damaged = m_out.filePath(QStringLiteral("ZEQ-dañado"));
    QByteArray bytes = ReadAll(sealed);
    // Same byte swap as the refusal test, giving a file whose seal no longer verifies.
    bytes[500] = bytes[500] == 'A' ? 'B' : 'A';
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // The caption's document part when a fresh form is shown.
    const QString fresh = QStringLiteral("Velnor Zudir");
    const QString name = QFileInfo(sealed).fileName();

    const struct {
      const char* what;
      QStringList arguments;
      QString title;    // the caption's document part
      QString error;    // a part of the message; empty: none
      QString status;   // a part of the message pane; empty: "Preparado"
    } cases[] = {
        {"a sealed declaration", {sealed}, name, {}, {}},
        {"its viewable copy", {sealed + QStringLiteral(".htm")}, name, {}, {}},
        {"a damaged declaration", {damaged}, fresh, QStringLiteral("está dañado"), {}},
        {"a missing file", {m_out.filePath(QStringLiteral("falta"))}, fresh,
         QStringLiteral("No se encontró el archivo"), {}},
        {"several files", {sealed, damaged, QStringLiteral("otro")}, name, {},
         QStringLiteral("Se abrió solo el primero de los 3 archivos indicados: ") + sealed},
    };
    for (const auto& c : cases) {
      // Each case builds its own program on the shared application object. It is destroyed at the
      // end of the iteration.
      CZadevadizi57App other(*qApp);
      ModalScript script;
      QString caption, text;
      // A message box is expected only for the error cases.
      if (!c.error.isEmpty()) script.Then(Acknowledge(&caption, &text));
      // Startup must succeed even when the named file is refused.
      QVERIFY2(other.InitInstance(c.arguments), c.what);
      QVERIFY2(QTest::qWaitFor([&] { return script.Done(); }, 10000), c.what);
      QWebEnginePage* page = other.MainFrame()->View()->page();
      QCOMPARE(other.MainFrame()->windowTitle(), c.title + QStringLiteral(" - Zadevadizi57"));
      QVERIFY2(other.MainFrame()->isVisible(), c.what);
      if (c.error.isEmpty()) {
        QCOMPARE(script.Answered(), 0);
        const auto shown = [&] {
          // Reads an empty string while the page has no form yet.
          return RunJs(page, QStringLiteral("document.C ? document.C.c2.value : ''")).toString();
        };
        QVERIFY2(QTest::qWaitFor([&] { return shown() == nit; }, 10000), c.what);
        // The sealed path is recorded even when its copy was named.
        QCOMPARE(other.Document().GetPathName(), sealed);
      } else {
        QCOMPARE(caption, QStringLiteral("Zedovazive ZEQ-57"));
        QVERIFY2(text.startsWith(QStringLiteral("Error:\n")) && text.contains(c.error),
                 qPrintable(text));
        // A refused file leaves a fresh form and no document path.
        QVERIFY2(::WaitForFreshPage(page), c.what);
        QVERIFY(other.Document().GetPathName().isEmpty());
      }
      // With several files, only the first is opened, and the pane reports the count and that
      // file's path.
      QCOMPARE(other.MainFrame()->MessagePaneText(),
               c.status.isEmpty() ? QStringLiteral("Preparado") : c.status);
    }
  }

  void exitClosesWithoutAQuestion() {
    // An unsaved value is typed, so the exit can be shown not to ask about it.
    ZEQ_STEP(TypeInto("c3", QStringLiteral("Sin guardar")));
    Frame()->Action(C::AppExit)->trigger();
    // The window closes with no modal question on the way.
    QVERIFY(QTest::qWaitFor([&] { return !Frame()->isVisible(); }, 5000));
    QVERIFY(!QApplication::activeModalWidget());
  }

  // The program is released while the application object still exists.
  void cleanupTestCase() { m_app.reset(); }
};

int main(int argc, char** argv) {
  // Hands the command-line arguments to the shared runner, which runs AppTest's slots in their
  // declared order.
  return RunProgramTest<AppTest>(argc, argv);
}

#include "App.test.moc"
