#include "MainFrame.h"

#include "LockKeys.h"
#include "ToolbarIcons.h"
#include "Zadevadizi57View.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QWebEnginePage>

namespace {
const char kWindowTitle[] = "Zadevadizi57";
}  // namespace

CMainFrame::CMainFrame(const CPageProfile& profile, QWidget* parent)
    : QMainWindow(parent), m_view(nullptr) {
  setWindowIcon(QIcon(QStringLiteral(":/res/zadevadizi57-32.png")));
  setAttribute(Qt::WA_DeleteOnClose, false);

  // The menu shows each item's first key beside its text; a screen reader
  // hears the text alone and the key as the item's shortcut.
  AddAction(Command::FileNew, QStringLiteral("&Nuevo"),
            QStringLiteral("Crea un nuevo documento\nNuevo"))
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  AddAction(Command::FileOpen, QStringLiteral("Abrir"),
            QStringLiteral("Abre un documento ya existente\nAbrir"))
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  AddAction(Command::FileReopen, QStringLiteral("Abrir &declaración..."),
            QStringLiteral("Abre una declaración generada para revisarla o corregirla\n"
                           "Abrir declaración"))
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  // The menu shows Ctrl+G and Ctrl+I, so those keys work; Ctrl+S and Ctrl+P too.
  AddAction(Command::FileSave, QStringLiteral("&Guardar"),
            QStringLiteral("Guarda el documento activo\nGuardar"))
      ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::CTRL | Qt::Key_S)});
  AddAction(Command::FilePrint, QStringLiteral("&Imprimir..."),
            QStringLiteral("Imprime el documento activo\nImprimir"))
      ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::CTRL | Qt::Key_P)});
  AddAction(Command::FilePrintPreview, QStringLiteral("Vista &preliminar"),
            QStringLiteral("Muestra la página como se imprimirá\nVista preliminar"));
  AddAction(Command::AppExit, QStringLiteral("&Salir"),
            QStringLiteral("Sale de la aplicación; le pide que guarde los documentos\nSalir"));
  AddAction(Command::ViewToolbar, QStringLiteral("Barra de &herramientas"),
            QStringLiteral("Muestra u oculta la barra de herramientas\n"
                           "Alternar Barra de herramientas"))
      ->setCheckable(true);
  AddAction(Command::ViewStatusBar, QStringLiteral("Barra de &estado"),
            QStringLiteral("Muestra u oculta la barra de estado\nAlternar Barra de estado"))
      ->setCheckable(true);
  AddAction(Command::AppAbout, QStringLiteral("&Acerca de Zadevadizi57..."),
            QStringLiteral("Muestra información del programa, número de versión y copyright\n"
                           "Acerca de"));
  // There are no panes to move between: F6 and Shift+F6 are taken and do nothing.
  AddAction(Command::NextPane, QString(), QString())->setShortcut(QKeySequence(Qt::Key_F6));
  AddAction(Command::PrevPane, QString(), QString())
      ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));

  // The page undoes with Ctrl+Z by itself but knows nothing of Alt+Backspace.
  AddAction(Command::EditUndo, QString(), QString())
      ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace));

  m_view = new CZadevadizi57View(profile, this);
  setCentralWidget(m_view);
  connect(Action(Command::FileSave), &QAction::triggered, m_view,
          &CZadevadizi57View::OnFileSave);
  connect(Action(Command::FilePrint), &QAction::triggered, m_view,
          &CZadevadizi57View::OnFilePrint);
  connect(Action(Command::FilePrintPreview), &QAction::triggered, m_view,
          &CZadevadizi57View::OnFilePrintPreview);
  connect(Action(Command::EditUndo), &QAction::triggered, m_view,
          [this] { m_view->triggerPageAction(QWebEnginePage::Undo); });
}

void CMainFrame::CreateBars() {
  if (m_toolBar) return;
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  connect(m_view, &CZadevadizi57View::statusTextChanged, this, &CMainFrame::ShowMessage);

  // The lock keys can change while any window of the program has the keyboard.
  qApp->installEventFilter(this);
  UpdateIndicators();
}

QAction* CMainFrame::AddAction(Command command, const QString& text, const QString& prompt) {
  auto* action = new QAction(text, this);
  const auto tip = prompt.indexOf(QLatin1Char('\n'));
  if (tip >= 0) {
    action->setStatusTip(prompt.left(tip));
    action->setToolTip(prompt.mid(tip + 1));
  }
  addAction(action);  // its keys work wherever the focus is in the window
  m_actions[static_cast<int>(command)] = action;
  return action;
}

QAction* CMainFrame::Action(Command command) const {
  return m_actions[static_cast<int>(command)];
}

