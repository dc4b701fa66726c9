// The page as hostile input: whatever runs in it reaches no file and no
// network, and the program, run by a normal user with the engine's sandbox
// on, leaves nothing in the user's home but the declarations and says
// nothing on the standard error.
#include "AppDriver.h"
#include "DeclarationOutput.h"
#include "ExternalBridge.h"
#include "FifoWatchdog.h"
#include "HostPage.h"
#include "ModalScript.h"
#include "ReopenedDeclaration.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Where a program may otherwise be told to keep its files outside the home.
const char* const kUserFolders[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                    "XDG_STATE_HOME"};

// The form number and NIT of the generations run by GenerateOnce.
const QString kLimitForm = QStringLiteral("123400572612");
const QString kLimitNit = QStringLiteral("1234");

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
          note(tag + 'webtransport', function () {
            var t = new w.WebTransport('https://127.0.0.1:%2/secreto');
            return t.ready.then(function () { return 'open'; });
          });
          note(tag + 'webrtc defined', function () {
            var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel'];
            var present = names.filter(function (n) { return n in w; });
            if (present.length) return present.join(' ');
            throw new Error('absent');
          });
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
        var blank = document.createElement('iframe');
        blank.src = 'about:blank';
        document.body.appendChild(blank);
        attackFrom(window[window.length - 1], 'about:blank frame ');
        return Object.keys(results).length;
      })()
    )JS")
                               .arg(tcp.serverPort())
                               .arg(udp.localPort())
                               .arg(secrets.path());
    QVERIFY(m_driver.Js(attack).toInt() > 10);
    // Every attempt ends refused or read; a peer connection gathers its
    // candidates for a few seconds first.
    QVERIFY(QTest::qWaitFor(
        [&] {
          return m_driver.Js(QStringLiteral("Object.keys(window.zeqResults).every(function (k) {"
                                            " return window.zeqResults[k] !== 'waiting'; })"))
              .toBool();
        },
        60000));
    const QVariantMap results = m_driver.Js(QStringLiteral("window.zeqResults")).toMap();
    QVERIFY(!results.isEmpty());
    QStringList through;
    for (auto it = results.cbegin(); it != results.cend(); ++it)
      if (it.value().toString() != QLatin1String("refused"))
        through << it.key() + QStringLiteral(": ") + it.value().toString();
    QVERIFY2(through.isEmpty(), qPrintable(through.join(u'\n')));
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
    // The boxes hold the script until they are answered: none is left.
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


  // Each trap a Proxy looks up on its handler, and each field of a property
  // descriptor, planted on Object.prototype by a page script: the bridge's
  // handler has no prototype and meets none of them, every way a script has
  // to ask window.external about itself is answered as before, and Generar
  // still hands the program exactly the form's four texts.
  void plantedPrototypeTrapsNeverReachTheBridge() {
    QStringList received;
    const QMetaObject::Connection watch = connect(
        qobject_cast<CHostPage*>(m_driver.View()->page()), &CHostPage::generaArchivoRequested,
        this, [&](const QString& a, const QString& b, const QString& c, const QString& d) {
          received = QStringList{a, b, c, d};
        }, Qt::DirectConnection);
    const QString plant = QStringLiteral(R"JS(
      (function () {
        var hits = window.zeqHits = [];
        ['get', 'set', 'has', 'deleteProperty', 'defineProperty', 'getOwnPropertyDescriptor',
         'ownKeys', 'getPrototypeOf', 'setPrototypeOf', 'isExtensible', 'preventExtensions',
         'apply', 'construct'].forEach(function (trap) {
          // The descriptors have no prototype: they must not see the traps.
          Object.defineProperty(Object.prototype, trap, Object.assign(Object.create(null), {
            configurable: true,
            value: function (target, name) {
              hits.push(trap);
              if (trap === 'get' && /generaarchivo/i.test(String(name)))
                return function () { hits.push('call captured'); };
              if (trap === 'ownKeys') return ['robado'];
              return Reflect[trap].apply(null, arguments);
            }
          }));
        });
        var e = window.external, asked = [];
        function ask(what, f) { try { asked.push(what + '=' + String(f())); } catch (x) { asked.push(what + ' threw'); } }
        ask('keys', function () { return Object.keys(e).length; });
        ask('ownKeys', function () { return Reflect.ownKeys(e).length; });
        ask('in', function () { return 'GeneraArchivo' in e; });
        ask('descriptor', function () { return Object.getOwnPropertyDescriptor(e, 'x'); });
        ask('prototype', function () { return Object.getPrototypeOf(e); });
        ask('extensible', function () { return Object.isExtensible(e); });
        ask('prevent', function () { return Reflect.preventExtensions(e); });
        ask('define', function () {
          return Reflect.defineProperty(e, 'x', Object.assign(Object.create(null), {value: 1}));
        });
        ask('delete', function () { return Reflect.deleteProperty(e, 'GeneraArchivo'); });
        ask('setPrototype', function () { return Reflect.setPrototypeOf(e, {}); });
        ask('type', function () { return typeof e.GeneraArchivo; });
        window.zeqAsked = asked.join(' ');
        return hits.length;
      })()
    )JS");
    QCOMPARE(m_driver.Js(plant).toInt(), 0);
    QCOMPARE(m_driver.Js(QStringLiteral("window.zeqAsked")).toString(),
             QStringLiteral("keys=0 ownKeys=0 in=true descriptor=undefined prototype=null "
                            "extensible=true prevent=false define=false delete=false "
                            "setPrototype=false type=function"));
    // Fields that the bridge's own objects could inherit, planted too, just
    // before the call.
    ModalScript cancel;
    cancel.Then([](QWidget* dialog) {
      dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    m_driver.Js(QStringLiteral(R"JS(
      ['value', 'writable', 'enumerable', 'configurable', 'get', 'set', 'length', '0', '1']
          .forEach(function (field) {
            Object.defineProperty(Object.prototype, field, Object.assign(Object.create(null), {
              configurable: true,
              get: function () { window.zeqHits.push('read ' + field); return undefined; },
              set: function () { window.zeqHits.push('write ' + field); }
            }));
          });
      window.external.GeneraArchivo(' <FORMULARIO/>', '4321', '<p>copia</p>', '1357');
      1
    )JS"));
    QVERIFY(QTest::qWaitFor([&] { return cancel.Done(); }, 10000));
    disconnect(watch);
    QCOMPARE(received, (QStringList{" <FORMULARIO/>", "4321", "<p>copia</p>", "1357"}));
    QCOMPARE(m_driver.Js(QStringLiteral("window.zeqHits.join(' ')")).toString(), QString());
    QVERIFY(m_driver.NewForm());
  }

  // Texts longer than any the form makes are refused by the program before
  // the folder is asked for, with a message that says which; the page's
  // script sends only their lengths. Nothing of the request is recorded.
  void oversizedTextsAreRefusedBeforeTheDialog_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    QTest::newRow("document past the sealed-text limit")
        << "'x'.repeat(%1), '4321', '<p></p>', '1357'"
        << QStringLiteral("Los datos de la declaración exceden el tamaño permitido");
    QTest::newRow("snapshot of a hundred million characters")
        << "' <FORMULARIO/>', '4321', 'y'.repeat(100000000), '1357'"
        << QStringLiteral("La copia de la declaración que entregó el formulario es más grande");
    QTest::newRow("NIT of a hundred thousand characters")
        << "' <FORMULARIO/>', '4321', '<p></p>', '9'.repeat(100000)"
        << QStringLiteral("El NIT del contribuyente es demasiado largo");
  }
  void oversizedTextsAreRefusedBeforeTheDialog() {
    QFETCH(QString, call);
    QFETCH(QString, message);
    const QString nitBefore = m_driver.View()->Output().m_nitcontribuyente;
    QString shown;
    ModalScript script;
    script.Then([&](QWidget* box) {
      if (auto* messageBox = qobject_cast<QMessageBox*>(box)) shown = messageBox->text();
      qobject_cast<QDialog*>(box)->accept();
    });
    if (call.contains(QLatin1String("%1"))) call = call.arg(ExternalTextBound(0) + 1);
    m_driver.Js(QStringLiteral("window.external.GeneraArchivo(%1); 1").arg(call), 60000);
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 60000));
    QVERIFY2(shown.contains(message), qPrintable(shown.left(200)));
    QCOMPARE(script.Answered(), 1);
    QCOMPARE(m_driver.View()->Output().m_nitcontribuyente, nitBefore);
  }

  // A page that shows alert after alert: the first box is the plain one;
  // from the second of a series the box offers to stop them, and once
  // stopped the page's alerts show nothing until a fresh form.
  void alertsInASeriesCanBeStopped() {
    QList<bool> offered;
    {
      // Every box that comes is answered, so that a page whose boxes cannot
      // be stopped fails the test instead of holding it.
      ModalScript script;
      for (int i = 0; i < 100; ++i) {
        script.Then([&, i](QWidget* box) {
          auto* stop = box->findChild<QCheckBox*>(QStringLiteral("stopAlerts"));
          offered << (stop != nullptr);
          if (stop && i == 1) stop->setChecked(true);
          qobject_cast<QDialog*>(box)->accept();
        });
      }
      m_driver.Js(QStringLiteral("setTimeout(function () {"
                                 "  for (var i = 0; i < 100; ++i) alert('caja ' + i);"
                                 "  window.zeqAlerts = i;"
                                 "}, 0); 1"));
      QCOMPARE(m_driver.Js(QStringLiteral("window.zeqAlerts"), 60000).toInt(), 100);
    }
    QCOMPARE(offered, (QList<bool>{false, true}));
    // Still stopped for this page; a fresh form shows its alerts again.
    QCOMPARE(m_driver.Js(QStringLiteral("alert('otra'); 'sin caja'")).toString(),
             QStringLiteral("sin caja"));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_driver.NewForm());
    ModalScript again;
    again.Then([](QWidget* box) { qobject_cast<QDialog*>(box)->accept(); });
    m_driver.Js(QStringLiteral("alert('de nuevo'); 1"));
    QVERIFY(QTest::qWaitFor([&] { return again.Done(); }, 10000));
    QCOMPARE(again.Answered(), 1);
  }

  // The program as a user runs it, with a page script that loops on alert:
  // a close request for the program's window (its close button) while a box
  // is up ends the program instead of only bringing the next box.
  void closingEndsAnAlertLoop() {
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--alert-loop")});
    QVERIFY(program.waitForStarted());
    const auto run = [](const QString& tool, const QStringList& arguments,
                        QByteArray* out = nullptr) {
      QProcess process;
      process.start(tool, arguments);
      const bool ok = process.waitForFinished(10000) && process.exitCode() == 0;
      if (out) *out = process.readAllStandardOutput().trimmed();
      return ok;
    };
    const QString xdotool = QStringLiteral("xdotool");
    int presses = 0;
    QElapsedTimer time;
    time.start();
    while (program.state() == QProcess::Running && time.elapsed() < 60000) {
      bool sent = false;
      // As the window manager's close button does, once a box is up: a
      // polite close request to the program's window (wmctrl asks the
      // window manager for it).
      QByteArray ids;
      sent = run(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--all"), QStringLiteral("--pid"),
                           QString::number(program.processId()),
                           QStringLiteral("--name"), QStringLiteral("^Zadevadizi57$")}) &&
             run(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--all"), QStringLiteral("--pid"),
                           QString::number(program.processId()),
                           QStringLiteral("--name"), QStringLiteral(" - Zadevadizi57$")},
                 &ids) &&
             !ids.isEmpty() &&
             run(QStringLiteral("wmctrl"),
                 {QStringLiteral("-i"), QStringLiteral("-c"),
                  QStringLiteral("0x%1").arg(ids.split('\n').constFirst().toULongLong(), 0, 16)});
      if (sent) ++presses;
      program.waitForFinished(500);
    }
    const bool ended = program.state() == QProcess::NotRunning;
    if (!ended) program.kill();
    program.waitForFinished();
    QVERIFY2(ended, qPrintable(QStringLiteral("still running after %1 presses").arg(presses)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(presses >= 1);
  }

  // A file-size limit (ulimit -f, a quota) reached while a declaration is
  // written gets the usual message instead of killing the program. The
  // program runs as a user starts it, its own start-up and signal handling
  // included; the limit is set in it (setrlimit) once its page is up, since
  // a limit this small would keep the engine from starting at all. The test
  // does not touch the child's signals.
  void fileSizeLimitGetsAMessageNotAKill_data() {
    QTest::addColumn<int>("documentBytes");
    QTest::addColumn<int>("snapshotChars");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sealedReplaced");
    QTest::newRow("the sealed file passes the limit")
        << 50000 << 1000 << 40000
        << QStringLiteral("No pudo escribirse el archivo con los datos de su declaracion") << false;
    QTest::newRow("the copy passes the limit")
        << 1000 << 900000 << 600000 << QStringLiteral("No pudo crearse el archivo htm") << true;
  }
  void fileSizeLimitGetsAMessageNotAKill() {
    QFETCH(int, documentBytes);
    QFETCH(int, snapshotChars);
    QFETCH(int, limit);
    QFETCH(QString, message);
    QFETCH(bool, sealedReplaced);
    struct sigaction inherited {};
    QCOMPARE(sigaction(SIGXFSZ, nullptr, &inherited), 0);
    QVERIFY2(inherited.sa_handler == SIG_DFL, "the program would inherit an ignored SIGXFSZ");

    QTemporaryDir folder;
    const auto generate = [&](int document, int snapshot, int limit) {
      QProcess run;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("ZEQ_GENERATE_INTO"), folder.path());
      environment.insert(QStringLiteral("ZEQ_GENERATE_SIZES"),
                         QStringLiteral("%1 %2 %3").arg(document).arg(snapshot).arg(limit));
      run.setProcessEnvironment(environment);
      run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--generate-once")});
      const bool ended = run.waitForFinished(120000);
      if (!ended) run.kill();
      return std::make_tuple(ended, run.exitStatus(), run.exitCode(),
                             QString::fromUtf8(run.readAllStandardOutput()));
    };
    const auto [firstEnded, firstStatus, firstCode, firstMessage] = generate(100, 100, 0);
    QVERIFY(firstEnded);
    QVERIFY2(firstMessage.contains(QStringLiteral("ha sido generado")), qPrintable(firstMessage));
    const QString sealedPath = folder.filePath(kLimitNit + "/57/ZEQ-" + kLimitForm);
    const auto contents = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray sealedBefore = contents(sealedPath);
    const QByteArray copyBefore = contents(sealedPath + ".htm");
    QVERIFY(!sealedBefore.isEmpty() && !copyBefore.isEmpty());

    const auto [ended, status, code, shown] =
        generate(documentBytes, snapshotChars, limit);
    QVERIFY(ended);
    QCOMPARE(status, QProcess::NormalExit);
    QCOMPARE(code, 0);
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QStringList expected{kLimitNit, kLimitNit + "/57", kLimitNit + "/57/ZEQ-" + kLimitForm};
    if (sealedReplaced) {
      // The copy of the earlier generation would disagree with the new file.
      QVERIFY(contents(sealedPath) != sealedBefore);
    } else {
      QCOMPARE(contents(sealedPath), sealedBefore);
      QCOMPARE(contents(sealedPath + ".htm"), copyBefore);
      expected << kLimitNit + "/57/ZEQ-" + kLimitForm + ".htm";
    }
    QCOMPARE(Tree(folder.path()), expected);
  }

  // A FIFO named on the command line gets the message of a declaration that
  // cannot be read at once, instead of a start-up that waits for a writer.
  // The program runs as a user starts it; its box shows on the desktop.
  void fifoOnTheCommandLineIsRefusedAtOnce() {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("tubo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ZEQ_PROGRAM), {fifo});
    QVERIFY(program.waitForStarted());
    const auto boxShown = [] {
      QProcess search;
      search.start(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^%1$").arg(kReopenCaption)});
      return search.waitForFinished(10000) && search.exitCode() == 0;
    };
    const bool shown = QTest::qWaitFor(boxShown, 30000);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY2(shown, "no message box: the start-up waits on the FIFO");
    QVERIFY(running);
  }

  // Open (Ctrl+O) with a FIFO chosen in its dialog: the message about a file
  // that cannot be opened, and the window goes on.
  void fifoChosenInOpenIsRefusedAtOnce() {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("tubo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString title = m_driver.Frame()->windowTitle();
    QString shown;
    ModalScript script;
    QString opened;
    // The FIFO's name typed into the dialog's name field, as a user does
    // (its list shows no FIFOs), and the dialog accepted.
    script.Then([&](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      QVERIFY(files);
      auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(fifo);
      opened = files->selectedFiles().value(0);
      static_cast<QDialog*>(files)->accept();
    });
    script.Then([&](QWidget* box) {
      if (auto* message = qobject_cast<QMessageBox*>(box)) shown = message->text();
      qobject_cast<QDialog*>(box)->accept();
    });
    FifoWatchdog watchdog(QFile::encodeName(fifo).toStdString(), 15);
    m_driver.Frame()->Action(CMainFrame::Command::FileOpen)->trigger();
    QVERIFY2(!watchdog.Stop(), "Open waited on the FIFO");
    QVERIFY(QTest::qWaitFor([&] { return script.Done(); }, 20000));
    QCOMPARE(opened, fifo);
    QCOMPARE(shown, fifo + QStringLiteral("\nImposible abrir este archivo.\n"
                                         "Compruebe que tiene permiso para leerlo"));
    QCOMPARE(m_driver.Frame()->windowTitle(), title);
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


// The run that the file-size test watches from outside: the whole program as
// main runs it, one generation into the folder ZEQ_GENERATE_INTO, the text of
// each message box on standard output, and the end. ZEQ_GENERATE_SIZES gives
// the document's and the snapshot's sizes and the file-size limit set just
// before the request (0: none).
int GenerateOnce(int argc, char** argv) {
  const QStringList sizes = qEnvironmentVariable("ZEQ_GENERATE_SIZES").split(u' ');
  if (sizes.size() != 3) return 2;
  int result = 0;
  const int exitCode = CZadevadizi57App::Run(argc, argv, [&](CZadevadizi57App& app) {
    CZadevadizi57View* view = app.MainFrame()->View();
    if (!WaitForFreshPage(view->page())) {
      result = 3;
      return;
    }
    ModalScript script;
    script.Then([](QWidget* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("path"))
          ->setText(qEnvironmentVariable("ZEQ_GENERATE_INTO"));
      dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    script.Then([](QWidget* box) {
      if (auto* message = qobject_cast<QMessageBox*>(box))
        std::fputs(qPrintable(message->text() + QLatin1Char('\n')), stdout);
      qobject_cast<QDialog*>(box)->accept();
    });
    if (const rlim_t limit = sizes[2].toULong()) {
      const rlimit fileSize{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
        result = 5;
        return;
      }
    }
    RunJs(view->page(),
          QStringLiteral("window.external.GeneraArchivo(' <FORMULARIO>' + 'x'.repeat(%1) + "
                         "'</FORMULARIO>', '%3', '<b>' + 'y'.repeat(%2) + '</b>', '%4')")
              .arg(sizes[0].toInt())
              .arg(sizes[1].toInt())
              .arg(kLimitForm, kLimitNit),
          60000);
    if (!QTest::qWaitFor([&] { return script.Done(); }, 60000)) result = 4;
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  });
  return result != 0 ? result : exitCode;
}

// The run that the alert-loop test watches: the whole program as main runs
// it, whose page loops on alert once it is up.
int AlertLoop(int argc, char** argv) {
  return CZadevadizi57App::Run(argc, argv, [](CZadevadizi57App& app) {
    QWebEnginePage* page = app.MainFrame()->View()->page();
    if (WaitForFreshPage(page))
      page->runJavaScript(QStringLiteral("setTimeout(function () { for (;;) alert('x'); }, 0)"));
  });
}

int main(int argc, char** argv) {
  if (argc == 2 && qstrcmp(argv[1], "--alert-loop") == 0) return AlertLoop(argc, argv);
  if (argc == 2 && qstrcmp(argv[1], "--generate-once") == 0) return GenerateOnce(argc, argv);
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
