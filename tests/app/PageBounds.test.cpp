// The page's process and document as the program keeps them: a renderer that
// dies or hangs gives way to a whole fresh form, the bridge answers only the
// form, the page asks for no permission and floods no log, and the file
// dialogs open no file to show it.
#include "AppDriver.h"
#include "FifoWatchdog.h"
#include "HostPage.h"
#include "ModalScript.h"
#include "PageZoom.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// What a fresh form gets from the program before its own scripts run: the
// bridge, the gesture guard in front of alert, no peer connections, the
// entry fields' face.
const char kFormHasEverything[] = R"JS(
  [typeof window.external.GeneraArchivo,
   /native code/.test(Function.prototype.toString.call(window.alert)) ? 'bare alert' : 'guard',
   'RTCPeerConnection' in window ? 'peers' : 'no peers',
   document.adoptedStyleSheets.length > 0 ? 'faces' : 'no faces'].join(' ')
)JS";

// Messages of the page's console category that reached the log.
int g_consoleLines = 0;
QtMessageHandler g_previousHandler = nullptr;
void CountConsole(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (context.category && qstrcmp(context.category, "zeq.page.console") == 0) {
    ++g_consoleLines;
    return;
  }
  g_previousHandler(type, context, text);
}
}  // namespace

class PageBoundsTest : public QObject {
  Q_OBJECT
  AppDriver m_driver;

  QWebEnginePage* Page() const { return m_driver.View()->page(); }
  QVariant Js(const QString& code, int timeout = 10000) { return m_driver.Js(code, timeout); }
  // The page's answer, or nothing when it gives none within `timeout` ms (a
  // page held by a loop, or between two documents): no failure.
  QVariant AnswerOrNothing(const QString& code, int timeout) {
    return AskPage(Page(), code, timeout).value;
  }

  // Marks the page shown, so that a fresh one is told from it.
  QString MarkPage() {
    return Js(QStringLiteral("window.zeqViejo = 1; document.C.c1.value")).toString();
  }
  // Waits for a fresh form in place of the marked one.
  bool WaitForReplacement(int timeout) {
    return QTest::qWaitFor(
               [&] {
                 return AnswerOrNothing(
                            QStringLiteral("window.zeqViejo === undefined && !!document.C"), 1000)
                     .toBool();
               },
               timeout) &&
           m_driver.WaitForFreshPage();
  }

  // The form has, or gets within a few seconds, everything it gets at start.
  bool HasEverything() {
    QString has;
    const bool whole = QTest::qWaitFor(
        [&] {
          has = AnswerOrNothing(QLatin1String(kFormHasEverything), 2000).toString();
          return has == QLatin1String("function guard no peers faces");
        },
        10000);
    if (!whole) qWarning("the form has: %s", qPrintable(has));
    return whole;
  }

