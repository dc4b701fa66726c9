// The program itself, as its main runs it, reporting to the start-up
// benchmark (see Probe.h).
#include "MainFrame.h"
#include "Probe.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

static void StartClock() { probe::StartAppClock(); }
Q_COREAPP_STARTUP_FUNCTION(StartClock)

int main(int argc, char** argv) {
  return CZadevadizi57App::Run(argc, argv, [](CZadevadizi57App& app) {
    probe::Watch(app.MainFrame()->View(), app.MainFrame());
  });
}
