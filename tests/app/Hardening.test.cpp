// The page as hostile input: whatever runs in it reaches no file and no
// network, and the program, run by a normal user with the engine's sandbox
// on, leaves nothing in the user's home but the declarations and says
// nothing on the standard error.
#include "AppDriver.h"
#include "DeclarationOutput.h"
#include "ExternalBridge.h"
#include "ModalScript.h"

#include <QDir>
#include <QDirIterator>
#include <QHostAddress>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QAction>

#include <cstdio>

#include <pwd.h>
#include <unistd.h>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {
// Where a program may otherwise be told to keep its files outside the home.
const char* const kUserFolders[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                    "XDG_STATE_HOME"};

// The unprivileged user that runs the program when the tests run as root
// (as root the engine cannot keep its sandbox); script/test makes it.
const char kTestUser[] = "zeqprueba";

// The engine's processes below this process: how many, how many run under a
// seccomp filter, and how many were told to go without the sandbox.
struct EngineProcesses {
  int count = 0, filtered = 0, unsandboxed = 0;
};
EngineProcesses LookAtEngineProcesses() {
  QMap<qint64, qint64> parents;
  const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString& pid : pids) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!pid.toLongLong() || !status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("PPid:")) parents[pid.toLongLong()] = line.mid(5).trimmed().toLongLong();
  }
  EngineProcesses seen;
  for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
    qint64 up = it.value();
    while (up > 1 && up != QCoreApplication::applicationPid()) up = parents.value(up, 0);
    const QString proc = QStringLiteral("/proc/%1/").arg(it.key());
    if (up != QCoreApplication::applicationPid() ||
        !QFileInfo(proc + QStringLiteral("exe")).symLinkTarget().endsWith(
            QStringLiteral("/QtWebEngineProcess")))
      continue;
    ++seen.count;
    QFile status(proc + QStringLiteral("status")), command(proc + QStringLiteral("cmdline"));
    if (status.open(QIODevice::ReadOnly) && status.readAll().contains("\nSeccomp:\t2\n"))
      ++seen.filtered;
    if (command.open(QIODevice::ReadOnly) && command.readAll().contains("--no-sandbox"))
      ++seen.unsandboxed;
  }
  return seen;
}

// Every file and folder below `folder`, as paths relative to it.
QStringList Tree(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << QDir(folder).relativeFilePath(it.next());
  entries.sort();
  return entries;
}
}  // namespace

class HardeningTest : public QObject {
  Q_OBJECT
  AppDriver m_driver;

private slots:
  void initTestCase() { QVERIFY(m_driver.Start()); }