void CMainFrame::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Archivo"));
  file->addAction(Action(Command::FileNew));
  file->addAction(Action(Command::FileReopen));
  file->addAction(Action(Command::FileSave));
  file->addSeparator();
  file->addAction(Action(Command::FilePrint));
  file->addAction(Action(Command::FilePrintPreview));
  file->addSeparator();
  file->addAction(Action(Command::AppExit));

  QMenu* view = menuBar()->addMenu(QStringLiteral("&Ver"));
  view->addAction(Action(Command::ViewToolbar));
  view->addAction(Action(Command::ViewStatusBar));

  QMenu* about = menuBar()->addMenu(QStringLiteral("A&cerca de ..."));
  about->addAction(Action(Command::AppAbout));
}

void CMainFrame::CreateToolBar() {
  m_toolBar = new QToolBar(QStringLiteral("Barra de herramientas"), this);
  m_toolBar->setObjectName(QStringLiteral("toolbar"));
  m_toolBar->setIconSize(QSize(16, 15));
  m_toolBar->setMovable(true);
  m_toolBar->setFloatable(true);
  m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);

  Action(Command::FileNew)->setIcon(ToolbarIcon(ToolbarPicture::New));
  Action(Command::FileSave)->setIcon(ToolbarIcon(ToolbarPicture::Save));
  Action(Command::FilePrint)->setIcon(ToolbarIcon(ToolbarPicture::Print));
  Action(Command::AppAbout)->setIcon(ToolbarIcon(ToolbarPicture::About));

  m_toolBar->addAction(Action(Command::FileNew));
  m_toolBar->addAction(Action(Command::FileSave));
  m_toolBar->addSeparator();
  m_toolBar->addAction(Action(Command::FilePrint));
  m_toolBar->addSeparator();
  m_toolBar->addAction(Action(Command::AppAbout));
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  // The toolbar's own button for the buttons that do not fit has no text.
  if (auto* more = m_toolBar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("Más botones de la barra de herramientas"));

  QAction* toggle = Action(Command::ViewToolbar);
  toggle->setChecked(true);
  connect(toggle, &QAction::triggered, m_toolBar, &QToolBar::setVisible);
  connect(m_toolBar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  // The message pane is one label for the idle text, the prompts and the link
  // texts alike, so that they all start at the same left edge (the status
  // bar draws its own messages a few pixels to the right of its widgets).
  m_messagePane = new QLabel(bar);
  m_messagePane->setObjectName(QStringLiteral("messagePane"));
  // A link's address is shown as it is, never as markup, and a long one is cut
  // at the pane's end instead of widening the window.
  m_messagePane->setTextFormat(Qt::PlainText);
  m_messagePane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(m_messagePane, 1);
  ShowMessage(QString());
  const QString names[3] = {QStringLiteral("MAY"), QStringLiteral("NUM"),
                            QStringLiteral("DESP")};
  for (int i = 0; i < 3; ++i) {
    m_indicators[i] = new QLabel(bar);
    m_indicators[i]->setObjectName(names[i]);
    m_indicators[i]->setProperty("indicatorText", names[i]);
    m_indicators[i]->setAlignment(Qt::AlignCenter);
    m_indicators[i]->setFrameShape(QFrame::Panel);
    m_indicators[i]->setFrameShadow(QFrame::Sunken);
    m_indicators[i]->setMinimumWidth(m_indicators[i]->fontMetrics().horizontalAdvance(names[i]) + 8);
    bar->addPermanentWidget(m_indicators[i]);
  }

  QAction* toggle = Action(Command::ViewStatusBar);
  toggle->setChecked(true);
  connect(toggle, &QAction::triggered, bar, &QStatusBar::setVisible);
}

QString CMainFrame::MessagePaneText() const { return m_messagePane->text(); }

void CMainFrame::ShowMessage(const QString& text) {
  // "Preparado" whenever no prompt or link text is to be shown.
  m_messagePane->setText(text.isEmpty() ? QStringLiteral("Preparado") : text);
}

bool CMainFrame::event(QEvent* event) {
  // A command's prompt, as its menu item or toolbar button is pointed at, goes
  // to the message pane; an empty one brings back the idle text.
  if (event->type() == QEvent::StatusTip) {
    if (m_messagePane) ShowMessage(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

QLabel* CMainFrame::Indicator(int index) const { return m_indicators[index]; }

void CMainFrame::UpdateIndicators() {
  const LockKeyState keys = ReadLockKeys();
  const bool on[3] = {keys.caps, keys.num, keys.scroll};
  for (int i = 0; i < 3; ++i)
    m_indicators[i]->setText(on[i] ? m_indicators[i]->property("indicatorText").toString()
                                   : QString());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::ApplicationStateChange:
    case QEvent::WindowActivate:
      UpdateIndicators();
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The document is never modified: nothing to ask before closing.
  event->accept();
}

void CMainFrame::SetDocumentTitle(const QString& title) {
  setWindowTitle(title + QStringLiteral(" - ") + QLatin1String(kWindowTitle));
}