  // One generation through the bridge into `folder`; true when its file is there.
  bool GenerateInto(const QString& folder) {
    ModalScript script;
    script.Then([folder](QWidget* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("path"))->setText(folder);
      dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    script.Then([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
    Js(QStringLiteral(
        "window.external.GeneraArchivo(' <FORMULARIO NUMERO=\"1\"> <CODIGO_FORMULARIO>8"
        "</CODIGO_FORMULARIO> <NIT>1234</NIT> <NOMBRE>Ana Pérez</NOMBRE> <CASILLAS> </CASILLAS> "
        "</FORMULARIO> ', '123400572612', '<b></b>', '1234'); 1"));
    return QTest::qWaitFor([&] { return script.Done(); }, 30000) &&
           QFileInfo(folder + QStringLiteral("/1234/57/ZEQ-123400572612")).isFile();
  }

private slots:
  void initTestCase() { QVERIFY(m_driver.Start()); }

  // Accepts the program's box, keeping its message in `said`.
  static std::function<void(QWidget*)> AcceptNoting(QString* said) {
    return [said](QWidget* box) {
      if (auto* message = qobject_cast<QMessageBox*>(box)) *said = message->text();
      qobject_cast<QDialog*>(box)->accept();
    };
  }

  // The renderer killed as the kernel kills it: a message, then a fresh form
  // with all it had at start, the zoom the taxpayer chose, and a Generar
  // that writes its files.
  void killedRendererGivesAWholeFreshForm() {
    m_driver.View()->Zoom().Step(2);
    const int zoom = m_driver.View()->Zoom().Percent();
    const qreal factor = m_driver.View()->zoomFactor();
    MarkPage();
    QString said;
    ModalScript script;
    script.Then(AcceptNoting(&said));
    const qint64 renderer = Page()->renderProcessPid();
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 15000));
    QVERIFY2(said.contains(QStringLiteral("El formulario se cerró inesperadamente")), qPrintable(said));
    QVERIFY(WaitForReplacement(20000));
    QVERIFY(Page()->renderProcessPid() != renderer);
    QVERIFY(HasEverything());
    QCOMPARE(m_driver.View()->Zoom().Percent(), zoom);
    QCOMPARE(m_driver.View()->zoomFactor(), factor);
    QTemporaryDir out;
    QVERIFY(GenerateInto(out.path()));
    m_driver.View()->Zoom().Reset();
  }

  // A page stuck in a script loop: New ends its process after a few seconds
  // and gives a fresh form with a new serial.
  void newReplacesAPageStuckInALoop() {
    const QString serial = MarkPage();
    QVERIFY(!serial.isEmpty());
    Js(QStringLiteral("setTimeout(function () { for (;;) {} }, 50); 1"));
    QVERIFY(PollUntil([&] { return !AskPage(Page(), QStringLiteral("1"), 250).answered; }, 5000));
    ModalScript script;
    script.Then([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
    m_driver.Frame()->Action(CMainFrame::Command::FileNew)->trigger();
    QVERIFY(WaitForReplacement(30000));
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 5000));
    // The serial's random digits may repeat; its time differs after the wait.
    QVERIFY(Js(QStringLiteral("document.C.c1.value")).toString() != serial);
    QVERIFY(HasEverything());
  }

  // A page stuck in a loop with nothing on the screen: after a while the
  // program ends its process by itself, says so, and gives a fresh form.
  void stuckPageComesBackByItself() {
    QVERIFY(m_driver.NewForm());
    MarkPage();
    QString said;
    ModalScript script;
    script.Then(AcceptNoting(&said));
    Js(QStringLiteral("setTimeout(function () { for (;;) {} }, 50); 1"));
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 40000));
    QVERIFY2(said.contains(QStringLiteral("El formulario se cerró inesperadamente")), qPrintable(said));
    QVERIFY(WaitForReplacement(20000));
    QVERIFY(HasEverything());
  }

  // An enumerable getter that the page puts on Object.prototype sees none of
  // the bridge's objects: not its bounds, not a call's key or message.
  void inheritedGetterNeverSeesTheBridge() {
    QVERIFY(m_driver.NewForm());
    ModalScript cancel;
    cancel.Then([](QWidget* dialog) {
      dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    Js(QStringLiteral(R"JS(
      window.zeqSeen = [];
      Object.defineProperty(Object.prototype, 'zeqEspia', {
        enumerable: true, configurable: true,
        get: function () {
          var own = [];
          for (var k in this) if (k !== 'zeqEspia') own.push(k + '=' + String(this[k]));
          window.zeqSeen.push(own.join(','));
          return undefined;
        }
      });
      window.external.GeneraArchivo(' <FORMULARIO/>', '4321', 'secreto', '1357');
      delete Object.prototype.zeqEspia;
      1
    )JS"));
    QVERIFY(QTest::qWaitFor([&] { return cancel.Done(); }, 10000));
    QCOMPARE(Js(QStringLiteral("window.zeqSeen.join(' | ')")).toString(), QString());
  }

  // A page that goes to another document, about:blank first of all, stays
  // the form; a request from any other document gets no window.
  void foreignDocumentIsRefused_data() {
    QTest::addColumn<QString>("go");
    QTest::newRow("about:blank") << QStringLiteral("location.href = 'about:blank'");
    QTest::newRow("about:srcdoc") << QStringLiteral("location.href = 'about:srcdoc'");
    QTest::newRow("data") << QStringLiteral("location.href = 'data:text/html,<p>x'");
    QTest::newRow("replace") << QStringLiteral("location.replace('about:blank')");
  }
  void foreignDocumentIsRefused() {
    QFETCH(QString, go);
    QVERIFY(m_driver.NewForm());
    ModalScript none;
    PageLog log;
    MarkPage();
    Js(go + QStringLiteral("; 1"));
    // The program refuses the navigation (it says so), and the marked form
    // stays; or it gives a fresh form back in place of the document the page
    // reached. A data: address for the whole page the engine drops without
    // a word: for that, nothing is left but to look until a deadline.
    const auto refused = [&] {
      return !log.Lines().filter(QStringLiteral("navigation refused")).isEmpty();
    };
    bool replaced = false;
    PollUntil(
        [&] {
          replaced = AnswerOrNothing(
                         QStringLiteral("window.zeqViejo === undefined && !!document.C"), 500)
                         .toBool();
          return replaced || refused();
        },
        5000);
    if (replaced) QVERIFY(m_driver.WaitForFreshPage());
    QVERIFY(m_driver.PageCaughtUp());
    QCOMPARE(Js(QStringLiteral("document.URL")).toString(), QStringLiteral("res:/131"));
    QVERIFY(Js(QStringLiteral("!!document.C")).toBool());
    QCOMPARE(none.Answered(), 0);
  }

  // location.reload() gives the form back, working, never an error page.
  void reloadKeepsTheForm() {
    QVERIFY(m_driver.NewForm());
    MarkPage();
    Js(QStringLiteral("location.reload(); 1"));
    QVERIFY(WaitForReplacement(20000));
    QCOMPARE(Js(QStringLiteral("document.URL")).toString(), QStringLiteral("res:/131"));
    QVERIFY(HasEverything());
  }

  // Permissions the page asks for are refused at once, with no window.
  void permissionsAreRefusedAtOnce() {
    QVERIFY(m_driver.NewForm());
    ModalScript none;
    Js(QStringLiteral(R"JS(
      window.zeqAnswers = {};
      function note(name, p) {
        Promise.resolve().then(p).then(function (v) { zeqAnswers[name] = String(v); },
                                       function (e) { zeqAnswers[name] = 'refused'; });
      }
      note('notification', function () { return Notification.requestPermission(); });
      note('geolocation', function () {
        return new Promise(function (ok, no) { navigator.geolocation.getCurrentPosition(ok, no); });
      });
      note('camera', function () { return navigator.mediaDevices.getUserMedia({video: true}); });
      note('midi', function () { return navigator.requestMIDIAccess({sysex: true}); });
      1
    )JS"));
    QVERIFY(QTest::qWaitFor(
        [&] { return Js(QStringLiteral("Object.keys(zeqAnswers).length")).toInt() == 4; }, 3000));
    const QVariantMap answers = Js(QStringLiteral("zeqAnswers")).toMap();
    QCOMPARE(answers.value(QStringLiteral("notification")).toString(), QStringLiteral("denied"));
    for (const char* name : {"geolocation", "camera", "midi"})
      QCOMPARE(answers.value(QLatin1String(name)).toString(), QStringLiteral("refused"));
    QCOMPARE(none.Answered(), 0);
  }

  // The page's console goes nowhere unless its category is asked for, and
  // then only up to a bound per form.
  void consoleIsQuietAndBounded() {
    struct Capture {
      Capture() { g_previousHandler = qInstallMessageHandler(CountConsole); }
      ~Capture() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(g_previousHandler);
      }
    } capture;
    // Run after the call returns: the engine takes its time over each
    // message. The page's box after them reaches the program after every one
    // of them (both come the same way, in order): once it is answered, all
    // the messages are in.
    const auto flood = [this] {
      ModalScript end;
      end.Then([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
      Js(QStringLiteral("window.zeqDone = false; setTimeout(function () {"
                        "  for (var i = 0; i < 150; ++i) { console.error('x'.repeat(300)); console.log(i); }"
                        "  alert('fin'); window.zeqDone = true; }, 0); 1"));
      return PollUntil([&] { return end.Done() && Js(QStringLiteral("window.zeqDone")).toBool(); },
                       20000);
    };
    g_consoleLines = 0;
    QVERIFY(flood());
    const int quiet = g_consoleLines;
    QLoggingCategory::setFilterRules(QStringLiteral("zeq.page.console=true"));
    MarkPage();
    m_driver.Frame()->Action(CMainFrame::Command::FileNew)->trigger();
    QVERIFY(WaitForReplacement(15000));
    g_consoleLines = 0;
    QVERIFY(flood());
    const int asked = g_consoleLines;
    QCOMPARE(quiet, 0);
    QVERIFY2(asked > 0 && asked <= 201, qPrintable(QString::number(asked)));
  }

  // A file of the folder shown in "Abrir declaración" swapped again and
  // again with a FIFO by another process, as fast as it can: the dialog
  // follows the changes without ever opening the FIFO.
  void dialogNeverOpensASwappedFifo() {
    QTemporaryDir folder, spare;
    const QByteArray name = QFile::encodeName(folder.filePath(QStringLiteral("ZEQ-123400572612")));
    const QByteArray fifo = QFile::encodeName(spare.filePath(QStringLiteral("ZEQ-123400572612")));
    QFile plain(QString::fromLocal8Bit(name));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("x") == 1);
    plain.close();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    std::atomic<int> swaps{0};
    std::optional<FifoWatchdog> watchdog;
    ModalScript script;
    script.Then([&](QWidget* widget) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      QVERIFY(dialog);
      const QString shown = QString::fromLocal8Bit(name.left(name.lastIndexOf('/')));
      dialog->setDirectory(shown);
      // The dialog lists the folder in the background: the file is shown first.
      auto* model = dialog->findChild<QFileSystemModel*>();
      const QString file = QString::fromLocal8Bit(name);
      if (!model || !PollUntil([&] { return model->index(file).isValid(); }, 10000)) {
        dialog->reject();
        QFAIL("the dialog never listed the folder");
      }
      // The FIFO and the file change places for four seconds, the last time
      // with the FIFO left in the shown folder; then the watchdog frees
      // whatever waits on it, even with the program's thread held.
      std::atomic<bool> swapped{false};
      std::thread swapper([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < end || swaps % 2 == 0) {
          if (::syscall(SYS_renameat2, AT_FDCWD, name.constData(), AT_FDCWD, fifo.constData(),
                        RENAME_EXCHANGE) != 0)
            break;
          ++swaps;
          std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        watchdog.emplace(name.toStdString(), 1);
        swapped = true;
      });
      // The dialog follows the changes meanwhile.
      const bool ended = PollUntil([&] { return swapped.load(); }, 30000);
      swapper.join();
      if (!ended) {
        dialog->reject();
        QFAIL("the swaps never ended");
      }
      // The last change shown too: the FIFO in the file's place. A dialog
      // that never shows it leaves nothing more to wait for.
      PollUntil([&] { return !model->fileInfo(model->index(file)).isFile(); }, 5000);
      dialog->reject();
    });
    m_driver.Frame()->Action(CMainFrame::Command::FileReopen)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 30000));
    QVERIFY2(swaps > 100 && swaps % 2 == 1, qPrintable(QString::number(swaps)));
    QVERIFY(watchdog);
    QVERIFY2(!watchdog->Stop(), "the dialog opened the FIFO");
  }

  void cleanupTestCase() { m_driver.Stop(); }
};

int main(int argc, char** argv) { return RunProgramTest<PageBoundsTest>(argc, argv); }

#include "PageBounds.test.moc"
