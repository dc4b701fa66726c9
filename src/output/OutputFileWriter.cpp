#include "OutputFileWriter.h"

#include <QSaveFile>

COutputFileWriter::Result COutputFileWriter::Replace(const QString& path,
                                                     std::initializer_list<QByteArray> pieces) {
  QSaveFile file(path);
  // Writing in place would destroy the earlier file on a failed write.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return Result::NotCreated;
  for (const QByteArray& piece : pieces) {
    if (!WritePiece(file, piece)) {
      file.cancelWriting();
      return Result::NotWritten;  // the destructor removes the temporary file
    }
  }
  return Commit(file) ? Result::Written : Result::NotWritten;
}

bool COutputFileWriter::WritePiece(QSaveFile& file, const QByteArray& piece) {
  return file.write(piece) == piece.size();
}

bool COutputFileWriter::Commit(QSaveFile& file) { return file.commit(); }
