#include "PageKeeper.h"

#include "QtText.h"

#include "HostPage.h"
#include "ResScheme.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScriptCollection>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {
// The processor time a process has used so far, in milliseconds, or -1 when
// it cannot be read.
qint64 ProcessCpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.read(4096);
  // The fields after the command's name, which may hold blanks, start after
  // its closing parenthesis; user and system time are the 12th and 13th.
  const int end = line.lastIndexOf(')');
  if (end < 0) return -1;
  const QList<QByteArray> fields = line.mid(end + 2).split(' ');
  if (fields.size() < 13) return -1;
  bool userOk = false, systemOk = false;
  const qint64 ticks = fields[11].toLongLong(&userOk) + fields[12].toLongLong(&systemOk);
  const long perSecond = ::sysconf(_SC_CLK_TCK);
  if (!userOk || !systemOk || perSecond <= 0) return -1;
  return ticks * 1000 / perSecond;
}

Q_LOGGING_CATEGORY(lcKeeper, "zeq.page.keeper", QtWarningMsg)

// How long a page's process has to answer before New or Open end it.
constexpr int kAnswerMs = 3000;
// How long the page may go without answering, with no window of the
// program's own up that its script could be waiting for, before its process
// is ended; and how often that is looked at.
constexpr int kStuckMs = 20000;
constexpr int kCheckMs = 2500;
// A form that cannot load even once after being given back is not retried
// for ever.
constexpr int kMostReturns = 3;
}  // namespace

