#include "HostPage.h"

#include "ResScheme.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QWebEngineView>

namespace {
Q_LOGGING_CATEGORY(lcPage, "zeq.page", QtWarningMsg)
}

CHostPage::CHostPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
  // Tells whoever watches the log (QT_LOGGING_RULES="zeq.page.info=true") that
  // the page and its onload have run.
  connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    qCInfo(lcPage, "%s: %s", ok ? "page loaded" : "page failed to load",
           qUtf8Printable(url().toString()));
  });
}

bool CHostPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // Every frame stays on the embedded page: links and scripts go nowhere else.
  return IsFormPageUrl(url);
}

QWebEnginePage* CHostPage::createWindow(WebWindowType) { return nullptr; }

void CHostPage::javaScriptAlert(const QUrl&, const QString& msg) {
  QWidget* owner = QWebEngineView::forPage(this);
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), msg,
                  QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void CHostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceID) {
  // The page's script errors go to a logging category of their own as warnings.
  if (level == ErrorMessageLevel)
    qCWarning(lcPage, "%s:%d: %s", qUtf8Printable(sourceID), lineNumber,
              qUtf8Printable(message));
  else
    qCDebug(lcPage, "%s:%d: %s", qUtf8Printable(sourceID), lineNumber,
            qUtf8Printable(message));
}
