// The About box: the program's icon, name and version, and "Aceptar".
#pragma once

#include <QDialog>
#include <QPixmap>

// The program's picture at 32 by 32 for a screen of `devicePixelRatio`,
// drawn for that size where the program has it.
QPixmap AboutPicture(qreal devicePixelRatio);

class CAcercaDeDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAcercaDeDlg(QWidget* parent = nullptr);
};
