/*
 * Builds the modal About box: a picture, two plain-text labels and a default "Aceptar" button that
 * accepts the dialog, all in one grid. AboutPicture gathers three sizes of the program's picture
 * into one icon, so Qt can draw the sharpest for the screen the dialog opens on.
 */
#include "AcercaDeDlg.h"

#include "QtText.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

QPixmap AboutPicture(qreal devicePixelRatio) {
  // Drawn for each size, so that it stays sharp on screens of 144 dpi and
  // more (the 64-pixel picture is the package's SVG rendered at that size).
  QIcon picture;
  for (const char* size : {"32", "48", "64"})
    picture.addFile(QStringLiteral(":/res/zadevadizi57-%1.png").arg(QLatin1String(size)));
  // Qt picks the file nearest the device size asked for: at a ratio of 1.5, 32 by 32 means 48 by
  // 48 device pixels, so the 48 file is used.
  return picture.pixmap(QSize(32, 32), devicePixelRatio);
}

CAcercaDeDlg::CAcercaDeDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QtText(Msg::AboutCaption));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(AboutPicture(devicePixelRatioF()));
  icon->setAccessibleName(QStringLiteral("Logotipo de Zadevadizi57"));

  auto* name = new QLabel(QtText(Msg::AboutName), this);
  name->setObjectName(QStringLiteral("name"));
  name->setTextFormat(Qt::PlainText);

  auto* second = new QLabel(QtText(Msg::AboutSecond), this);
  second->setObjectName(QStringLiteral("second"));
  second->setTextFormat(Qt::PlainText);
  second->setAlignment(Qt::AlignCenter);

  auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  // The picture spans both text rows.
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(name, 0, 1);
  layout->addWidget(second, 1, 1);
  layout->addWidget(ok, 0, 2, Qt::AlignTop);
  // The dialog takes the size its contents need and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
