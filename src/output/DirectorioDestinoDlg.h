// The small modal dialog in which the taxpayer says where the declaration
// files go: a folder text to accept, edit or pick with "Buscar". It only
// returns the text; what the text means is the generate request's business.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class CDirectorioDestinoDlg : public QDialog {
  Q_OBJECT

public:
  // Asks for a folder; returns its path, or an empty text when none was
  // picked. The program's picker is the platform's folder dialog.
  using FolderPicker = std::function<QString(QWidget* parent, const QString& title)>;

  explicit CDirectorioDestinoDlg(QWidget* parent = nullptr);

  // Shows the dialog with m_path in the edit; QDialog::Accepted after OK,
  // QDialog::Rejected after Cancel or closing.
  int DoModal();

  // Lets tests answer "Buscar" without the platform's dialog.
  void SetFolderPicker(FolderPicker picker);

  void accept() override;

  // The folder text: shown when the dialog opens, taken from the edit on OK.
  QString m_path;

protected:
  void showEvent(QShowEvent* event) override;

private slots:
  void OnBuscar();

private:
  // Created in the template's tab order, which is the focus chain's order.
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QPushButton* m_buscar;
  QLineEdit* m_edit;
  QLabel* m_label;
  FolderPicker m_picker;
};
