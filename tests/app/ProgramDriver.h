// The driver of the real program for the GUI tests: the program with its
// frame and view, scripts run in the form page, and a main that gives each
// test program a home folder of its own before the program's process set-up.
//
// Every helper here either succeeds or records a failure in the running test
// function. QVERIFY and QCOMPARE inside a helper only return from the helper,
// so a test calls a helper that can fail through ZEQ_STEP (or checks the
// bool it returns), and a failed step ends the test there.
#pragma once

#include "MainFrame.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

// Runs a helper and leaves the calling test function when the helper has
// failed the test.
#define ZEQ_STEP(call)                          \
  do {                                          \
    call;                                       \
    if (QTest::currentTestFailed()) return;     \
  } while (false)

// Fails the running test function with `what`; gives false, for helpers that
// return whether their step worked.
inline bool FailStep(const QString& what, const char* file, int line) {
  QTest::qFail(qPrintable(what), file, line);
  return false;
}

// What the page gave for a script: its value once it answered in time, and
// the window that held it if one opened that nobody answered.
struct PageAnswer {
  bool answered = false;
  QVariant value;
  QString unanswered;
};

// Runs `code` in the page and waits `timeout` ms at most for its answer. The
// engine still answers a script that took longer (at the latest when the page
// goes): that answer lands in state shared with the callback, never in this
// call's stack frame, and is dropped.
inline PageAnswer AskPage(QWebEnginePage* page, const QString& code, int timeout) {
  const auto answer = std::make_shared<PageAnswer>();
  page->runJavaScript(code, [answer](const QVariant& value) {
    answer->value = value;
    answer->answered = true;
  });
  // A window that opens during the wait runs a loop of its own inside it;
  // one that nobody answers would hold the wait past its deadline. It is
  // closed then and named.
  QString unanswered;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    unanswered = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) unanswered += QStringLiteral(": ") + box->text();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  });
  guard.start(timeout);
  const bool answered = QTest::qWaitFor([&] { return answer->answered; }, timeout);
  if (!unanswered.isEmpty()) return {false, {}, unanswered};
  return answered ? *answer : PageAnswer{};
}

// Runs `code` in the page and returns its result, waiting `timeout` ms at
// most. A script without an answer by then, or held by a window nobody
// answered, fails the running test and gives an invalid value.
inline QVariant RunJs(QWebEnginePage* page, const QString& code, int timeout = 10000) {
  const PageAnswer answer = AskPage(page, code, timeout);
  if (!answer.unanswered.isEmpty())
    FailStep(QStringLiteral("a window nobody answered (%1) held the script: %2")
                 .arg(answer.unanswered, code.left(300)),
             __FILE__, __LINE__);
  else if (!answer.answered)
    FailStep(QStringLiteral("script gave no answer within %1 ms: %2").arg(timeout).arg(code.left(300)),
             __FILE__, __LINE__);
  return answer.value;
}

// What the program logs about the page (the "zeq.page" category, debug
// lines included) while this lives: the record of input the program
// refused, which a test waits for instead of waiting a while.
class PageLog {
public:
  PageLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("zeq.page.debug=true"));
    s_current = this;
    m_previous = qInstallMessageHandler(&PageLog::Handle);
  }
  ~PageLog() {
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
    QLoggingCategory::setFilterRules(QString());
  }
  PageLog(const PageLog&) = delete;
  PageLog& operator=(const PageLog&) = delete;

  const QStringList& Lines() const { return m_lines; }

  // Waits until a line that contains `text` has been logged.
  bool WaitFor(const QString& text, int timeout = 10000) {
    const auto logged = [&] {
      for (const QString& line : m_lines)
        if (line.contains(text)) return true;
      return false;
    };
    if (QTest::qWaitFor(logged, timeout)) return true;
    return FailStep(QStringLiteral("never logged: %1; logged: %2").arg(text, m_lines.join(u'|')),
                    __FILE__, __LINE__);
  }

private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    PageLog* log = s_current;
    if (log && context.category && qstrcmp(context.category, "zeq.page") == 0) {
      log->m_lines << message;
      if (type == QtDebugMsg) return;  // turned on here only
    }
    if (log && log->m_previous) log->m_previous(type, context, message);
  }

  static inline PageLog* s_current = nullptr;
  QtMessageHandler m_previous = nullptr;
  QStringList m_lines;
};