CPageKeeper::CPageKeeper(QWebEnginePage* page, std::function<void()> load,
                         std::function<void(const QString&)> tell, QObject* parent)
    : QObject(parent), m_page(page), m_load(std::move(load)), m_tell(std::move(tell)) {
  // A process that ends normally was ended by the engine itself (the
  // program closing); any other end is a crash, a kill or a hang ended here.
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status) {
            if (status != QWebEnginePage::NormalTerminationStatus) ProcessEnded();
          });
  // A page that calls the program is answering, however long its script runs.
  if (auto* host = qobject_cast<CHostPage*>(page)) {
    connect(host, &CHostPage::generaArchivoRequested, this, [this] { m_unanswered = -1; },
            Qt::DirectConnection);
    connect(host, &CHostPage::generaArchivoTooLarge, this, [this] { m_unanswered = -1; },
            Qt::DirectConnection);
    // So does one that shows alert after alert: between two boxes nothing of
    // the program's own is up for a moment.
    connect(host, &CHostPage::alertRequested, this, [this] { m_unanswered = -1; },
            Qt::DirectConnection);
  }
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, &CPageKeeper::Check);
  watch->start(kCheckMs);

  // Only the form's own document stays: a page that went to about:blank or
  // to the engine's error page (a reload the engine refused, a srcdoc) has
  // the form loaded again, without a word: the page did it itself.
  connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (!url.isEmpty() && !IsFormPageUrl(url)) BackToTheForm();
  });
  connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    m_alive = true;
    // A page that loads is answering; a check sent before it moved on may
    // never be answered, and must not count against the new document.
    m_unanswered = -1;
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.isErrorPage())
      BackToTheForm();
    else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus &&
             IsFormPageUrl(info.url())) {
      m_returns = 0;
      if (m_afterCrash) CheckScripts();
    }
  });
  connect(page, &QWebEnginePage::loadProgress, this, [this] {
    m_alive = true;
    m_unanswered = -1;
  });

  // The form needs no permission: each request is refused at once, so that a
  // page's promise settles instead of waiting for ever.
  connect(page, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, QWebEnginePage::Feature feature) {
            m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
          });
  connect(page, &QWebEnginePage::fileSystemAccessRequested, this,
          [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
  connect(page, &QWebEnginePage::fullScreenRequested, this,
          [](QWebEngineFullScreenRequest request) { request.reject(); });
  connect(page, &QWebEnginePage::registerProtocolHandlerRequested, this,
          [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

QString CPageKeeper::ClosedMessage() {
  return QtText(Msg::PageClosed);
}

void CPageKeeper::Renew() {
  const qint64 pid = m_page->renderProcessPid();
  if (pid <= 0) {
    m_load();
    return;
  }
  const int round = ++m_round;
  m_waiting = true;
  m_alive = false;
  // Any answer will do: a script that runs, or a load that moves on.
  const QPointer<CPageKeeper> self(this);
  m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                        [self, round](const QVariant&) {
                          if (!self || round != self->m_round || !self->m_waiting) return;
                          self->m_waiting = false;
                          self->m_load();
                        });
  QTimer::singleShot(kAnswerMs, this, [this, round, pid] {
    if (round != m_round || !m_waiting) return;
    m_waiting = false;
    if (m_alive || m_page->renderProcessPid() != pid) {
      m_load();
      return;
    }
    // The page's script holds its process: it is ended, and its end brings
    // the fresh form.
    qCInfo(lcKeeper, "the page did not answer: its process %lld is ended", pid);
    if (::kill(pid_t(pid), SIGKILL) != 0) m_load();
  });
}

void CPageKeeper::Check() {
  const qint64 pid = m_page->renderProcessPid();
  // A box, a dialog or a menu of the program holds the page's script while
  // it is up (an alert, a generation): that is no hang.
  if (m_waiting || pid <= 0 || QApplication::activeModalWidget() ||
      QApplication::activePopupWidget()) {
    m_unanswered = -1;
    return;
  }
  if (m_unanswered < 0) {
    m_unanswered = 0;
    m_cpuAtPing = ProcessCpuMs(pid);
    m_sincePing.start();
    const int ping = ++m_ping;
    const QPointer<CPageKeeper> self(this);
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [self, ping](const QVariant&) {
                            if (self && ping == self->m_ping) self->m_unanswered = -1;
                          });
    return;
  }
  // Counted in checks, not in time: a program whose own event loop stood still
  // (a loaded machine, a blocked call) has not seen the page fail to answer,
  // and its form is worth more than the wait.
  if (++m_unanswered * kCheckMs < kStuckMs) return;
  m_unanswered = -1;
  // A script caught in a loop keeps its process busy. A process that hardly
  // ran meanwhile was starved by a loaded machine, or waits for something
  // that will come: it is looked at again instead of being ended.
  const qint64 cpu = ProcessCpuMs(pid);
  if (m_cpuAtPing >= 0 && cpu >= 0 && (cpu - m_cpuAtPing) * 2 < m_sincePing.elapsed()) {
    qCInfo(lcKeeper, "the page is slow to answer but its process %lld is not busy", pid);
    return;
  }
  qCInfo(lcKeeper, "the page stopped answering: its process %lld is ended", pid);
  ::kill(pid_t(pid), SIGKILL);
}

void CPageKeeper::CheckScripts() {
  // The engine at times starts a process again without the page's scripts:
  // the form then lacks its bridge. They are handed over again, and the
  // form loaded again, a few times at most.
  const QPointer<CPageKeeper> self(this);
  m_page->runJavaScript(
      QStringLiteral("typeof window.external.GeneraArchivo"), QWebEngineScript::MainWorld,
      [self](const QVariant& type) {
        if (!self || !self->m_afterCrash) return;
        if (type.toString() == QLatin1String("function") || self->m_scriptRetries >= kMostReturns) {
          self->m_afterCrash = false;
          return;
        }
        ++self->m_scriptRetries;
        QWebEngineScriptCollection& scripts = self->m_page->scripts();
        const QList<QWebEngineScript> all = scripts.toList();
        scripts.clear();
        scripts.insert(all);
        self->m_load();
      });
}

void CPageKeeper::ProcessEnded() {
  m_afterCrash = true;
  m_scriptRetries = 0;
  ++m_round;
  m_unanswered = -1;
  m_waiting = false;
  qCInfo(lcKeeper, "the page's process ended");
  QTimer::singleShot(0, this, [this] {
    m_load();
    m_tell(ClosedMessage());
  });
}

void CPageKeeper::BackToTheForm() {
  if (m_returns >= kMostReturns) return;
  ++m_returns;
  QTimer::singleShot(0, this, [this] { m_load(); });
}
