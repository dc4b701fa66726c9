// Start-up, memory and end of the program against a bare QWebEngineView
// showing the same page (the floor for the engine).
//
// Each variant is a probe process of its own (ProgramProbe: the program as
// its main runs it; BareProbe: a bare view), run several times, alternating.
// Per run:
// - whole start-up: from just before the process is started to the page's
//   load having finished (its onload has run by then);
// - start-up in the process: from the QApplication being made to the same
//   point;
// - memory, read 500 ms after the load: the sums over the process tree of the
//   peak resident sizes (VmHWM, which counts shared libraries once per
//   process) and of the proportional set sizes (PSS, from smaps_rollup, which
//   divides shared pages among the processes that map them);
// - close to exit: from the window being closed to the process having ended.
//
// Both are measured as started, and again as a normal user with the engine's
// sandbox on (as root: the user zeqprueba, through runuser), which is how a
// taxpayer runs the program.
//
// Run: QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 startup_bench [rounds]
#include "Monotonic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

struct Figures {
  std::vector<double> wholeMs, appMs, hwmKb, pssKb, closeMs;
};

// The value of `key=` in a line of `name=value` words.
double Field(const QByteArray& line, const QByteArray& key) {
  for (const QByteArray& word : line.split(' '))
    if (word.startsWith(key + '=')) return word.mid(key.size() + 1).toDouble();
  return -1;
}

// How the probes are started: as they are, or through a command that runs
// them as another user (`prefix`), in `environment`.
struct Launch {
  QStringList prefix;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

bool RunProbe(const Launch& launch, const QString& program, Figures& figures) {
  QProcess child;
  child.setProcessEnvironment(launch.environment);
  QStringList command = launch.prefix;
  command << program;
  const long long started = probe::MonotonicMs();
  child.start(command.takeFirst(), command);
  const bool finished = child.waitForFinished(90000);
  const long long ended = probe::MonotonicMs();
  if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    if (!finished) child.kill(), child.waitForFinished(5000);
    std::fprintf(stderr, "%s failed (exit %d)\n%s\n", qPrintable(program), child.exitCode(),
                 child.readAllStandardError().right(4000).constData());
    return false;
  }
  double loaded = -1, app = -1, hwm = -1, pss = -1, closing = -1;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    if (line.startsWith("loaded ")) {
      loaded = Field(line, "at");
      app = Field(line, "since-app");
    } else if (line.startsWith("memory ")) {
      hwm = Field(line, "hwm");
      pss = Field(line, "pss");
    } else if (line.startsWith("closing ")) {
      closing = Field(line, "at");
    }
  }
  if (loaded < 0 || hwm < 0 || closing < 0) {
    std::fprintf(stderr, "%s reported nothing\n", qPrintable(program));
    return false;
  }
  figures.wholeMs.push_back(loaded - double(started));
  figures.appMs.push_back(app);
  figures.hwmKb.push_back(hwm);
  figures.pssKb.push_back(pss);
  figures.closeMs.push_back(double(ended) - closing);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QByteArray Spread(const std::vector<double>& values, double scale) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return QByteArray::number(*low / scale, 'f', scale == 1 ? 0 : 1) + "-" +
         QByteArray::number(*high / scale, 'f', scale == 1 ? 0 : 1);
}

void Row(const char* what, const char* unit, double scale, const std::vector<double>& program,
         const std::vector<double>& bare, const char* target) {
  const double p = Median(program), b = Median(bare);
  std::printf("%-28s program %8.1f %s (%s)  bare %8.1f %s (%s)  ratio %.3f%s%s\n", what,
              p / scale, unit, Spread(program, scale).constData(), b / scale, unit,
              Spread(bare, scale).constData(), p / b, *target ? "  target " : "", target);
}

// Runs both probes `rounds` times, alternating, and prints their figures.
bool Compare(const char* title, const Launch& launch, int rounds, const QString& program,
             const QString& bare) {
  Figures programFigures, bareFigures;
  for (int round = 0; round < rounds; ++round) {
    // Alternate which goes first, so neither always runs on a warmer machine.
    const bool programFirst = round % 2 == 0;
    if (!RunProbe(launch, programFirst ? program : bare,
                  programFirst ? programFigures : bareFigures) ||
        !RunProbe(launch, programFirst ? bare : program,
                  programFirst ? bareFigures : programFigures))
      return false;
  }

  std::printf("%s\nrounds: %d; median (lowest-highest)\n", title, rounds);
  Row("start-up, whole process:", "ms", 1, programFigures.wholeMs, bareFigures.wholeMs, "1.10");
  Row("start-up, in the process:", "ms", 1, programFigures.appMs, bareFigures.appMs, "1.15");
  Row("memory, sum of PSS:", "MiB", 1024, programFigures.pssKb, bareFigures.pssKb, "1.10");
  Row("memory, sum of VmHWM:", "MiB", 1024, programFigures.hwmKb, bareFigures.hwmKb, "");
  Row("window closed to exit:", "ms", 1, programFigures.closeMs, bareFigures.closeMs, "");
  std::printf("target for the program's close to exit: 300 ms\n\n");
  return true;
}

// The user that runs the probes with the engine's sandbox on when the
// benchmark runs as root (script/test makes it).
const char kNormalUser[] = "zeqprueba";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const QDir here = QFileInfo(QCoreApplication::applicationFilePath()).dir();
  const QString program = here.filePath(QStringLiteral("startup_program_probe"));
  const QString bare = here.filePath(QStringLiteral("startup_bare_probe"));

  if (!Compare("as started", Launch{}, rounds, program, bare)) return 1;

  // The same for a normal user with the engine's sandbox on, in a home and a
  // runtime folder of its own: as root through runuser, otherwise as is.
  Launch sandboxed;
  sandboxed.environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
  const passwd* user = nullptr;
  if (::geteuid() == 0) {
    user = ::getpwnam(kNormalUser);
    if (!user) {
      std::printf("normal user with the sandbox: left out, as root needs the user %s "
                  "(script/test makes it)\n", kNormalUser);
      return 0;
    }
    sandboxed.prefix = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"),
                                   QLatin1String(kNormalUser), QStringLiteral("--")};
  }
  QTemporaryDir home, runtime;
  for (const QTemporaryDir* folder : {&home, &runtime}) {
    if (user && ::chown(QFile::encodeName(folder->path()).constData(), user->pw_uid,
                        user->pw_gid) != 0) {
      std::perror("chown");
      return 1;
    }
  }
  sandboxed.environment.insert(QStringLiteral("HOME"), home.path());
  sandboxed.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  return Compare("normal user, engine's sandbox on", sandboxed, rounds, program, bare) ? 0 : 1;
}
