// The floor for the engine: a bare QWebEngineView showing the same page from
// the same "res" scheme, maximized, reporting to the start-up benchmark (see
// Probe.h).
#include "Probe.h"
#include "ResScheme.h"

#include <QApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>

static void StartClock() { probe::StartAppClock(); }
Q_COREAPP_STARTUP_FUNCTION(StartClock)

int main(int argc, char** argv) {
  RegisterResScheme();
  QApplication application(argc, argv);
  QWebEngineView view;
  auto* profile = new QWebEngineProfile(&view);
  profile->installUrlSchemeHandler("res", new CResSchemeHandler(profile));
  auto* page = new QWebEnginePage(profile, profile);
  view.setPage(page);
  probe::Watch(&view, &view);
  view.load(FormPageUrl());
  // As the program does: without a window manager a maximize request alone
  // leaves the window small, which would make the floor unfairly cheap.
  if (const QScreen* screen = view.screen()) view.setGeometry(screen->availableGeometry());
  view.showMaximized();
  const int rc = QApplication::exec();
  view.setPage(nullptr);
  delete page;
  return rc;
}
