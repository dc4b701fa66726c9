// The program driver's own promises, seen from outside: a script that
// outlives its timeout fails its test cleanly, its late answer harms nothing,
// and a failed step inside a helper ends the test there. The failing tests
// run as a child process of this one (the same program, with
// --failing-steps), built with AddressSanitizer so that a late answer written
// into a finished call's stack frame shows.
#include "ProgramTest.h"

#include <QProcess>
#include <QTest>

#include <cstring>

namespace {
const char kFailingSteps[] = "--failing-steps";
}

// Tests that must fail, each in its own way.
class FailingSteps : public ProgramTest {
  Q_OBJECT

  // A helper that checks with QVERIFY: on failure it returns from itself.
  void HelperThatFails() { QVERIFY2(false, "the helper's own check"); }

  // Fills a stretch of the stack with a pattern, waits for the late answer
  // with it in place, and tells whether it came through intact.
  static bool StackKeptAcrossLateAnswer(QWebEnginePage* page) {
    volatile unsigned char pattern[16384];
    for (std::size_t i = 0; i < sizeof pattern; ++i) pattern[i] = static_cast<unsigned char>(i * 7);
    // The page answers in order: the busy script's late answer comes first.
    if (!::PageCaughtUp(page)) return false;
    for (std::size_t i = 0; i < sizeof pattern; ++i)
      if (pattern[i] != static_cast<unsigned char>(i * 7)) return false;
    return true;
  }

private slots:
  void initTestCase() { QVERIFY(StartProgram()); }

  // Gives up after 200 ms on a script that runs for two seconds.
  void scriptOutlivesItsTimeout() {
    const QVariant value =
        Js(QStringLiteral("var t = Date.now(); while (Date.now() - t < 2000) {} 'tarde'"), 200);
    qInfo("value after the timeout: %s", value.isValid() ? "valid" : "invalid");
  }

  // The late answer arrives while this test runs; the test itself passes.
  void lateAnswerIsDropped() {
    QVERIFY(StackKeptAcrossLateAnswer(View()->page()));
    QCOMPARE(Js(QStringLiteral("6 * 7")).toInt(), 42);
  }

  // A box that nobody answers is closed at the deadline and fails the test,
  // instead of holding it in the box's own loop.
  void unansweredBoxFailsTheTest() {
    Js(QStringLiteral("alert('Sin respuesta'); 1"), 1000);
    QVERIFY(!QApplication::activeModalWidget());
  }

  void failedStepEndsTheTest() {
    ZEQ_STEP(HelperThatFails());
    qInfo("went on after the failed step");
  }

  void cleanupTestCase() { Stop(); }
};

class DriverTest : public QObject {
  Q_OBJECT

private slots:
  void failuresAreCleanAndStopTheirTest() {
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A finished call's frame stays poisoned, so a late write into it shows.
    // The engine's library, built without the sanitizer, deletes some of its
    // own objects through a base of another size: not ours to report.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_stack_use_after_return=1:detect_leaks=0:"
                                      "new_delete_type_mismatch=0"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kFailingSteps)});
    QVERIFY(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    const auto shows = [&](const QString& text) { return output.contains(text); };
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(!shows(QStringLiteral("AddressSanitizer")) && !shows(QStringLiteral("runtime error")),
             qPrintable(output));
    // Three tests fail, each where it should; the others pass.
    QVERIFY2(child.exitCode() == 3, qPrintable(output));
    QVERIFY2(shows(QStringLiteral("FAIL!  : FailingSteps::scriptOutlivesItsTimeout() script gave no "
                                  "answer within 200 ms")),
             qPrintable(output));
    QVERIFY2(shows(QStringLiteral("value after the timeout: invalid")), qPrintable(output));
    QVERIFY2(shows(QStringLiteral("PASS   : FailingSteps::lateAnswerIsDropped()")), qPrintable(output));
    QVERIFY2(shows(QStringLiteral("FAIL!  : FailingSteps::unansweredBoxFailsTheTest() a window nobody "
                                  "answered (Zadevadizi57: Sin respuesta)")),
             qPrintable(output));
    QVERIFY2(!shows(QStringLiteral("FailingSteps::unansweredBoxFailsTheTest() '!QApplication")),
             qPrintable(output));
    QVERIFY2(shows(QStringLiteral("FAIL!  : FailingSteps::failedStepEndsTheTest() 'false' returned "
                                  "FALSE. (the helper's own check)")),
             qPrintable(output));
    QVERIFY2(!shows(QStringLiteral("went on after the failed step")), qPrintable(output));
    QVERIFY2(shows(QStringLiteral("PASS   : FailingSteps::cleanupTestCase()")), qPrintable(output));
  }
};

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kFailingSteps) == 0) {
    // The child's own argument is not one of QTest's.
    argv[1] = argv[0];
    return RunProgramTest<FailingSteps>(argc - 1, argv + 1);
  }
  QCoreApplication application(argc, argv);
  DriverTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "Driver.test.moc"
