// The screen as the declaration output sees it: one question, messages and
// status notes.
// The program answers it with the real dialog and message boxes; tests answer
// it with a script.
#pragma once

#include <QString>

class IOutputUi {
public:
  virtual ~IOutputUi() = default;

  // Asks for the destination folder with `path` preset. Returns true and the
  // accepted text in `path` on OK, false on Cancel.
  virtual bool AskFolder(QString& path) = 0;

  // A message with one acknowledge button and no icon.
  virtual void ShowMessage(const QString& caption, const QString& text) = 0;

  // A short note in the status bar's message pane: no box, nothing to press.
  virtual void ShowStatus(const QString& text) = 0;
};