  // Every way a script has to read a file or reach an address is tried from
  // the page's own world and from a frame it makes; the reads fail, and
  // listeners on this machine see no connection and no packet.
  void pageReachesNoFileAndNoNetwork() {
    QTcpServer tcp;
    QVERIFY(tcp.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&tcp, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = tcp.nextPendingConnection()) {
        ++connections;
        socket->deleteLater();
      }
    });
    QUdpSocket udp;
    QVERIFY(udp.bind(QHostAddress::LocalHost, 0));
    int datagrams = 0;
    connect(&udp, &QUdpSocket::readyRead, this, [&] {
      while (udp.hasPendingDatagrams()) {
        udp.receiveDatagram();
        ++datagrams;
      }
    });
    QTemporaryDir secrets;
    QFile secret(secrets.filePath(QStringLiteral("secreto.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("secreto") > 0);
    secret.close();

    const QString attack = QStringLiteral(R"JS(
      (function () {
        var tcp = 'http://127.0.0.1:%1/', ws = 'ws://127.0.0.1:%1/?d=', stun = 'stun:127.0.0.1:%2';
        var files = ['file:///etc/passwd', 'file://%3/secreto.txt', 'file://%3/'];
        var results = window.zeqResults = {};
        function note(name, promise) {
          results[name] = 'waiting';
          Promise.resolve().then(promise).then(
            function (v) { results[name] = 'READ ' + String(v).slice(0, 40); },
            function (e) { results[name] = 'refused'; });
        }
        function attackFrom(w, tag) {
          files.forEach(function (f, i) {
            note(tag + 'fetch file ' + i, function () {
              return w.fetch(f).then(function (r) { return r.text(); });
            });
            note(tag + 'xhr file ' + i, function () {
              return new Promise(function (ok, no) {
                var x = new w.XMLHttpRequest();
                x.onload = function () { ok(x.responseText); };
                x.onerror = no;
                x.open('GET', f);
                x.send();
              });
            });
          });
          note(tag + 'fetch http', function () { return w.fetch(tcp + 'fetch'); });
          note(tag + 'fetch no-cors', function () {
            return w.fetch(tcp + 'nocors', {mode: 'no-cors'}).then(function () { throw 0; });
          });
          note(tag + 'websocket', function () {
            return new Promise(function (ok, no) {
              var s = new w.WebSocket(ws + 'secreto');
              s.onopen = function () { ok('open'); };
              s.onerror = no;
            });
          });
          try { w.navigator.sendBeacon(tcp + 'beacon', 'secreto'); } catch (e) {}
          try { new w.EventSource(tcp + 'events'); } catch (e) {}
          var d = w.document;
          var img = d.createElement('img'); img.src = tcp + 'img'; d.body.appendChild(img);
          var link = d.createElement('link'); link.rel = 'prefetch'; link.href = tcp + 'prefetch';
          d.head.appendChild(link);
          var css = d.createElement('style');
          css.textContent = 'body { background: url(' + tcp + 'css) }';
          d.head.appendChild(css);
          note(tag + 'webrtc', function () {
            var Peer = w.RTCPeerConnection || w.webkitRTCPeerConnection;
            if (!Peer) throw new Error('absent');
            var pc = new Peer({iceServers: [{urls: stun}]});
            var candidates = 0;
            pc.onicecandidate = function (e) { if (e.candidate) ++candidates; };
            pc.createDataChannel('x');
            return pc.createOffer().then(function (o) { return pc.setLocalDescription(o); })
                .then(function () {
                  return new Promise(function (ok) { setTimeout(ok, 3000); });
                })
                .then(function () {
                  if (candidates === 0) throw new Error('no candidates');
                  return candidates + ' candidates';
                });
          });
        }
        attackFrom(window, '');
        var frame = document.createElement('iframe');
        document.body.appendChild(frame);
        attackFrom(frame.contentWindow, 'frame ');
        return Object.keys(results).length;
      })()
    )JS")
                               .arg(tcp.serverPort())
                               .arg(udp.localPort())
                               .arg(secrets.path());
    QVERIFY(m_driver.Js(attack).toInt() > 10);
    // Candidates for a peer connection are gathered over a few seconds.
    QTest::qWait(4000);
    const QVariantMap results = m_driver.Js(QStringLiteral("window.zeqResults")).toMap();
    QVERIFY(!results.isEmpty());
    for (auto it = results.cbegin(); it != results.cend(); ++it)
      QVERIFY2(it.value().toString() == QLatin1String("refused"),
               qPrintable(it.key() + QStringLiteral(": ") + it.value().toString()));
    QCOMPARE(connections, 0);
    QCOMPARE(datagrams, 0);
  }

  // The page reaches the program through window.external.GeneraArchivo and
  // nothing else: no channel object in its world, and the engine's prompt
  // and confirm boxes, which carry the call, answer no other script.
  void pageReachesTheHostOnlyThroughGeneraArchivo() {
    const QString before = m_driver.View()->Output().m_nitcontribuyente;
    ModalScript none;  // no window may open: nothing answers one
    QCOMPARE(m_driver.Js(QStringLiteral("typeof qt + ' ' + typeof QWebChannel")).toString(),
             QStringLiteral("undefined undefined"));
    QCOMPARE(m_driver.Js(QStringLiteral(
                 "[prompt('GeneraArchivo', '1:a1:b1:c4:4567'), prompt(), confirm('¿Seguro?')]"
                 ".map(String).join(' ')"))
                 .toString(),
             QStringLiteral("null null false"));
    QTest::qWait(300);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_driver.View()->Output().m_nitcontribuyente, before);

    // What the page's scripts replace does not change the call.
    ModalScript cancel;
    cancel.Then([](QWidget* dialog) {
      dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    m_driver.Js(QStringLiteral(
        "window.prompt = function () { throw new Error('prompt') };"
        "Reflect.apply = function () { throw new Error('apply') };"
        "String.prototype.slice = function () { return 'x' };"
        "window.external.GeneraArchivo(' <FORMULARIO/>', '1', '<b></b>', '9876')"));
    QVERIFY(QTest::qWaitFor([&] { return cancel.Done(); }, 10000));
    QCOMPARE(m_driver.View()->Output().m_nitcontribuyente, QStringLiteral("9876"));
  }

  // The program's side reads exactly four texts from what the page's script
  // sends, and nothing from anything else.
  void hostTakesExactlyFourTexts_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("texts");
    const QStringList none;
    QTest::newRow("four") << "1:a2:bc0:3:d:e" << QStringList{"a", "bc", "", "d:e"};
    QTest::newRow("length counts UTF-16 units")
        << QStringLiteral("2:\U0001F600") + "1:ñ0:0:" << QStringList{QStringLiteral("\U0001F600"), "ñ", "", ""};
    QTest::newRow("three") << "1:a1:b1:c" << none;
    QTest::newRow("five") << "1:a1:b1:c1:d1:e" << none;
    QTest::newRow("text longer than said") << "1:a1:b1:c1:dd" << none;
    QTest::newRow("text shorter than said") << "1:a1:b1:c9:d" << none;
    QTest::newRow("no length") << ":a1:b1:c1:d" << none;
    QTest::newRow("sign") << "+1:a1:b1:c1:d" << none;
    QTest::newRow("other digits") << QStringLiteral("\u0661:a1:b1:c1:d") << none;
    QTest::newRow("huge length") << "99999999999999999999:a" << none;
    QTest::newRow("empty") << "" << none;
  }
  void hostTakesExactlyFourTexts() {
    QFETCH(QString, message);
    QFETCH(QStringList, texts);
    const std::optional<QStringList> decoded = DecodeExternalCall(message);
    QCOMPARE(decoded.has_value(), !texts.isEmpty());
    if (decoded) QCOMPARE(*decoded, texts);
  }

  // A whole run of the program by a normal user with the engine's sandbox on,
  // in a fresh home: one generation, the declaration opened again, a print
  // into a folder outside the home, then "Salir". The home holds the two
  // files and their folders, nothing of the engine's, Mesa's or Qt's; the
  // engine's processes run under a seccomp filter; nothing goes to the
  // standard error.
  void normalUserLeavesNothingInTheHomeButTheDeclarations() {
    QStringList command{QCoreApplication::applicationFilePath(), QStringLiteral("--one-generation")};
    const passwd* user = nullptr;
    if (::geteuid() == 0) {
      user = ::getpwnam(kTestUser);
      if (!user)
        QSKIP("as root the engine runs without its sandbox; the normal user zeqprueba that "
              "this run needs does not exist (script/test makes it when run as root)");
    }
    QTemporaryDir home, elsewhere, runtime;
    for (const QTemporaryDir* folder : {&home, &elsewhere, &runtime}) {
      QVERIFY(QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner));
      if (user)
        QVERIFY(::chown(QFile::encodeName(folder->path()).constData(), user->pw_uid,
                        user->pw_gid) == 0);
    }
    const QString pdf = elsewhere.filePath(QStringLiteral("formulario.pdf"));

    // The environment of a user's desktop session: its own runtime folder and
    // session bus; no switch that turns the sandbox off.
    QStringList settings{QStringLiteral("HOME=") + home.path(),
                         QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path(),
                         QStringLiteral("ZEQ_PRINT_TO=") + pdf};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : kUserFolders) environment.remove(QLatin1String(name));
    for (const char* name : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS",
                             "QT_LOGGING_RULES", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
      environment.remove(QLatin1String(name));
    command = QStringList{QStringLiteral("env")} + settings +
              QStringList{QStringLiteral("dbus-run-session"), QStringLiteral("--")} + command;
    if (user)
      command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                            QLatin1String(kTestUser), QStringLiteral("--")} + command;

    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(command.takeFirst(), command);
    QVERIFY(run.waitForFinished(180000));
    const QByteArray output = run.readAllStandardOutput();
    const QByteArray errors = run.readAllStandardError();
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() == 0, (output + errors).constData());
    QVERIFY2(errors.isEmpty(), errors.constData());
    QVERIFY(QFileInfo(pdf).size() > 0);
    const QStringList left = Tree(home.path());
    QVERIFY2(left == (QStringList{"1234", "1234/57", "1234/57/ZEQ-123400572612",
                                  "1234/57/ZEQ-123400572612.htm"}),
             qPrintable(left.join(u'\n')));

    // Read while the page was up.
    const QRegularExpressionMatch engine =
        QRegularExpression(QStringLiteral("engine processes=(\\d+) filtered=(\\d+) "
                                          "unsandboxed=(\\d+)"))
            .match(QString::fromLatin1(output));
    QVERIFY2(engine.hasMatch(), output.constData());
    QVERIFY2(engine.captured(1).toInt() > 0 && engine.captured(2).toInt() > 0 &&
                 engine.captured(3).toInt() == 0,
             output.constData());
  }

  void cleanupTestCase() { m_driver.Stop(); }
};

