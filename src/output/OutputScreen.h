// The program's answer to the output's questions: the destination folder
// dialog and message boxes with no icon and one button, owned by a window;
// status notes go to whoever shows the status bar.
#pragma once

#include "OutputUi.h"

#include <functional>

class QWidget;

class COutputScreen : public IOutputUi {
public:
  using StatusSink = std::function<void(const QString&)>;
  explicit COutputScreen(QWidget* owner, StatusSink status = {});
  bool AskFolder(QString& path) override;
  void ShowMessage(const QString& caption, const QString& text) override;
  void ShowStatus(const QString& text) override;

private:
  QWidget* m_owner;
  StatusSink m_status;
};
