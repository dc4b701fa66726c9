// Real input through the X server (xdotool), as a user gives it, and markers
// that show when the program has taken in everything sent before them.
#pragma once

#include "ProgramDriver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWebEnginePage>

// Sends input through the X server to whichever window has the focus. A
// failed xdotool fails the running test; the caller checks the result
// (QVERIFY or ZEQ_STEP) so that the test stops there.
inline bool Xdo(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  if (xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
      xdotool.exitCode() == 0)
    return true;
  return FailStep(QStringLiteral("xdotool %1: %2")
                      .arg(arguments.join(u' '),
                           QString::fromLocal8Bit(xdotool.readAllStandardError()).trimmed()),
                  __FILE__, __LINE__);
}

// The key sent as a marker: nothing in the program or the page answers it.
inline const QString kMarkerKey = QStringLiteral("F8");

// Counts the marker key as the program's windows receive it. X delivers the
// input of one client in order, so once a marker has arrived, every key,
// click and wheel turn sent before it has been handled by Qt: its shortcuts
// (the zoom keys) and event filters have run.
class ProgramMarker : public QObject {
public:
  ProgramMarker() { qApp->installEventFilter(this); }
  ~ProgramMarker() override { qApp->removeEventFilter(this); }

  // Sends a marker and waits until the program has received it.
  bool SendAndWait(int timeout = 10000) {
    const int before = m_seen;
    if (!Xdo({QStringLiteral("key"), kMarkerKey})) return false;
    if (QTest::qWaitFor([&] { return m_seen > before; }, timeout)) return true;
    return FailStep(QStringLiteral("the marker key never reached the program"), __FILE__, __LINE__);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Each key press reaches the top-level window first, then its widgets:
    // counted once, at the window.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F8 &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat())
      ++m_seen;
    return false;
  }

private:
  int m_seen = 0;
};

// Counts the marker key as the form page receives it. The page handles its
// input in order and a box it shows holds it, so once a marker sent after
// some input has arrived, the page has done all that input asked and every
// box it showed for it has been closed. A marker that never arrives went to
// another window, a box the test did not expect.
class PageMarker {
public:
  // Starts counting in the page shown now (a new form starts again).
  static bool Install(ProgramDriver& driver) {
    return driver
        .Js(QStringLiteral("window.zeqMarks = 0; window.addEventListener('keydown', function (e) {"
                           " if (e.key === '%1') ++window.zeqMarks; }, true); 1")
                .arg(kMarkerKey))
        .toInt() == 1;
  }

  // Sends a marker to the window with the focus and waits until the page has
  // counted it.
  static bool SendAndWait(ProgramDriver& driver, int timeout = 20000) {
    const int before = driver.Js(QStringLiteral("window.zeqMarks")).toInt();
    if (QTest::currentTestFailed() || !Xdo({QStringLiteral("key"), kMarkerKey})) return false;
    if (QTest::qWaitFor(
            [&] {
              return QTest::currentTestFailed() ||
                     driver.Js(QStringLiteral("window.zeqMarks")).toInt() > before;
            },
            timeout) &&
        !QTest::currentTestFailed())
      return true;
    return QTest::currentTestFailed()
               ? false
               : FailStep(QStringLiteral("the marker key never reached the page"), __FILE__, __LINE__);
  }
};