// Polls `done` until it holds or `timeout` ms have passed, letting events
// through in between: for what gives no signal to wait on (a window the
// window manager settles in more than one step).
inline bool PollUntil(const std::function<bool()>& done, int timeout) {
  return QTest::qWaitFor(done, timeout);
}

// Sends a marker through the page's task queue and waits until it has run:
// whatever the page had queued before it (events, timers due now) has run
// too, and a box one of them showed has been answered. A marker that never
// comes back fails the test: the page is held by a box nobody answers.
inline bool PageCaughtUp(QWebEnginePage* page, int timeout = 10000) {
  static int marks = 0;
  const int mark = ++marks;
  if (!RunJs(page, QStringLiteral("setTimeout(function () { window.zeqCaughtUp = %1; }, 0); 1").arg(mark))
           .isValid())
    return false;
  const bool back = QTest::qWaitFor(
      [&] {
        return QTest::currentTestFailed() || RunJs(page, QStringLiteral("window.zeqCaughtUp")).toInt() == mark;
      },
      timeout);
  if (QTest::currentTestFailed()) return false;
  return back || FailStep(QStringLiteral("the page never ran its marker"), __FILE__, __LINE__);
}

// Whether a load the spy on loadFinished saw has ended well.
inline bool SucceededLoad(const QSignalSpy& loaded) {
  for (const QList<QVariant>& load : loaded)
    if (load.value(0).toBool()) return true;
  return false;
}

// Waits until the page shows a fresh form: loaded, and its onload has run
// (the default dates are filled then). A page still loading is waited for
// on its load signal.
inline bool WaitForFreshPage(QWebEnginePage* page) {
  const QString fresh = QStringLiteral(
      "document.readyState === 'complete' && !!document.C && "
      "document.C.dia5.value !== '' && document.C.c2.value === ''");
  QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
  // A page between two documents may never answer: only a window that held
  // the question fails here.
  const PageAnswer now = AskPage(page, fresh, 2000);
  if (!now.unanswered.isEmpty())
    return FailStep(QStringLiteral("a window nobody answered (%1) held the page").arg(now.unanswered),
                    __FILE__, __LINE__);
  if (now.value.toBool()) return true;
  if (!QTest::qWaitFor([&] { return SucceededLoad(loaded); }, 15000))
    return FailStep(QStringLiteral("the form page did not finish loading"), __FILE__, __LINE__);
  // What the onload left queued has run once the page has caught up.
  if (!PageCaughtUp(page)) return false;
  return RunJs(page, fresh).toBool() ||
         FailStep(QStringLiteral("the loaded page is not a fresh form"), __FILE__, __LINE__);
}

// New, waiting for the load of the fresh page that takes the place of the
// one shown, then for its onload.
inline bool NewForm(CMainFrame* frame) {
  QWebEnginePage* page = frame->View()->page();
  QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
  frame->Action(CMainFrame::Command::FileNew)->trigger();
  // A load the new one cuts short ends with false first.
  if (!QTest::qWaitFor([&] { return SucceededLoad(loaded); }, 15000))
    return FailStep(QStringLiteral("New did not load a fresh form"), __FILE__, __LINE__);
  return WaitForFreshPage(page);
}

// The program under test: started as with no command line, run from the
// test's own event loop, and stopped by the test.
class ProgramDriver {
public:
  // Starts the program and waits for its fresh page.
  bool Start() {
    m_app = std::make_unique<CZadevadizi57App>(*qApp);
    return m_app->InitInstance({}) && WaitForFreshPage();
  }
  void Stop() { m_app.reset(); }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CZadevadizi57View* View() const { return Frame()->View(); }

  // Runs `code` in the page and returns its value; a script without an
  // answer within `timeout` ms fails the test and gives an invalid value.
  QVariant Js(const QString& code, int timeout = 10000) { return RunJs(View()->page(), code, timeout); }

  bool WaitForFreshPage() { return ::WaitForFreshPage(View()->page()); }
  bool NewForm() { return ::NewForm(Frame()); }
  bool PageCaughtUp() { return ::PageCaughtUp(View()->page()); }

protected:
  std::unique_ptr<CZadevadizi57App> m_app;
};

// Runs the test object of type `Test` as the program would run.
template <class Test>
int RunProgramTest(int argc, char** argv) {
  // The default destination is the home folder: keep it inside the test.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qunsetenv("XDG_CONFIG_HOME");
  CZadevadizi57App::PrepareProcess();
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  Test test;
  return QTest::qExec(&test, argc, argv);
}
