#include "FileDialogIcons.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

#include <sys/stat.h>

namespace {

// Icons and types by name: a file's content is never read to guess them,
// so no open() can wait on a FIFO.
class CNameIconProvider final : public QFileIconProvider {
public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

  QIcon icon(const QFileInfo& info) const override {
    switch (Kind(info)) {
      case Folder: return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
      case Other: return QFileIconProvider::icon(QAbstractFileIconProvider::File);
      case Plain: break;
    }
    const QMimeType mime = ByName(info);
    const QIcon fallback = QFileIconProvider::icon(QAbstractFileIconProvider::File);
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
  }

  QString type(const QFileInfo& info) const override {
    if (Kind(info) == Folder) return QAbstractFileIconProvider::type(info);
    const QMimeType mime = ByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

private:
  enum KindOf { Folder, Plain, Other };
  // What lstat says the entry is; a symbolic link counts as what it names,
  // which stat tells without opening it either.
  static KindOf Kind(const QFileInfo& info) {
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return Other;
    if (S_ISLNK(st.st_mode) && ::stat(path.constData(), &st) != 0) return Other;
    if (S_ISDIR(st.st_mode)) return Folder;
    return S_ISREG(st.st_mode) ? Plain : Other;
  }
  static QMimeType ByName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }
};

}  // namespace

bool CFileDialogIcons::eventFilter(QObject* watched, QEvent* event) {
  // Polished before the dialog shows; the provider lives as long as the
  // program, as Qt's own default one does.
  if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    static CNameIconProvider* const provider = new CNameIconProvider;
    if (dialog && dialog->iconProvider() != provider) dialog->setIconProvider(provider);
  }
  return QObject::eventFilter(watched, event);
}
