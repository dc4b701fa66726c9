#include "HostPage.h"

#include "ExternalBridge.h"
#include "ResScheme.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcPage, "zeq.page", QtWarningMsg)
// The page's own console: off unless asked for (QT_LOGGING_RULES=
// "zeq.page.console=true"), and bounded even then.
Q_LOGGING_CATEGORY(lcConsole, "zeq.page.console", QtCriticalMsg)
// At most this many console messages for each document, each cut to
// kConsoleText characters: a page that logs without end fills no log.
constexpr int kConsoleMessages = 200;
constexpr qsizetype kConsoleText = 2000;
}  // namespace

CHostPage::CHostPage(QWebEngineProfile* profile, const QString& externalKey, QObject* parent)
    : QWebEnginePage(profile, parent), m_externalKey(externalKey) {
  // Tells whoever watches the log (QT_LOGGING_RULES="zeq.page.info=true") that
  // the page and its onload have run.
  connect(this, &QWebEnginePage::loadStarted, this, [this] { m_consoleMessages = 0; });
  connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    qCInfo(lcPage, "%s: %s", ok ? "page loaded" : "page failed to load",
           qUtf8Printable(url().toString()));
  });
}

bool CHostPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // Every frame stays on the embedded page: links and scripts go nowhere else.
  if (IsFormPageUrl(url)) return true;
  qCDebug(lcPage, "navigation refused: %s", qPrintable(url.toString()));
  return false;
}

QWebEnginePage* CHostPage::createWindow(WebWindowType) { return nullptr; }

namespace {
// Alerts closer together than this are a series: from the second on, the box
// offers to stop the page's alerts (the time browsers use for the same offer).
constexpr qint64 kAlertSeriesMs = 3000;
}  // namespace

void CHostPage::NoteUserInput() {
  m_inputSinceLastAlert = true;
  m_alertsStopped = false;
}

void CHostPage::javaScriptAlert(const QUrl&, const QString& msg) {
  // Stopped by the taxpayer: the page's script goes on without a box.
  if (m_alertsStopped) return;
  // A page that shows box after box (a script looping on alert) would hold
  // the program: a box that follows the last one closely, with nothing from
  // the user in between, offers to stop them. A box that follows the user's
  // own key or click is the plain one, however soon it comes.
  const bool series = !m_inputSinceLastAlert && m_sinceLastAlert.isValid() &&
                      m_sinceLastAlert.elapsed() < kAlertSeriesMs;
  CAlertAnswer answer;
  emit alertRequested(msg, series, &answer);
  m_sinceLastAlert.start();
  m_inputSinceLastAlert = false;
  // The program's window closed while the box was up: the program ends, and
  // the page's script shows no more boxes meanwhile.
  if (answer.stop || answer.windowClosed) m_alertsStopped = true;
}

// The form asks no questions; a script that does gets "no" without a window.
bool CHostPage::javaScriptConfirm(const QUrl&, const QString&) {
  qCDebug(lcPage, "confirm refused");
  return false;
}

// The engine's prompt is how window.external reaches the program; any other
// prompt is answered as cancelled without a window.
bool CHostPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                                 QString*) {
  // Only the form's own document is answered: a page that went elsewhere
  // (about:blank, an error page) keeps the script that knows the key.
  if (m_externalKey.isEmpty() || msg != m_externalKey || !IsFormPageUrl(url())) {
    qCDebug(lcPage, "prompt refused");
    return false;
  }
  const std::optional<CExternalCall> call = DecodeExternalCall(defaultValue);
  if (!call) {
    qCWarning(lcPage, "window.external call refused: not four texts");
    return false;
  }
  if (m_inRequest) {
    qCWarning(lcPage, "window.external call refused: a request is already running");
    return false;
  }
  m_inRequest = true;
  if (call->oversized >= 0)
    emit generaArchivoTooLarge(call->oversized);
  else
    emit generaArchivoRequested(call->texts.at(0), call->texts.at(1), call->texts.at(2),
                                call->texts.at(3));
  m_inRequest = false;
  return false;
}

void CHostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceID) {
  if (!lcConsole().isWarningEnabled() && !lcConsole().isDebugEnabled()) return;
  if (m_consoleMessages > kConsoleMessages) return;
  if (++m_consoleMessages > kConsoleMessages) {
    qCWarning(lcConsole, "more console messages of this page are left out");
    return;
  }
  const QString text = message.left(kConsoleText);
  // The page's script errors are warnings, the rest debug messages.
  if (level == ErrorMessageLevel)
    qCWarning(lcConsole, "%s:%d: %s", qUtf8Printable(sourceID.left(kConsoleText)), lineNumber,
              qUtf8Printable(text));
  else
    qCDebug(lcConsole, "%s:%d: %s", qUtf8Printable(sourceID.left(kConsoleText)), lineNumber,
            qUtf8Printable(text));
}
