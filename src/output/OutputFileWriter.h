// Replaces a file as a whole or not at all: the pieces go to a temporary file
// beside the target, which takes the target's name only once every piece is
// in. A failure leaves no partial file and the earlier file as it was.
#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

class QSaveFile;

class COutputFileWriter {
public:
  enum class Result {
    Written,     // the file now holds exactly the pieces
    NotCreated,  // the file could not be opened for writing
    NotWritten,  // a piece or the final replacement failed
  };

  virtual ~COutputFileWriter() = default;

  Result Replace(const QString& path, std::initializer_list<QByteArray> pieces);

protected:
  // Hooks that tests override to make a write or the commit fail.
  virtual bool WritePiece(QSaveFile& file, const QByteArray& piece);
  virtual bool Commit(QSaveFile& file);
};
