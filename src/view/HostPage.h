// What the program decides about the form page: it shows only the embedded
// page, opens no other windows, shows the page's alerts in the program's own
// message box, and carries window.external's one call to the program.
#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

class CHostPage final : public QWebEnginePage {
  Q_OBJECT
public:
  // `externalKey` is the key the page's window.external sends with each call.
  CHostPage(QWebEngineProfile* profile, const QString& externalKey, QObject* parent);

  // The page's alerts show again after the taxpayer stopped them: a fresh
  // form (New, Open) has not earned the stop.
  void AllowAlertsAgain() { m_alertsStopped = false; }

signals:
  // The page called window.external.GeneraArchivo. Handled before the page's
  // script goes on; a call made while one is being handled is refused.
  void generaArchivoRequested(const QString& cadenaxml, const QString& numformulario,
                              const QString& cadenahtml, const QString& nitcontribuyente);
  // A call whose argument `argument` (0-3) is longer than the program takes:
  // refused before anything else, its texts never copied.
  void generaArchivoTooLarge(int argument);

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type,
                               bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                        const QString& defaultValue, QString* result) override;
  // Notes the user's keys and clicks, for the page's alerts.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceID) override;

private:
  const QString m_externalKey;
  bool m_inRequest = false;
  bool m_alertsStopped = false;       // the taxpayer stopped this page's alerts
  QElapsedTimer m_sinceLastAlert;     // since the last alert box closed
  bool m_inputSinceLastAlert = true;  // a key or click came after that box
  int m_consoleMessages = 0;          // console messages of this document
};
