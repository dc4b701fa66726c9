// The program's file dialogs show every file without opening it: their
// icons and types come from names and lstat alone, so a FIFO or a device
// put in the shown folder, even in place of a file already listed, holds
// nothing.
#pragma once

#include <QObject>

class CFileDialogIcons : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
