// The program on a desktop with a window manager: what depends on focus,
// activation and stacking of windows, driven with real key and mouse events
// (xdotool, through the X server) as a user would.
#include "AppDriver.h"
#include "XInput.h"
#include "DeclarationOutput.h"

#include "DirectorioDestinoDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>

#include <functional>
#include <memory>

namespace {
// Valid NITs: body and check digit as the page computes it.
const QString kTaxpayer = QStringLiteral("12345679");
const QString kAccountant = QStringLiteral("98765434");
const QString kOtherAccountant = QStringLiteral("98765442");

// Presses `key` (several keys apart by blanks) in `window` once the window
// manager has made it the active window. Runs from inside the window's own
// event loop, where the test's code below it waits. A window that never
// becomes active is closed and noted.
void PressWhenActive(QWidget* window, const QString& key, bool* neverActive = nullptr) {
  auto* poll = new QTimer(window);
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, window, [=] {
    if (window->isActiveWindow()) {
      poll->stop();
      QVERIFY(Xdo(QStringList{QStringLiteral("key")} + key.split(u' ')));
    } else if (++*tries == 800) {  // 20 s
      poll->stop();
      if (neverActive) *neverActive = true;
      window->close();
    }
  });
  poll->start(25);
}

// Counts the windows of a kind as they are shown, and how many of them are
// open at once at the most.
template <typename Window>
class ShownWindows : public QObject {
public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  std::function<void(Window*)> onShow;
  int shown = 0;
  int mostAtOnce = 0;
  QPointer<Window> last;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* window = qobject_cast<Window*>(watched);
    if (!window || !window->isWindow()) return false;
    ++shown;
    last = window;
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<Window*>(top) && top->isVisible()) ++open;
    mostAtOnce = std::max(mostAtOnce, open);
    if (onShow) onShow(window);
    return false;
  }
};
}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

  AppDriver m_driver;

  CMainFrame* Frame() { return m_driver.Frame(); }
  CZadevadizi57View* View() { return m_driver.View(); }
  QVariant Js(const QString& code, int timeout = 10000) { return m_driver.Js(code, timeout); }

  // Clicks the middle of an element of the form with the mouse, as the user
  // would: press and release at once, as xdotool and a touchpad's tap send
  // them.
  void ClickOn(const QString& name) {
    const QVariantList box =
        Js(QStringLiteral("(function () { var e = document.C.%1; e.scrollIntoView({block: 'nearest'});"
                          " var r = e.getBoundingClientRect();"
                          " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
               .arg(name))
            .toList();
    QCOMPARE(box.size(), 2);
    const QPoint at = View()->mapToGlobal(QPoint(int(box[0].toDouble()), int(box[1].toDouble())));
    QVERIFY(Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")}));
  }

  // Clicks into a field of the page and waits until it has the focus.
  void ClickInto(const QString& field) {
    ZEQ_STEP(ClickOn(field));
    QVERIFY(QTest::qWaitFor(
        [&] { return Js(QStringLiteral("document.activeElement.name")).toString() == field; },
        15000));
  }

private slots:
  void initTestCase() {
    QVERIFY(m_driver.Start());
    QVERIFY(QTest::qWaitForWindowActive(Frame(), 30000));
  }

  void init() {
    // Each test starts on a form of its own.
    QVERIFY(m_driver.NewForm());
    QVERIFY(QTest::qWaitForWindowActive(Frame(), 30000));
  }

  // A wrong NIT shows its error once; after "Aceptar" the cursor is back in
  // the field with its text selected, and the corrected NIT goes through.
  void nitErrorShowsOnceThenTheFieldIsCorrected_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<QString>("error");
    const QString digit = QStringLiteral(" posee un dígito verificador inválido");
    QTest::newRow("taxpayer") << "c2" << "18" << kTaxpayer
                              << "Error:\nEl NIT" + digit;
    QTest::newRow("authorised accountant")
        << "c4" << "18" << kAccountant
        << "Error:\nEn el cuadro \"Otorgo autorización\" el NIT autorizado en el renglon 1" + digit;
    QTest::newRow("revoked accountant")
        << "c10" << "18" << kAccountant
        << "Error:\nEn el cuadro \"Revoco autorización\" el NIT autorizado en el renglon 1" + digit;
    QTest::newRow("accountant who is the taxpayer")
        << "c6" << kTaxpayer << kAccountant
        << "Error:\nEn el cuadro \"Otorgo autorización\" el NIT autorizado en el renglon 2 es igual "
           "al NIT del usuario";
  }
  void nitErrorShowsOnceThenTheFieldIsCorrected() {
    QFETCH(QString, field);
    QFETCH(QString, wrong);
    QFETCH(QString, corrected);
    QFETCH(QString, error);
    // The accountants' rules compare with the taxpayer's NIT.
    if (field != QLatin1String("c2"))
      ZEQ_STEP(Js(QStringLiteral("document.C.c2.value = '%1'").arg(kTaxpayer)));
    QVERIFY(PageMarker::Install(m_driver));
    ShownWindows<QMessageBox> boxes;
    QString text;
    bool neverActive = false;
    boxes.onShow = [&](QMessageBox* box) {
      text = box->text();
      PressWhenActive(box, QStringLiteral("Return"), &neverActive);  // "Aceptar"
    };

    ZEQ_STEP(ClickInto(field));
    QVERIFY(Xdo({QStringLiteral("type"), wrong}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown > 0 && !QApplication::activeModalWidget(); }, 30000));
    QVERIFY(!neverActive);
    QVERIFY2(text.startsWith(error), qPrintable(text));
    QVERIFY(QTest::qWaitFor([&] { return Frame()->isActiveWindow(); }, 10000));
    // A second box would come before the page takes the marker.
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QCOMPARE(boxes.shown, 1);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Js(QStringLiteral("[document.hasFocus(), document.activeElement.name,"
                               " document.activeElement.selectionStart,"
                               " document.activeElement.selectionEnd,"
                               " document.activeElement.value.length].join(' ')"))
                 .toString(),
             QStringLiteral("true %1 0 %2 %2").arg(field).arg(wrong.size()));

    // What is typed replaces the selected text; leaving the field is quiet.
    QVERIFY(Xdo({QStringLiteral("type"), corrected}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QCOMPARE(boxes.shown, 1);
    QCOMPARE(Js(QStringLiteral("document.C.%1.value").arg(field)).toString(), corrected);
    QVERIFY(Js(QStringLiteral("document.activeElement.name")).toString() != field);
  }

  // A click on "Generar" straight from a field holding a wrong NIT: the press
  // leaves the field, whose check shows its box; the rest of the click must
  // not press the button once the box is closed. No second box, no folder
  // dialog, no file; the NIT stays selected. Corrected, the same click
  // generates.
  void clickOnGenerarFromARefusedNitGeneratesNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("taxpayer") << "c2";
    QTest::newRow("authorised accountant") << "c4";
    QTest::newRow("revoked accountant") << "c12";
  }
  void clickOnGenerarFromARefusedNitGeneratesNothing() {
    QFETCH(QString, field);
    const QString wrong = QStringLiteral("11111118");
    QTemporaryDir out;
    ZEQ_STEP(Js(QStringLiteral("document.C.c2.value = '%1'; document.C.c6.value = '%2'; 1")
                    .arg(kTaxpayer, kOtherAccountant)));
    QVERIFY(PageMarker::Install(m_driver));
    ShownWindows<QMessageBox> boxes;
    QStringList texts;
    boxes.onShow = [&](QMessageBox* box) {
      texts << box->text();
      PressWhenActive(box, QStringLiteral("Return"));
    };
    ShownWindows<CDirectorioDestinoDlg> folders;
    folders.onShow = [&](CDirectorioDestinoDlg* dialog) {
      // After the dialog's own start, which fills the path in.
      QTimer::singleShot(0, dialog, [&, dialog] {
        dialog->findChild<QLineEdit*>(QStringLiteral("path"))->setText(out.path());
        PressWhenActive(dialog, QStringLiteral("Return"));
      });
    };
    const auto written = [&] {
      return QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    };

    ZEQ_STEP(ClickInto(field));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    QVERIFY(Xdo({QStringLiteral("type"), wrong}));
    ZEQ_STEP(ClickOn(QStringLiteral("validar")));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown > 0 && !QApplication::activeModalWidget(); }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return Frame()->isActiveWindow(); }, 10000));
    // What the rest of the click does comes before the page takes the marker.
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QCOMPARE(boxes.shown, 1);
    QVERIFY2(texts.value(0).contains(QStringLiteral("dígito verificador inválido")),
             qPrintable(texts.join(u'|')));
    QCOMPARE(folders.shown, 0);
    QCOMPARE(written(), QStringList());
    QCOMPARE(Js(QStringLiteral("[document.activeElement.name, document.activeElement.selectionStart,"
                               " document.activeElement.selectionEnd].join(' ')"))
                 .toString(),
             QStringLiteral("%1 0 %2").arg(field).arg(wrong.size()));

    QVERIFY(Xdo({QStringLiteral("type"), field == QLatin1String("c2") ? kTaxpayer : kAccountant}));
    ZEQ_STEP(ClickOn(QStringLiteral("validar")));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown == 2 && !QApplication::activeModalWidget(); }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return Frame()->isActiveWindow(); }, 10000));
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QCOMPARE(folders.shown, 1);
    QCOMPARE(boxes.shown, 2);
    QVERIFY2(View()->Output().m_archivo.startsWith(out.path() + u'/'),
             qPrintable(View()->Output().m_archivo));
    QCOMPARE(written(), QStringList{kTaxpayer});
  }

  // Leaving a wrong NIT with Tab and Shift+Tab, again and again: each time
  // exactly one box, and the cursor back in the field.
  void everyTabFromARefusedNitShowsOneBox() {
    ZEQ_STEP(Js(QStringLiteral("document.C.c2.value = '%1'; 1").arg(kTaxpayer)));
    QVERIFY(PageMarker::Install(m_driver));
    ShownWindows<QMessageBox> boxes;
    boxes.onShow = [&](QMessageBox* box) { PressWhenActive(box, QStringLiteral("Return")); };
    ZEQ_STEP(ClickInto(QStringLiteral("c6")));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("18")}));
    const int tries = 100;
    for (int i = 0; i < tries; ++i) {
      QVERIFY(Xdo({QStringLiteral("key"), i % 2 ? QStringLiteral("shift+Tab") : QStringLiteral("Tab")}));
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     return boxes.shown > i && !QApplication::activeModalWidget() &&
                            Frame()->isActiveWindow() &&
                            Js(QStringLiteral("document.hasFocus() && document.activeElement.name"))
                                    .toString() == QLatin1String("c6");
                   },
                   30000),
               qPrintable(QStringLiteral("try %1").arg(i)));
      QVERIFY2(PageMarker::SendAndWait(m_driver), qPrintable(QStringLiteral("try %1").arg(i)));
      QVERIFY2(boxes.shown == i + 1 && !QApplication::activeModalWidget(),
               qPrintable(QStringLiteral("try %1: %2 boxes").arg(i).arg(boxes.shown)));
    }
  }

  // Waits until no box is up and the cursor is back in `field` of the page.
  bool CursorBackIn(const QString& field) {
    return QTest::qWaitFor(
        [&] {
          return !QApplication::activeModalWidget() && Frame()->isActiveWindow() &&
                 Js(QStringLiteral("document.hasFocus() && document.activeElement.name"))
                         .toString() == field;
        },
        30000);
  }

  // A wrong NIT left once: its box is answered and the cursor is back in the
  // field. What the user does next, at once, brings the field's check and its
  // box again: each such box is the plain one, with no offer to stop the
  // page's boxes, since it follows the user's own key.
  void boxesThatFollowTheUsersKeysArePlain_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("Tab again at once") << "Tab";
    QTest::newRow("Shift+Tab again at once") << "shift+Tab";
    QTest::newRow("About from its menu") << "alt+c Return";
    QTest::newRow("print preview from its menu") << "alt+a p";
  }
  void boxesThatFollowTheUsersKeysArePlain() {
    QFETCH(QString, keys);
    ShownWindows<QMessageBox> boxes;
    QList<bool> offered;
    boxes.onShow = [&](QMessageBox* box) {
      offered << (box->checkBox() != nullptr);
      PressWhenActive(box, QStringLiteral("Return"));
    };
    // About and the preview are closed once the box over them is answered.
    ShownWindows<QDialog> dialogs;
    dialogs.onShow = [&](QDialog* dialog) {
      if (!qobject_cast<QMessageBox*>(dialog))
        QTimer::singleShot(1500, dialog, [dialog] { PressWhenActive(dialog, QStringLiteral("Escape")); });
    };
    ZEQ_STEP(ClickInto(QStringLiteral("c2")));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("60")}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown == 1; }, 30000));
    QVERIFY(CursorBackIn(QStringLiteral("c2")));
    QVERIFY(Xdo(QStringList{QStringLiteral("key")} + keys.split(u' ')));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown >= 2; }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000));
    QCOMPARE(offered, QList<bool>(offered.size(), false));
    QVERIFY(Frame()->isVisible());
    QCOMPARE(Js(QStringLiteral("document.C.c2.value")).toString(), QStringLiteral("60"));
    Js(QStringLiteral("document.C.c2.value = ''; 1"));  // the next form leaves quietly
  }

  // The second box of a wrong field, closed through the window manager (Alt+F4
  // or the close button of its title bar), is "Aceptar": the program stays,
  // with what was typed, and the cursor is back in the field.
  void boxClosedThroughTheWindowManagerIsAceptar_data() {
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("Alt+F4") << false;
    QTest::newRow("close button of the title bar") << true;
  }
  void boxClosedThroughTheWindowManagerIsAceptar() {
    QFETCH(bool, closeButton);
    ShownWindows<QMessageBox> boxes;
    boxes.onShow = [&](QMessageBox* box) {
      if (boxes.shown == 1) {
        PressWhenActive(box, QStringLiteral("Return"));
        return;
      }
      if (!closeButton) {
        PressWhenActive(box, QStringLiteral("alt+F4"));
        return;
      }
      // The window manager's close button, at the right end of the title bar.
      // A click that came before the window manager had drawn the frame goes
      // nowhere: it is given again each second once the frame is known (the
      // click itself raises the box, so it need not be active), and after 20 s
      // the box is closed and the test failed, whatever happened meanwhile,
      // instead of waiting for ever.
      auto* poll = new QTimer(box);
      auto ticks = std::make_shared<int>(0);
      QObject::connect(poll, &QTimer::timeout, box, [box, ticks] {
        if (++*ticks > 400) {
          box->close();
          QFAIL("the close button never closed the box");
        }
        const QRect frame = box->frameGeometry();
        const int titleBar = box->geometry().top() - frame.top();
        if (titleBar < 8) return;  // the frame is not known yet
        if (*ticks % 20 != 0) return;
        const QPoint at(frame.right() - titleBar / 2 - 2, frame.top() + titleBar / 2);
        QVERIFY(Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")}));
      });
      poll->start(50);
    };
    QVERIFY(PageMarker::Install(m_driver));
    ZEQ_STEP(ClickInto(QStringLiteral("c3")));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("Ana Perez")}));
    ZEQ_STEP(ClickInto(QStringLiteral("c2")));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("60")}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown == 1; }, 30000));
    QVERIFY(CursorBackIn(QStringLiteral("c2")));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown == 2 && !boxes.last; }, 30000));
    QVERIFY(CursorBackIn(QStringLiteral("c2")));
    // Nothing came after: no third box, and the window stays.
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QVERIFY(Frame()->isVisible());
    QCOMPARE(boxes.shown, 2);
    QCOMPARE(Js(QStringLiteral("[document.C.c3.value, document.C.c2.value].join('|')")).toString(),
             QStringLiteral("Ana Perez|60"));
    Js(QStringLiteral("document.C.c2.value = ''; 1"));
  }

  // Once the user stops a script's series of boxes, the user's next key or
  // click tells the form's errors again: a wrong field never holds the
  // cursor in silence.
  void stoppedBoxesComeBackWithTheUsersInput() {
    ShownWindows<QMessageBox> boxes;
    QList<bool> offered;
    boxes.onShow = [&](QMessageBox* box) {
      offered << (box->checkBox() != nullptr);
      // From the box's button, Tab goes to the offer, space ticks it.
      PressWhenActive(box, box->checkBox() ? QStringLiteral("Tab space Return") : QStringLiteral("Return"));
    };
    Js(QStringLiteral("window.zeqCajas = 0; setTimeout(function () {"
                      " for (var i = 0; i < 20; ++i) alert('caja ' + i); window.zeqCajas = i; }, 0); 1"));
    QVERIFY(QTest::qWaitFor([&] { return Js(QStringLiteral("window.zeqCajas")).toInt() == 20; }, 60000));
    QCOMPARE(offered, (QList<bool>{false, true}));

    ZEQ_STEP(ClickInto(QStringLiteral("c2")));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("60")}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown == 3; }, 30000));
    QVERIFY(CursorBackIn(QStringLiteral("c2")));
    QCOMPARE(offered.value(2), false);
    Js(QStringLiteral("document.C.c2.value = ''; 1"));
  }

  // A page that loops on alert, in the program as a user runs it: Alt+F4 on
  // its boxes only brings the next one; ticking the offer stops them; the
  // program's window then closes as always.
  void alertLoopStopsByItsOfferAndEndsWithTheWindow() {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ZEQ_ALERT_LOOP_PROGRAM), {QStringLiteral("--alert-loop")});
    QVERIFY(program.waitForStarted());
    const auto run = [](const QStringList& arguments, QByteArray* out = nullptr) {
      QProcess process;
      process.start(arguments.first(), arguments.mid(1));
      const bool ok = process.waitForFinished(10000) && process.exitCode() == 0;
      if (out) *out = process.readAllStandardOutput().trimmed();
      return ok;
    };
    const QString pid = QString::number(program.processId());
    // The program's windows named `name`, as the window manager shows them.
    const auto windows = [&](const QString& name) {
      QByteArray ids;
      run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
           QStringLiteral("--all"), QStringLiteral("--pid"), pid, QStringLiteral("--name"), name},
          &ids);
      return ids.isEmpty() ? QList<QByteArray>() : ids.split('\n');
    };
    const QString box = QStringLiteral("^Zadevadizi57$");
    const auto onBox = [&](const QString& keys) {
      const QList<QByteArray> up = windows(box);
      return !up.isEmpty() &&
             run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                  QString::fromLatin1(up.first())}) &&
             run(QStringList{QStringLiteral("xdotool"), QStringLiteral("key")} + keys.split(u' '));
    };
    const auto settle = [&](int ms) {
      program.waitForFinished(ms);
      return program.state() == QProcess::Running;
    };
    QVERIFY(QTest::qWaitFor([&] { return !windows(box).isEmpty(); }, 60000));
    int closed = 0;
    for (int i = 0; i < 10 && closed < 3; ++i) {
      if (onBox(QStringLiteral("alt+F4"))) ++closed;
      QVERIFY2(settle(700), "Alt+F4 on a box ended the program");
    }
    QCOMPARE(closed, 3);
    QVERIFY(QTest::qWaitFor([&] { return !windows(box).isEmpty(); }, 10000));
    // Ticked, the offer stops the boxes: none for two seconds.
    bool stopped = false;
    for (int i = 0; i < 10 && !stopped; ++i) {
      onBox(QStringLiteral("Tab space Return"));
      QVERIFY(settle(500));
      stopped = true;
      for (int j = 0; j < 8 && stopped; ++j) {
        stopped = windows(box).isEmpty();
        QVERIFY(settle(250));
      }
    }
    QVERIFY(stopped);
    const QList<QByteArray> mainWindow = windows(QStringLiteral(" - Zadevadizi57$"));
    QVERIFY(!mainWindow.isEmpty());
    QVERIFY(run({QStringLiteral("wmctrl"), QStringLiteral("-i"), QStringLiteral("-c"),
                 QStringLiteral("0x%1").arg(mainWindow.first().toULongLong(), 0, 16)}));
    const bool ended = program.waitForFinished(30000);
    if (!ended) program.kill();
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
  }

  // The page's call returns only when the request has ended: while the
  // destination dialog is open, the script waits.
  void requestHoldsThePagesScript() {
    ShownWindows<CDirectorioDestinoDlg> dialogs;
    bool neverActive = false;
    dialogs.onShow = [&](CDirectorioDestinoDlg* dialog) {
      // The user thinks for a second and a half, then presses Esc.
      QTimer::singleShot(1500, dialog, [&, dialog] {
        PressWhenActive(dialog, QStringLiteral("Escape"), &neverActive);
      });
    };
    const QVariantList result =
        Js(QStringLiteral("(function () { var t = Date.now();"
                          " var r = window.external.GeneraArchivo(' <FORMULARIO/>', '%1', '<b></b>', '%1');"
                          " return [Date.now() - t, typeof r]; })()")
               .arg(kTaxpayer),
           20000)
            .toList();
    QCOMPARE(dialogs.shown, 1);
    QVERIFY(!neverActive);
    QCOMPARE(result.size(), 2);
    QVERIFY2(result[0].toDouble() >= 1400, qPrintable(result[0].toString()));
    QCOMPARE(result[1].toString(), QStringLiteral("undefined"));
    QVERIFY(QTest::qWaitFor([&] { return Frame()->isActiveWindow(); }, 5000));
  }

  // A script that calls in a loop gets one request at a time, each ended
  // before the next starts, and the program stays alive.
  void callsInALoopOpenOneDialogAtATime() {
    // The longest test: the suite can leave it to a run of its own beside it.
    if (qEnvironmentVariableIsSet("ZEQ_LOOP_ON_ITS_OWN"))
      QSKIP("runs on its own, as desktop_loop_test");
    ShownWindows<CDirectorioDestinoDlg> dialogs;
    dialogs.onShow = [](CDirectorioDestinoDlg* dialog) {
      QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    };
    const int calls = qEnvironmentVariableIntValue("ZEQ_LOOP_CALLS") > 0
                          ? qEnvironmentVariableIntValue("ZEQ_LOOP_CALLS")
                          : 5000;
    const QVariant done =
        Js(QStringLiteral("(function () { for (var i = 0; i < %1; ++i)"
                          " window.external.GeneraArchivo(' <FORMULARIO/>', '%2', '<b></b>', '%2');"
                          " return i; })()")
               .arg(calls)
               .arg(kTaxpayer),
           600000);
    QCOMPARE(done.toInt(), calls);
    QCOMPARE(dialogs.shown, calls);
    QCOMPARE(dialogs.mostAtOnce, 1);
    QCOMPARE(Js(QStringLiteral("document.C.c1.value.length")).toInt(), 8);  // still answering
  }

  // A generated declaration opened again with Ctrl+Shift+O and the file
  // dialog, typed into as a user does: the caption names the file and the
  // form holds what was generated.
  void declarationReopensThroughTheKeysAndTheDialog() {
    QTemporaryDir out;
    ShownWindows<CDirectorioDestinoDlg> folders;
    folders.onShow = [&](CDirectorioDestinoDlg* dialog) {
      // After the dialog's own start, which fills the path in.
      QTimer::singleShot(0, dialog, [&, dialog] {
        dialog->findChild<QLineEdit*>(QStringLiteral("path"))->setText(out.path());
        PressWhenActive(dialog, QStringLiteral("Return"));
      });
    };
    ShownWindows<QMessageBox> boxes;
    boxes.onShow = [](QMessageBox* box) { PressWhenActive(box, QStringLiteral("Return")); };
    Js(QStringLiteral("document.C.c2.value = '%1'; document.C.c3.value = 'Ana Pérez';"
                      "document.C.c4.value = '%2'; document.C.validar.click(); 1")
           .arg(kTaxpayer, kAccountant),
       30000);
    QVERIFY(QTest::qWaitFor([&] { return boxes.shown == 1 && !QApplication::activeModalWidget(); }, 20000));
    const QString sealed = View()->Output().m_archivo;
    QVERIFY2(QFileInfo(sealed).isFile() && sealed.startsWith(out.path() + u'/'), qPrintable(sealed));
    QVERIFY(m_driver.NewForm());
    QVERIFY(QTest::qWaitForWindowActive(Frame(), 30000));

    ShownWindows<QFileDialog> opens;
    QString title;
    opens.onShow = [&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      auto* poll = new QTimer(dialog);
      QObject::connect(poll, &QTimer::timeout, dialog, [=] {
        if (!dialog->isActiveWindow()) return;
        poll->stop();
        QVERIFY(Xdo({QStringLiteral("type"), sealed}));
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Return")}));
      });
      poll->start(25);
    };
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+shift+o")}));
    QVERIFY(QTest::qWaitFor(
        [&] { return Js(QStringLiteral("document.C.c2.value")).toString() == kTaxpayer; }, 20000));
    QCOMPARE(opens.shown, 1);
    QCOMPARE(title, QStringLiteral("Abrir declaración"));
    QCOMPARE(Frame()->windowTitle(),
             QFileInfo(sealed).fileName() + QStringLiteral(" - Zadevadizi57"));
    QCOMPARE(Js(QStringLiteral("[document.C.c3.value, document.C.c4.value].join('|')")).toString(),
             QStringLiteral("Ana Pérez|") + kAccountant);
    QCOMPARE(boxes.shown, 1);  // no error on the way
  }

  // Closing About or the preview puts the cursor back into the field that
  // had it, with its text and selection, and runs no check of the field's:
  // a wrong NIT there brings no box once the dialog is gone.
  void cursorPutBackAfterADialogRunsNoCheck_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("About") << "alt+c Return";
    QTest::newRow("print preview") << "alt+a p";
  }
  void cursorPutBackAfterADialogRunsNoCheck() {
    QFETCH(QString, keys);
    ShownWindows<QMessageBox> boxes;
    boxes.onShow = [](QMessageBox* box) { PressWhenActive(box, QStringLiteral("Return")); };
    // Leaving the field for the menu may check it once; what counts is what
    // comes after the dialog has closed.
    int boxesAtClose = -1;
    ShownWindows<QDialog> dialogs;
    dialogs.onShow = [&](QDialog* dialog) {
      if (qobject_cast<QMessageBox*>(dialog)) return;
      QObject::connect(dialog, &QDialog::finished, dialog, [&] { boxesAtClose = boxes.shown; });
      QTimer::singleShot(1500, dialog, [dialog] { PressWhenActive(dialog, QStringLiteral("Escape")); });
    };
    ZEQ_STEP(ClickInto(QStringLiteral("c2")));
    QVERIFY(Xdo({QStringLiteral("type"), QStringLiteral("60")}));
    QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("shift+Left")}));
    QVERIFY(PageMarker::Install(m_driver));
    QVERIFY(Xdo(QStringList{QStringLiteral("key")} + keys.split(u' ')));
    QVERIFY(QTest::qWaitFor([&] { return boxesAtClose >= 0; }, 30000));
    QVERIFY(QTest::qWaitFor(
        [&] { return !QApplication::activeModalWidget() && Frame()->isActiveWindow(); }, 30000));
    // A check that the cursor's return ran would show its box before the page
    // takes a marker sent after it.
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QCOMPARE(boxes.shown, boxesAtClose);
    const QString expected = boxesAtClose == 0 ? QStringLiteral("true c2 60 1 2")  // as it was
                                               : QStringLiteral("true c2 60 0 2");  // as the box left it
    QCOMPARE(Js(QStringLiteral("[document.hasFocus(), document.activeElement.name,"
                               " document.activeElement.value, document.activeElement.selectionStart,"
                               " document.activeElement.selectionEnd].join(' ')"))
                 .toString(),
             expected);
    Js(QStringLiteral("document.C.c2.value = ''; 1"));  // the next form leaves quietly
  }

  // A declaration opened again has the cursor in the field that had it
  // before, reached without passing through the first field: a wrong NIT in
  // the first field brings no box.
  void reopenedDeclarationKeepsTheFieldThatHadTheCursor() {
    ShownWindows<QMessageBox> boxes;
    boxes.onShow = [](QMessageBox* box) { PressWhenActive(box, QStringLiteral("Return")); };
    ZEQ_STEP(ClickInto(QStringLiteral("c10")));
    View()->LoadFilled({{QStringLiteral("c2"), QStringLiteral("60")},
                        {QStringLiteral("c10"), kAccountant}});
    QVERIFY(QTest::qWaitFor(
        [&] {
          return Js(QStringLiteral("[document.C.c2.value, document.activeElement.name].join(' ')"))
                     .toString() == QLatin1String("60 c10");
        },
        20000));
    QVERIFY(PageMarker::Install(m_driver));
    QVERIFY(PageMarker::SendAndWait(m_driver));
    QCOMPARE(boxes.shown, 0);
    QCOMPARE(Js(QStringLiteral("[document.activeElement.selectionStart,"
                               " document.activeElement.selectionEnd].join(' ')"))
                 .toString(),
             QStringLiteral("0 %1").arg(kAccountant.size()));
    Js(QStringLiteral("document.C.c2.value = ''; 1"));  // the next form leaves quietly
  }

  // The window starts maximized. Restored as a user does, with a double click
  // on its title bar, it is smaller than the screen's working area, centred on
  // it, and all of it, title bar too, is on the screen; a double click again
  // maximizes it.
  void restoreGivesAWindowInsideTheScreen() {
    const QRect area = Frame()->screen()->availableGeometry();
    QVERIFY(Frame()->isMaximized());
    const auto onTitleBar = [&] {
      const QRect frame = Frame()->frameGeometry();
      const int titleBar = Frame()->geometry().top() - frame.top();
      return QPoint(frame.center().x(), frame.top() + qMax(titleBar / 2, 1));
    };
    const auto doubleClickTitleBar = [&] {
      const QPoint at = onTitleBar();
      return Xdo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                  QStringLiteral("1")});
    };
    QVERIFY2(Frame()->frameGeometry().contains(area.center()) &&
                 Frame()->geometry().width() >= area.width() * 9 / 10,
             qPrintable(QStringLiteral("maximized %1,%2 %3x%4")
                            .arg(Frame()->geometry().x())
                            .arg(Frame()->geometry().y())
                            .arg(Frame()->geometry().width())
                            .arg(Frame()->geometry().height())));

    QVERIFY(doubleClickTitleBar());
    QVERIFY(QTest::qWaitFor([&] { return !Frame()->isMaximized(); }, 10000));
    // The window manager moves and sizes it in more than one step: wait for
    // a frame inside the working area and centred on it, within a deadline.
    QRect frame;
    const auto settled = [&] {
      frame = Frame()->frameGeometry();
      const QPoint off = frame.center() - area.center();
      return area.contains(frame) && frame.width() < area.width() && frame.height() < area.height() &&
             qAbs(off.x()) <= 16 && qAbs(off.y()) <= 32;
    };
    PollUntil(settled, 10000);
    const QString shown = QStringLiteral("frame %1,%2 %3x%4 in %5,%6 %7x%8")
                              .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                              .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    QVERIFY2(area.contains(frame), qPrintable(shown));
    QVERIFY2(frame.width() < area.width() && frame.height() < area.height(), qPrintable(shown));
    QVERIFY2(frame.top() > area.top() && frame.left() > area.left(), qPrintable(shown));
    // Centred, give or take the title bar and borders.
    const QPoint off = frame.center() - area.center();
    QVERIFY2(qAbs(off.x()) <= 16 && qAbs(off.y()) <= 32, qPrintable(shown));
    // The title bar is where the user can take it: the window manager says
    // the frame's top left is on the screen too.
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(Frame()->winId()), QStringLiteral("-frame")});
    QVERIFY(xwininfo.waitForFinished(10000));
    const QString info = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const QRegularExpression corner(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    const QRegularExpressionMatch y = corner.match(info);
    QVERIFY2(y.hasMatch() && y.captured(1).toInt() >= area.top(), qPrintable(info));

    QVERIFY(doubleClickTitleBar());
    QVERIFY(QTest::qWaitFor([&] { return Frame()->isMaximized(); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return Frame()->geometry().width() >= area.width() * 9 / 10; }, 10000));
  }

  // The message pane keeps one left edge: "Preparado" and a command's prompt,
  // shown as the mouse rests on its toolbar button, start at the same x.
  void messagePaneTextsStartAtOneLeftEdge() {
    // The first column of dark pixels in the left half of the status bar.
    const auto textLeft = [&] {
      // The pane lays its label out again after a change of text.
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const QImage image = Frame()->statusBar()->grab().toImage();
      for (int x = 0; x < image.width() / 2; ++x)
        for (int y = 0; y < image.height(); ++y)
          if (qGray(image.pixel(x, y)) < 100) return x;
      return -1;
    };
    const auto at = [](const QPoint& point) {
      return Xdo({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    };
    QWidget* button = Frame()->ToolBar()->widgetForAction(Frame()->Action(CMainFrame::Command::FileNew));
    QVERIFY(button);
    QVERIFY(at(View()->mapToGlobal(View()->rect().center())));
    QVERIFY(QTest::qWaitFor([&] { return Frame()->MessagePaneText() == QStringLiteral("Preparado"); }, 10000));
    const int idle = textLeft();
    QVERIFY(at(button->mapToGlobal(button->rect().center())));
    QVERIFY(QTest::qWaitFor(
        [&] { return Frame()->MessagePaneText() == QStringLiteral("Crea un nuevo documento"); }, 10000));
    const int prompt = textLeft();
    QVERIFY(at(View()->mapToGlobal(View()->rect().center())));
    QVERIFY(idle > 0);
    QCOMPARE(prompt, idle);
  }

  void cleanupTestCase() { m_driver.Stop(); }
};

int main(int argc, char** argv) { return RunProgramTest<DesktopTest>(argc, argv); }

#include "Desktop.test.moc"