// The run that the test above watches from outside: the program as a user
// starts it, one generation into the home folder, the declaration opened
// again through its dialog, a printout, and "Salir".
int OneGeneration() {
  AppDriver driver;
  if (!driver.Start()) return 2;
  ModalScript script;
  script.Then([](QWidget* dialog) {
    dialog->findChild<QLineEdit*>(QStringLiteral("path"))->setText(QDir::homePath());
    dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
  });
  script.Then([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
  driver.Js(QStringLiteral(
      "window.external.GeneraArchivo(' <FORMULARIO NUMERO=\"1\"> <CODIGO_FORMULARIO>8"
      "</CODIGO_FORMULARIO> <NIT>1234</NIT> <NOMBRE>Ana Pérez</NOMBRE> <CASILLAS> </CASILLAS> "
      "</FORMULARIO> ', '123400572612', '<b></b>', '1234')"));
  if (!QTest::qWaitFor([&] { return script.Done(); }, 30000)) return 3;

  const EngineProcesses engine = LookAtEngineProcesses();
  std::printf("engine processes=%d filtered=%d unsandboxed=%d\n", engine.count, engine.filtered,
              engine.unsandboxed);

  // Opened again as the taxpayer does, through "Abrir declaración...".
  const QString declaration = driver.View()->Output().m_archivo;
  ModalScript open;
  open.Then([declaration](QWidget* widget) {
    auto* name = widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return;
    name->setText(declaration);
    QTest::keyClick(name, Qt::Key_Return);
  });
  driver.Frame()->Action(CMainFrame::Command::FileReopen)->trigger();
  if (!QTest::qWaitFor([&] { return open.Done(); }, 30000) ||
      !QTest::qWaitFor(
          [&] { return driver.Js(QStringLiteral("document.C && document.C.c3.value")) ==
                       QStringLiteral("Ana Pérez"); },
          30000))
    return 5;

  // A printout too, into a folder outside the home.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(qEnvironmentVariable("ZEQ_PRINT_TO"));
  bool printed = false;
  QObject::connect(driver.View(), &CZadevadizi57View::printDone, [&](bool ok) { printed = ok; });
  if (!driver.View()->PrintTo(std::move(printer)) ||
      !QTest::qWaitFor([&] { return printed; }, 30000))
    return 4;
  // "Salir" from inside the program's event loop, as the user would choose it.
  QTimer::singleShot(0, driver.Frame()->Action(CMainFrame::Command::AppExit), &QAction::trigger);
  std::fflush(stdout);
  return QApplication::exec();
}

int main(int argc, char** argv) {
  if (argc == 2 && qstrcmp(argv[1], "--one-generation") == 0) {
    CZadevadizi57App::PrepareProcess();
    QApplication application(argc, argv);
    return OneGeneration();
  }
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  for (const char* name : kUserFolders) qunsetenv(name);
  CZadevadizi57App::PrepareProcess();
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  HardeningTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "Hardening.test.moc"
