#include "FileDialogFit.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTreeView>

namespace {

// The detail columns as wide as their widest cell or header; the name takes
// what is left of the list's width, and never less than it needs either.
void FitColumns(QTreeView* list) {
  QHeaderView* header = list->header();
  int others = 0;
  for (int column = 1; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    list->resizeColumnToContents(column);
    others += header->sectionSize(column);
  }
  const int name =
      qMax(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0), header->sectionSizeHint(0));
  header->resizeSection(0, qMax(name, list->viewport()->width() - others));
}

void Fit(QFileDialog* dialog) {
  // Room for about 150 characters across and 30 rows of the list, within
  // the screen, centred on the window it belongs to (or on the screen).
  const QFontMetrics metrics = dialog->fontMetrics();
  const QScreen* screen = dialog->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  QSize room = dialog->size().expandedTo(
      QSize(metrics.averageCharWidth() * 150, metrics.height() * 30));
  if (area.isValid()) room = room.boundedTo(area.size() * 9 / 10);
  dialog->resize(room);
  const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  const QRect around = owner && owner->isVisible() ? owner->frameGeometry() : area;
  if (around.isValid()) {
    QRect placed(QPoint(), room);
    placed.moveCenter(around.center());
    dialog->move(placed.topLeft());
  }

  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (!list || !model) return;
  const QPointer<QTreeView> guarded(list);
  const auto refit = [guarded] {
    if (guarded) FitColumns(guarded);
  };
  // The list fills in the background: fit again once a folder is read.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, list, refit, Qt::QueuedConnection);
  QObject::connect(model, &QFileSystemModel::rootPathChanged, list, refit, Qt::QueuedConnection);
  refit();
}

}  // namespace

bool CFileDialogFit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    if (dialog && !dialog->property("zeqFitted").toBool()) {
      dialog->setProperty("zeqFitted", true);
      Fit(dialog);
    }
  }
  return QObject::eventFilter(watched, event);
}
