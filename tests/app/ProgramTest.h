// The base of a GUI test object that drives the program itself: the shared
// program driver as the test's own members.
#pragma once

#include "ProgramDriver.h"

class ProgramTest : public QObject, protected ProgramDriver {
protected:
  // Starts the program as with no command line and waits for its fresh page.
  bool StartProgram() { return Start(); }
};
