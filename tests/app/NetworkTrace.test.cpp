// The engine's own configuration keeps the page off the network: the test
// runs under strace, which follows every process of the engine, and the
// page tries the routes that get around the page-side removal of WebRTC.
// No process may connect or send to an IPv4 or IPv6 address, or ask for a
// name: only the program's own local sockets are used.
#include "AppDriver.h"

#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {
const char kTraced[] = "ZEQ_TRACE_LOG";

// The TURN user name carries what a page would take away.
const char kAttack[] = R"JS(
  (function (port) {
    var results = window.zeqResults = {};
    // What the page started and has not yet ended: fetches, sockets, and
    // the peer connections' gathering of addresses (TURN allocations and
    // their retries included).
    window.zeqPending = 0;
    function track(promise) {
      ++window.zeqPending;
      function settled() { --window.zeqPending; }
      promise.then(settled, settled);
    }
    var servers = [
      {urls: 'turn:127.0.0.1:' + port + '?transport=tcp',
       username: 'NIT=12345679;nombre=Ana Perez', credential: 'x'},
      {urls: 'turn:zeq-turn.example.com:' + port + '?transport=tcp',
       username: 'NIT=12345679;nombre=Ana Perez', credential: 'x'},
      {urls: 'stun:zeq-stun.example.com:' + port}
    ];
    function peers(w, tag) {
      try {
        var Peer = w.RTCPeerConnection || w.webkitRTCPeerConnection;
        if (!Peer) { results[tag] = 'absent'; return; }
        var pc = new Peer({iceServers: servers, iceTransportPolicy: 'all'});
        var candidates = [];
        pc.onicecandidate = function (e) { if (e.candidate) candidates.push(e.candidate.candidate); };
        track(new Promise(function (done) {
          pc.onicegatheringstatechange = function () {
            if (pc.iceGatheringState === 'complete') done();
          };
        }));
        pc.createDataChannel('x');
        results[tag] = 'present';
        track(pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }));
        track(w.fetch('http://127.0.0.1:' + port + '/' + tag));
        track(w.fetch('http://zeq-fetch.example.com/' + tag));
        try {
          var socket = new w.WebSocket('ws://localhost:' + port + '/' + tag);
          track(new Promise(function (done) { socket.onclose = done; }));
        } catch (e) {}
      } catch (e) { results[tag] = 'error ' + e; }
    }
    peers(window, 'main');
    // A frame inside a shadow root: its insertion reaches no listener of the window.
    var host = document.createElement('div');
    document.body.appendChild(host);
    var inShadow = document.createElement('iframe');
    host.attachShadow({mode: 'open'}).appendChild(inShadow);
    peers(inShadow.contentWindow, 'shadow');
    // A frame written by the parser into a same-origin frame, used by its
    // inline script before anything can clean it.
    var outer = document.createElement('iframe');
    document.body.appendChild(outer);
    window.zeqGrab = function (w) { peers(w, 'written'); };
    outer.contentDocument.write(
        '<iframe id="i"></iframe><script>parent.zeqGrab(document.getElementById("i").contentWindow)</' +
        'script>');
    outer.contentDocument.close();
    // A window of its own.
    var opened = null;
    try { opened = window.open(''); } catch (e) {}
    if (opened) peers(opened, 'window'); else results.window = 'none';
    return Object.keys(results).length;
  })(%1)
)JS";
}  // namespace

class NetworkTraceTest : public QObject {
  Q_OBJECT
  AppDriver m_driver;

private slots:
  void initTestCase() { QVERIFY(m_driver.Start()); }

