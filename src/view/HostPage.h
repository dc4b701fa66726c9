// What the program decides about the form page: it shows only the embedded
// page, opens no other windows, and shows the page's alerts in the program's
// own message box.
#pragma once

#include <QWebEnginePage>

class CHostPage final : public QWebEnginePage {
  Q_OBJECT
public:
  CHostPage(QWebEngineProfile* profile, QObject* parent);

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type,
                               bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceID) override;
};
