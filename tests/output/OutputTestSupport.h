// Stand-ins for the screen and the disk that the output tests script.
#pragma once

#include "FileReplacer.h"
#include "FixedMoment.h"
#include "OutputUi.h"
#include "Sealing.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct CShownMessage {
  QString caption;
  QString text;
  bool operator==(const CShownMessage& o) const { return caption == o.caption && text == o.text; }
};

// Answers the folder question from a script (nullopt: Cancel; no script
// left: accept the preset) and keeps every message and status note shown.
class CScriptedOutputUi : public IOutputUi {
public:
  std::deque<std::optional<QString>> answers;
  std::vector<QString> presets;
  std::vector<CShownMessage> messages;
  std::vector<QString> statuses;

  bool AskFolder(QString& path) override {
    presets.push_back(path);
    if (answers.empty()) return true;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    if (!answer) return false;
    path = *answer;
    return true;
  }
  void ShowMessage(const QString& caption, const QString& text) override {
    messages.push_back({caption, text});
  }
  void ShowStatus(const QString& text) override { statuses.push_back(text); }
};

// The program's writer, made to fail like a full disk for files whose name
// ends in `target` (an empty target: every file): writes stop with ENOSPC
// after `bytesBeforeFailure` bytes, the last one short, or the sync fails.
// With `mostPerWrite` every write is cut short, which the writer must carry on.
class CFaultyWriter : public CFileReplacer {
public:
  std::string target;
  long long bytesBeforeFailure = -1;  // -1: writes do not fail
  bool failSync = false;
  std::size_t mostPerWrite = 0;  // 0: writes are not cut short

protected:
  long long WriteSome(const std::string& path, FileHandle file, const char* data,
                      std::size_t size, int& error) override {
    if (!Targeted(path)) return CFileReplacer::WriteSome(path, file, data, size, error);
    if (mostPerWrite > 0) size = std::min(size, mostPerWrite);
    if (bytesBeforeFailure >= 0) {
      const long long room = bytesBeforeFailure - m_written;
      if (room <= 0) {
        error = ENOSPC;
        return -1;
      }
      size = std::min(size, static_cast<std::size_t>(room));
    }
    const long long written = CFileReplacer::WriteSome(path, file, data, size, error);
    if (written > 0) m_written += written;
    return written;
  }
  int SyncFile(const std::string& path, FileHandle file) override {
    if (failSync && Targeted(path)) return EIO;
    return CFileReplacer::SyncFile(path, file);
  }

private:
  bool Targeted(const std::string& path) const {
    return path.size() >= target.size() &&
           path.compare(path.size() - target.size(), target.size(), target) == 0;
  }
  long long m_written = 0;
};

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

#include <ostream>

// Readable failures in GoogleTest.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) {
  *os << b.size() << " bytes: " << b.left(200).toPercentEncoding(" <>/=\":;-.\n").toStdString();
}
inline void PrintTo(const CShownMessage& m, std::ostream* os) {
  *os << '[' << m.caption.toStdString() << "] " << m.text.toStdString();
}
