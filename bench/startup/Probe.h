// What a start-up probe process reports to the benchmark, one line each on
// standard output:
//   loaded at=<monotonic ms> since-app=<ms since the QApplication was made>
//   memory hwm=<kB> pss=<kB>      (sums over the process and its helpers)
//   closing at=<monotonic ms>     (just before the window is closed)
// Monotonic times are CLOCK_MONOTONIC milliseconds, comparable across the
// processes of one machine.
#pragma once

#include "Monotonic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>

namespace probe {

inline QElapsedTimer& AppClock() {
  static QElapsedTimer clock;
  return clock;
}

// Started when the QApplication is made (each probe registers it with
// Q_COREAPP_STARTUP_FUNCTION).
inline void StartAppClock() { AppClock().start(); }

// The number after `key` in a /proc file of `pid`, in kB; 0 when unreadable.
inline long ProcKb(const QString& pid, const char* file, const char* key) {
  QFile in(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(file)));
  if (!in.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : in.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
  return 0;
}

inline QString ParentPid(const QString& pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  const QByteArray text = stat.readAll();
  // The name in brackets may hold blanks: fields are counted after it.
  return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 2).split(' ').value(1));
}

// Sums of the peak resident size (VmHWM, shared pages counted once per
// process) and of the proportional set size (Pss, shared pages divided
// among the processes that map them) over this process and every Qt
// WebEngine helper descended from it.
inline void TreeMemoryKb(long& hwm, long& pss) {
  const QString self = QString::number(QCoreApplication::applicationPid());
  std::map<QString, QString> parents;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
    if (pid.toLongLong() > 0) parents[pid] = ParentPid(pid);
  hwm = pss = 0;
  for (const auto& entry : parents) {
    QString up = entry.first;
    for (int depth = 0; depth < 16 && !up.isEmpty() && up != self; ++depth)
      up = parents.count(up) ? parents[up] : QString();
    if (up != self) continue;
    hwm += ProcKb(entry.first, "status", "VmHWM:");
    pss += ProcKb(entry.first, "smaps_rollup", "Pss:");
  }
}

inline void Line(const QByteArray& text) {
  std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Reports the first finished load of `view`, then the memory once the engine
// has settled, then closes `window` as a user would.
inline void Watch(QWebEngineView* view, QWidget* window) {
  auto reported = std::make_shared<bool>(false);
  QObject::connect(view, &QWebEngineView::loadFinished, window, [=](bool ok) {
    if (*reported) return;
    *reported = true;
    if (!ok) {
      Line("load failed");
      QCoreApplication::exit(3);
      return;
    }
    Line("loaded at=" + QByteArray::number(MonotonicMs()) +
         " since-app=" + QByteArray::number(AppClock().elapsed()));
    QTimer::singleShot(500, window, [window] {
      long hwm = 0, pss = 0;
      TreeMemoryKb(hwm, pss);
      Line("memory hwm=" + QByteArray::number(qlonglong(hwm)) +
           " pss=" + QByteArray::number(qlonglong(pss)));
      Line("closing at=" + QByteArray::number(MonotonicMs()));
      window->close();
    });
  });
  // A page that never loads ends the probe instead of hanging the benchmark.
  QTimer::singleShot(60000, window, [] { QCoreApplication::exit(4); });
}

}  // namespace probe
