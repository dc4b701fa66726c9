// The main window: menu, toolbar, status bar with the lock-key indicators,
// and the view with the form page in the middle.
#pragma once

#include <QMainWindow>

class CPageProfile;
class CZadevadizi57View;
class QAction;
class QLabel;
class QToolBar;

class CMainFrame : public QMainWindow {
  Q_OBJECT
public:
  // One action per command, as the menu, the keys and the toolbar share them.
  enum class Command {
    FileNew, FileOpen, FileSave, FilePrint, AppExit,
    ViewToolbar, ViewStatusBar, AppAbout, NextPane, PrevPane, EditUndo,
    FileReopen,
    FilePrintPreview
  };

  // Makes the commands and the view; the bars come with CreateBars, so that
  // the page can start loading while they are built.
  // The view's page is made with `profile`, which outlives the frame.
  explicit CMainFrame(const CPageProfile& profile, QWidget* parent = nullptr);
  void CreateBars();

  QAction* Action(Command command) const;
  CZadevadizi57View* View() const { return m_view; }
  QToolBar* ToolBar() const { return m_toolBar; }

  // The caption: the document's title, " - ", the program's title.
  void SetDocumentTitle(const QString& title);

  // What the message pane shows now, and the three lock-key indicators.
  QString MessagePaneText() const;
  // Shows `text` in the message pane; an empty text shows the idle text.
  void ShowMessage(const QString& text);
  QLabel* Indicator(int index) const;  // 0 MAY, 1 NUM, 2 DESP
  void UpdateIndicators();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QAction* AddAction(Command command, const QString& text, const QString& prompt);
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();

  CZadevadizi57View* m_view;
  QToolBar* m_toolBar = nullptr;
  QLabel* m_messagePane = nullptr;
  QLabel* m_indicators[3] = {};
  QAction* m_actions[13] = {};
};
