// Stand-ins for the screen and the disk that the output tests script.
#pragma once

#include "OutputFileWriter.h"
#include "OutputUi.h"
#include "Sealing.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

struct CShownMessage {
  QString caption;
  QString text;
  bool operator==(const CShownMessage& o) const { return caption == o.caption && text == o.text; }
};

// Answers the folder question from a script (nullopt: Cancel; no script
// left: accept the preset) and keeps every message shown.
class CScriptedOutputUi : public IOutputUi {
public:
  std::deque<std::optional<QString>> answers;
  std::vector<QString> presets;
  std::vector<CShownMessage> messages;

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
};

// The real atomic writer, made to fail for files whose name ends in `target`:
// after `bytesBeforeFailure` bytes of content, or at the final commit.
class CFaultyWriter : public COutputFileWriter {
public:
  QString target;
  qint64 bytesBeforeFailure = -1;  // -1: writes do not fail
  bool failCommit = false;

protected:
  bool WritePiece(QSaveFile& file, const QByteArray& piece) override {
    if (!file.fileName().endsWith(target) || bytesBeforeFailure < 0) {
      return COutputFileWriter::WritePiece(file, piece);
    }
    const qint64 room = bytesBeforeFailure - m_written;
    if (room >= piece.size()) {
      m_written += piece.size();
      return COutputFileWriter::WritePiece(file, piece);
    }
    file.write(piece.left(room));
    m_written = bytesBeforeFailure;
    return false;
  }
  bool Commit(QSaveFile& file) override {
    if (failCommit && file.fileName().endsWith(target)) {
      // A real failed commit: QSaveFile drops the temporary file.
      file.cancelWriting();
      return file.commit();
    }
    return COutputFileWriter::Commit(file);
  }

private:
  qint64 m_written = 0;
};

inline SealMoment FixedMoment() {
  SealMoment m;
  m.day = 14;
  m.month = 3;
  m.year = 2024;
  m.hour = 10;
  m.minute = 20;
  m.second = 30;
  m.millisecond = 400;
  return m;
}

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
