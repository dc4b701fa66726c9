// The "res" address scheme: the form page is served from the copy built into
// the program, never from a file beside it.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Registers the scheme with Qt WebEngine; must run before QApplication exists.
void RegisterResScheme();

// The address of the form page in the program's resources.
QUrl FormPageUrl();

// True when `url` names the form page (its fragment and query left aside).
bool IsFormPageUrl(const QUrl& url);

class CResSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
public:
  explicit CResSchemeHandler(QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};
