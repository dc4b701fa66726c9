/*
 * Answers the output's questions with Qt widgets: a modal folder dialog preset with the caller's
 * text, and plain-text message boxes parented to the owner window.
 */
#include "OutputScreen.h"

#include "DirectorioDestinoDlg.h"

#include <QMessageBox>

#include <utility>

COutputScreen::COutputScreen(QWidget* owner, StatusSink status)
    : m_owner(owner), m_status(std::move(status)) {}

bool COutputScreen::AskFolder(QString& path) {
  CDirectorioDestinoDlg dlg(m_owner);
  dlg.m_path = path;
  // Cancel or closing returns false and leaves path as the caller gave it.
  if (dlg.DoModal() != QDialog::Accepted) return false;
  path = dlg.m_path;
  return true;
}

void COutputScreen::ShowMessage(const QString& caption, const QString& text) {
  QMessageBox box(m_owner);
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(caption);
  // Paths and quotes are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void COutputScreen::ShowStatus(const QString& text) {
  if (m_status) m_status(text);
}
