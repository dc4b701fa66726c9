/*
 * Gives the document its path and title: an opened file's name, or the untitled message.
 */
#include "Zadevadizi57Doc.h"

#include "QtText.h"

#include <QFileInfo>

bool CZadevadizi57Doc::OnNewDocument() {
  m_pathName.clear();
  m_title = QtText(Msg::DocumentUntitled);
  return true;
}

void CZadevadizi57Doc::SetPathName(const QString& path) {
  m_pathName = path;
  m_title = QFileInfo(path).fileName();
}
