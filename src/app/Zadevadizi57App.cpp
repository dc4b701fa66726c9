#include "Zadevadizi57App.h"

#include "AcercaDeDlg.h"
#include "DeclarationOutput.h"
#include "FileDialogFit.h"
#include "MainFrame.h"
#include "PageLock.h"
#include "OutputScreen.h"
#include "ReopenedDeclaration.h"
#include "ResScheme.h"
#include "Zadevadizi57View.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

namespace {
const char kAppName[] = "Zadevadizi57";

// The framework-style message about a file that cannot be opened.
void ReportOpenFailure(QWidget* owner, const QString& path) {
  const QString text =
      QFileInfo::exists(path)
          ? path + QStringLiteral("\nImposible abrir este archivo.\n"
                                  "Compruebe que tiene permiso para leerlo")
          : path + QStringLiteral("\nImposible encontrar este archivo.\n"
                                  "Compruebe que la ruta y el nombre de archivo son correctos");
  QMessageBox box(QMessageBox::Warning, QLatin1String(kAppName), text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool CanOpenForReading(const QString& path) {
  if (QFileInfo(path).isDir()) return false;
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}
}  // namespace

void CZadevadizi57App::PrepareProcess() {
  QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
  QCoreApplication::setApplicationName(QLatin1String(kAppName));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Nothing of the program's stays in the user's folders: no shader cache.
  QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
  // The program keeps no settings, and Qt's own file dialogs would otherwise
  // leave their history in the user's configuration folder: their user
  // settings go to a path that can never be created.
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  RegisterResScheme();
  AddEngineSwitches();
  // The engine shows the page to a screen reader only when this is set before
  // it starts; a value the user gave is kept.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

int CZadevadizi57App::Run(int argc, char** argv,
                          const std::function<void(CZadevadizi57App&)>& started) {
  PrepareProcess();
  QApplication application(argc, argv);
  CZadevadizi57App app(application);
  if (!app.InitInstance(QApplication::arguments().mid(1))) return 1;
  if (started) started(app);
  return QApplication::exec();
}

CZadevadizi57App::CZadevadizi57App(QApplication& application) : m_application(application) {
  LoadTranslations();
  m_application.installEventFilter(new CFileDialogFit(this));
  m_application.setWindowIcon(QIcon(QStringLiteral(":/res/zadevadizi57-48.png")));
}

CZadevadizi57App::~CZadevadizi57App() = default;

void CZadevadizi57App::LoadTranslations() {
  // Qt's own dialogs and the page's context menu speak Spanish.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (m_qtTranslator.load(QStringLiteral("qtbase_es"), folder))
    m_application.installTranslator(&m_qtTranslator);
  if (m_webEngineTranslator.load(QStringLiteral("qtwebengine_es"), folder))
    m_application.installTranslator(&m_webEngineTranslator);
  // The texts of Qt's dialogs that those leave in English; installed last,
  // so it is asked first.
  if (m_ownTranslator.load(QStringLiteral(":/i18n/zadevadizi57_es")))
    m_application.installTranslator(&m_ownTranslator);
}

bool CZadevadizi57App::InitInstance(const QStringList& arguments) {
  // The first argument that is not a switch names a file to open.
  QString file;
  for (const QString& argument : arguments) {
    if (!argument.startsWith(QLatin1Char('-'))) {
      file = argument;
      break;
    }
  }
  // With no window yet, a file that cannot be opened ends the program.
  if (!file.isEmpty() && !CanOpenForReading(file)) {
    ReportOpenFailure(nullptr, file);
    return false;
  }

  m_frame = std::make_unique<CMainFrame>();
  using C = CMainFrame::Command;
  connect(m_frame->Action(C::FileNew), &QAction::triggered, this, &CZadevadizi57App::OnFileNew);
  connect(m_frame->Action(C::FileOpen), &QAction::triggered, this,
          &CZadevadizi57App::OnFileOpen);
  connect(m_frame->Action(C::FileReopen), &QAction::triggered, this,
          &CZadevadizi57App::OnFileReopen);
  connect(m_frame->Action(C::AppExit), &QAction::triggered, this,
          &CZadevadizi57App::OnAppExit);
  connect(m_frame->Action(C::AppAbout), &QAction::triggered, this,
          &CZadevadizi57App::OnAppAbout);

  if (file.isEmpty()) OnFileNew();
  else if (!OpenDocumentFile(file)) return false;
  m_frame->CreateBars();

  // Without a window manager a maximize request is never answered, so give
  // the frame the screen's working area first; with one it changes nothing.
  if (const QScreen* screen = m_frame->screen())
    m_frame->setGeometry(screen->availableGeometry());
  m_frame->showMaximized();
  return true;
}

void CZadevadizi57App::UpdateFrame() {
  m_frame->SetDocumentTitle(m_document.GetTitle());
  m_frame->View()->OnInitialUpdate();
}

void CZadevadizi57App::OnFileNew() {
  if (!m_frame) return;
  m_document.OnNewDocument();
  UpdateFrame();
}

void CZadevadizi57App::OnFileOpen() {
  if (!m_frame) return;
  QFileDialog dialog(m_frame.get(), QStringLiteral("Abrir"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  // "*.*" alone would hide files without an extension; the shown text stays
  // "Todos los archivos (*.*)" while the pattern after it takes every file.
  dialog.setNameFilter(QStringLiteral("Todos los archivos (*.*) (*)"));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenDocumentFile(dialog.selectedFiles().constFirst());
}

bool CZadevadizi57App::OpenDocumentFile(const QString& path) {
  if (!m_frame) return false;
  if (!CanOpenForReading(path)) {
    ReportOpenFailure(m_frame.get(), path);
    return false;
  }
  // The file's content plays no part: the document takes only its name.
  m_document.SetPathName(QFileInfo(path).absoluteFilePath());
  UpdateFrame();
  return true;
}

void CZadevadizi57App::OnFileReopen() {
  if (!m_frame) return;
  // The folder of the last declaration generated in this run, else home.
  const QString last = m_frame->View()->Output().m_archivo;
  QString folder = QFileInfo(last).absolutePath();
  if (last.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  QFileDialog dialog(m_frame.get(), QStringLiteral("Abrir declaración"), folder);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The sealed files have no extension; their viewable copies match too.
  dialog.setNameFilters({QStringLiteral("Declaraciones ZEQ-57 (ZEQ-*)"),
                         QStringLiteral("Todos los archivos (*)")});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ReopenDeclaration(dialog.selectedFiles().constFirst());
}

bool CZadevadizi57App::ReopenDeclaration(const QString& path) {
  if (!m_frame) return false;
  CReopenedDeclaration declaration;
  QString error;
  if (!ReadDeclarationFile(path, declaration, error)) {
    COutputScreen(m_frame->View()).ShowMessage(QLatin1String(kReopenCaption), error);
    return false;
  }
  m_document.SetPathName(QFileInfo(declaration.path).absoluteFilePath());
  m_frame->SetDocumentTitle(m_document.GetTitle());
  m_frame->View()->LoadFilled(declaration.fields);
  return true;
}

void CZadevadizi57App::OnAppExit() {
  // Nothing is ever unsaved: the window closes without a question.
  if (m_frame) m_frame->close();
}

void CZadevadizi57App::OnAppAbout() {
  CAcercaDeDlg about(m_frame.get());
  about.exec();
}
