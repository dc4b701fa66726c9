// The About box: the program's icon, name and version, and "Aceptar".
#pragma once

#include <QDialog>

class CAcercaDeDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAcercaDeDlg(QWidget* parent = nullptr);
};
