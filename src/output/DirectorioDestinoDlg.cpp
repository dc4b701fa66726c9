#include "DirectorioDestinoDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <limits>
#include <utility>

namespace {

// Dialog units scale with the dialog's font, so the layout keeps its
// proportions whatever font the desktop uses: a horizontal unit is a quarter
// of the average character width, a vertical unit an eighth of the height.
class CDialogUnits {
public:
  explicit CDialogUnits(const QFontMetrics& fm)
      : m_cx((fm.horizontalAdvance(QStringLiteral(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2),
        m_cy(fm.height()) {}

  int X(int units) const { return (units * m_cx + 2) / 4; }
  int Y(int units) const { return (units * m_cy + 4) / 8; }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

private:
  int m_cx;
  int m_cy;
};

QString PlatformFolderPicker(QWidget* parent, const QString& title) {
  return QFileDialog::getExistingDirectory(parent, title, QDir::homePath(),
                                           QFileDialog::ShowDirsOnly);
}

}  // namespace

CDirectorioDestinoDlg::CDirectorioDestinoDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_buscar(new QPushButton(QStringLiteral("Buscar"), this)),
      m_edit(new QLineEdit(this)),
      m_label(new QLabel(QStringLiteral("Ingrese el path del directorio donde se creara el archivo"),
                         this)),
      m_picker(PlatformFolderPicker) {
  setWindowTitle(QStringLiteral("Directorio Destino"));
  m_edit->setObjectName(QStringLiteral("path"));
  m_ok->setObjectName(QStringLiteral("ok"));
  m_cancel->setObjectName(QStringLiteral("cancel"));
  m_buscar->setObjectName(QStringLiteral("buscar"));

  // A folder path has no length of its own; QLineEdit's default would cut it.
  m_edit->setMaxLength(std::numeric_limits<int>::max());
  m_label->setAlignment(Qt::AlignCenter);
  // A screen reader names the edit after its label.
  m_label->setBuddy(m_edit);
  m_ok->setDefault(true);

  const CDialogUnits du(fontMetrics());
  setFixedSize(du.X(323), du.Y(85));
  m_ok->setGeometry(du.Rect(88, 61, 50, 14));
  m_cancel->setGeometry(du.Rect(168, 61, 50, 14));
  m_buscar->setGeometry(du.Rect(266, 27, 50, 14));
  m_edit->setGeometry(du.Rect(7, 26, 256, 16));
  m_label->setGeometry(du.Rect(49, 9, 207, 12));

  connect(m_ok, &QPushButton::clicked, this, &CDirectorioDestinoDlg::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CDirectorioDestinoDlg::reject);
  connect(m_buscar, &QPushButton::clicked, this, &CDirectorioDestinoDlg::OnBuscar);
}

int CDirectorioDestinoDlg::DoModal() { return exec(); }

void CDirectorioDestinoDlg::SetFolderPicker(FolderPicker picker) { m_picker = std::move(picker); }

void CDirectorioDestinoDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    m_edit->setText(m_path);
    // Enter at once accepts the preset.
    m_ok->setFocus(Qt::OtherFocusReason);
  }
  QDialog::showEvent(event);
}

void CDirectorioDestinoDlg::accept() {
  m_path = m_edit->text();
  QDialog::accept();
}

void CDirectorioDestinoDlg::OnBuscar() {
  if (!m_picker) return;
  // A cancelled pick gives an empty text and leaves the edit as it was.
  const QString picked = m_picker(this, QStringLiteral("Seleccione un folder"));
  if (!picked.isEmpty()) m_edit->setText(QDir::toNativeSeparators(picked));
}