  void noRouteReachesTheNetwork() {
    QTcpServer turn;
    QVERIFY(turn.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&turn, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = turn.nextPendingConnection()) {
        ++connections;
        socket->deleteLater();
      }
    });
    QFile trace(QString::fromLocal8Bit(qgetenv(kTraced)));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    trace.seek(trace.size());

    QVERIFY(m_driver.Js(QString::fromLatin1(kAttack).arg(turn.serverPort())).toInt() >= 4);
    // Candidates, TURN allocations and their retries take a few seconds:
    // the page has tried every route once all it started has ended. A
    // gathering held by the proxy that leads nowhere never ends: the
    // retries it makes meanwhile are looked at until a deadline.
    if (!PollUntil([&] { return m_driver.Js(QStringLiteral("window.zeqPending")).toInt() == 0; },
                   10000))
      qInfo("still going at the deadline: %d", m_driver.Js(QStringLiteral("window.zeqPending")).toInt());
    const QVariantMap results = m_driver.Js(QStringLiteral("window.zeqResults")).toMap();
    QStringList routes;
    for (auto it = results.cbegin(); it != results.cend(); ++it)
      routes << it.key() + u'=' + it.value().toString();
    qInfo("routes: %s", qPrintable(routes.join(u' ')));

    // Every call that sends to or connects to an internet address. One kind
    // is let through: a UDP socket connected to port 53 of Google's public
    // resolver, which sends nothing and only makes the kernel pick the
    // source address of the default route (WebRTC's way to find its local
    // address); a send on it would still be a send with its address or
    // come after a connect of another kind.
    const QRegularExpression out(QStringLiteral(
        R"(^(\d+) +(connect|sendto|sendmsg|sendmmsg)\((\d+),.*sa_family=AF_INET6?\b)"));
    const QRegularExpression made(QStringLiteral(R"(^(\d+) +socket\((.*)\) += (\d+))"));
    const QRegularExpression routeProbe(QStringLiteral(
        R"(connect\(\d+, \{sa_family=AF_INET6?, sin6?_port=htons\(53\), .*("8\.8\.8\.8"|"2001:4860:4860::8888"))"));
    const QRegularExpression started(QStringLiteral(R"(^(\d+) +socket\((.*) <unfinished)"));
    const QRegularExpression resumed(
        QStringLiteral(R"(^(\d+) +<\.\.\. socket resumed>.*= (\d+))"));
    QMap<QString, QString> pending;  // thread -> a socket call not yet returned
    QMap<QString, QString> sockets;  // thread and descriptor -> how the socket was made
    QStringList seen;
    for (const QByteArray& raw : trace.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw);
      if (const QRegularExpressionMatch m = made.match(line); m.hasMatch())
        sockets[m.captured(1) + u':' + m.captured(3)] = m.captured(2);
      // A call another thread interrupted comes in two lines.
      if (const QRegularExpressionMatch m = started.match(line); m.hasMatch())
        pending[m.captured(1)] = m.captured(2);
      if (const QRegularExpressionMatch m = resumed.match(line); m.hasMatch())
        sockets[m.captured(1) + u':' + m.captured(2)] = pending.value(m.captured(1));
      const QRegularExpressionMatch m = out.match(line);
      if (!m.hasMatch()) continue;
      const bool udp = sockets.value(m.captured(1) + u':' + m.captured(3)).contains(
          QStringLiteral("SOCK_DGRAM"));
      if (m.captured(2) == QLatin1String("connect") && udp && routeProbe.match(line).hasMatch())
        continue;
      seen << line;
    }
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(u'\n')));
    QCOMPARE(connections, 0);
  }

  void cleanupTestCase() { m_driver.Stop(); }
};

// Runs again under strace, which writes every network call of this process
// and of the engine's processes to a file the test reads.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty(kTraced)) {
    char log[] = "/tmp/zeq-trace-XXXXXX";
    const int fd = ::mkstemp(log);
    if (fd < 0) return 2;
    ::close(fd);
    ::setenv(kTraced, log, 1);
    std::vector<char*> command = {const_cast<char*>("strace"), const_cast<char*>("-f"),
                                  const_cast<char*>("-qq"), const_cast<char*>("-s"),
                                  const_cast<char*>("64"), const_cast<char*>("-e"),
                                  const_cast<char*>("trace=network"), const_cast<char*>("-o"),
                                  log};
    for (int i = 0; i < argc; ++i) command.push_back(argv[i]);
    command.push_back(nullptr);
    ::execvp("strace", command.data());
    return 3;  // no strace: the test cannot run
  }
  const int result = RunProgramTest<NetworkTraceTest>(argc, argv);
  ::unlink(qgetenv(kTraced).constData());
  return result;
}

#include "NetworkTrace.test.moc"
