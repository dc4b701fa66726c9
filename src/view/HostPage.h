// What the program decides about the form page: it shows only the embedded
// page, opens no other windows, decides which of the page's alerts are shown
// and with what offer, and carries window.external's one call to the
// program. Whoever connects to its signals shows the windows.
#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

// What the taxpayer did with an alert's box.
struct CAlertAnswer {
  bool stop = false;          // asked for no more of the page's boxes
  bool windowClosed = false;  // closed the program's window while the box was up
};

class CHostPage final : public QWebEnginePage {
  Q_OBJECT
public:
  // `externalKey` is the key the page's window.external sends with each call.
  CHostPage(QWebEngineProfile* profile, const QString& externalKey, QObject* parent);

  // The page's alerts show again after the taxpayer stopped them: a fresh
  // form (New, Open) has not earned the stop.
  void AllowAlertsAgain() { m_alertsStopped = false; }

  // The user pressed a key or a button: what the user does now is answered
  // again, even after the script's boxes were stopped, so that a field's
  // check can always tell its error instead of holding the cursor in
  // silence.
  void NoteUserInput();

signals:
  // The page called window.external.GeneraArchivo. Handled before the page's
  // script goes on; a call made while one is being handled is refused.
  void generaArchivoRequested(const QString& cadenaxml, const QString& numformulario,
                              const QString& cadenahtml, const QString& nitcontribuyente);
  // A call whose argument `argument` (0-3) is longer than the program takes:
  // refused before anything else, its texts never copied.
  void generaArchivoTooLarge(int argument);
  // The page's alert, to be shown as a box before the page's script goes on
  // (connect directly); `offerStop`: the box offers to stop the page's
  // boxes. The connected slot fills `answer`.
  void alertRequested(const QString& message, bool offerStop, CAlertAnswer* answer);

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type,
                               bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                        const QString& defaultValue, QString* result) override;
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
