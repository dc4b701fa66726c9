// The one document: a title and a path, nothing else. It is never modified,
// so nothing ever asks to save it.
#pragma once

#include <QString>

class CZadevadizi57Doc {
public:
  // A fresh document: no path, the title a new document gets.
  bool OnNewDocument();
  // The document takes an opened file's path; its name becomes the title.
  void SetPathName(const QString& path);

  const QString& GetTitle() const { return m_title; }
  const QString& GetPathName() const { return m_pathName; }

private:
  QString m_title;
  QString m_pathName;
};
