// The program's answer to the output's questions: the destination folder
// dialog and message boxes with no icon and one button, owned by a window.
#pragma once

#include "OutputUi.h"

class QWidget;

class COutputScreen : public IOutputUi {
public:
  explicit COutputScreen(QWidget* owner);
  bool AskFolder(QString& path) override;
  void ShowMessage(const QString& caption, const QString& text) override;

private:
  QWidget* m_owner;
};
