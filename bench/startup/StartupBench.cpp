// Start-up time and peak memory of the program against a bare QWebEngineView
// showing the same page from the same "res" scheme (the floor for the engine).
//
// Each variant runs in a process of its own, several times, alternating.
// Time: from just after the QApplication exists to the page's load having
// finished (its onload has run by then). Peak memory: the sum of the peak
// resident sizes (VmHWM) of the process and of every Qt WebEngine helper
// process descended from it, read once the page has loaded; shared pages are
// counted once per process, alike in both variants.
#include "MainFrame.h"
#include "ResScheme.h"
#include "Zadevadizi57App.h"
#include "Zadevadizi57View.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

long PeakKb(const QString& pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

QString ParentPid(const QString& pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = stat.readAll();
  // The name in brackets may hold blanks: fields are counted after it.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  return QString::fromLatin1(fields.value(1));
}

// Peak resident kilobytes of this process and all its descendants.
long TreePeakKb() {
  const QString self = QString::number(QCoreApplication::applicationPid());
  std::map<QString, QString> parents;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
    if (pid.toLongLong() > 0) parents[pid] = ParentPid(pid);
  long total = 0;
  for (const auto& [pid, parent] : parents) {
    QString up = pid;
    for (int depth = 0; depth < 16 && !up.isEmpty() && up != self; ++depth)
      up = parents.count(up) ? parents[up] : QString();
    if (up == self) total += PeakKb(pid);
  }
  return total;
}

int RunVariant(int argc, char** argv, bool program) {
  if (program) CZadevadizi57App::PrepareProcess();
  else RegisterResScheme();
  QApplication application(argc, argv);
  QElapsedTimer clock;
  clock.start();

  std::unique_ptr<CZadevadizi57App> app;
  std::unique_ptr<QWebEngineView> bare;
  QWebEngineView* view = nullptr;
  if (program) {
    app = std::make_unique<CZadevadizi57App>(application);
    if (!app->InitInstance({})) return 2;
    if (qEnvironmentVariableIsSet("ZEQ_BENCH_DETAIL"))
      std::fprintf(stderr, "frame ready after %lld ms\n", static_cast<long long>(clock.elapsed()));
    view = app->MainFrame()->View();
  } else {
    bare = std::make_unique<QWebEngineView>();
    auto* profile = new QWebEngineProfile(bare.get());
    profile->installUrlSchemeHandler("res", new CResSchemeHandler(profile));
    bare->setPage(new QWebEnginePage(profile, profile));
    view = bare.get();
  }

  qint64 loadedMs = -1;
  QObject::connect(view, &QWebEngineView::loadFinished, &application, [&](bool ok) {
    if (loadedMs >= 0) return;
    loadedMs = ok ? clock.elapsed() : -2;
    // Let the engine settle before the peaks are read.
    QTimer::singleShot(500, &application, [&] {
      std::printf("ms=%lld kb=%ld\n", static_cast<long long>(loadedMs), TreePeakKb());
      std::fflush(stdout);
      application.quit();
    });
  });
  if (!program) {
    view->load(FormPageUrl());
    view->showMaximized();
  }
  QTimer::singleShot(60000, &application, [&] { application.exit(3); });
  const int rc = application.exec();
  if (bare) {
    QWebEnginePage* page = bare->page();
    bare->setPage(nullptr);
    delete page;
  }
  return rc;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (qstrcmp(argv[1], "--program") == 0 || qstrcmp(argv[1], "--bare") == 0))
    return RunVariant(argc, argv, qstrcmp(argv[1], "--program") == 0);

  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  std::map<QString, std::vector<double>> ms, kb;
  for (int round = 0; round < rounds; ++round) {
    for (const QString& variant : {QStringLiteral("--program"), QStringLiteral("--bare")}) {
      QProcess child;
      child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child.start(QString::fromLocal8Bit(argv[0]), {variant});
      if (!child.waitForFinished(90000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(variant));
        return 1;
      }
      for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("ms=")) continue;
        const QList<QByteArray> parts = line.split(' ');
        ms[variant].push_back(parts.value(0).mid(3).toDouble());
        kb[variant].push_back(parts.value(1).mid(3).toDouble());
      }
    }
  }
  const double appMs = Median(ms["--program"]), bareMs = Median(ms["--bare"]);
  const double appKb = Median(kb["--program"]), bareKb = Median(kb["--bare"]);
  std::printf("rounds: %d (median of each)\n", rounds);
  std::printf("start-up to onload: program %.0f ms, bare view %.0f ms, ratio %.3f (target 1.15)\n",
              appMs, bareMs, appMs / bareMs);
  std::printf("peak memory (process tree): program %.1f MiB, bare view %.1f MiB, ratio %.3f "
              "(target 1.10)\n",
              appKb / 1024, bareKb / 1024, appKb / bareKb);
  return 0;
}
