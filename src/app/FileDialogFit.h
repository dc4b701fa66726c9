// Gives Qt's own file dialogs room for their Spanish texts: a size that
// shows the whole list, and columns as wide as what they hold, so that
// neither the headers nor the names, sizes, types and dates are cut.
#pragma once

#include <QObject>

class CFileDialogFit : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
