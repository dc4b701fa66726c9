#include "Zadevadizi57App.h"

#include "AcercaDeDlg.h"
#include "DisplayCheck.h"
#include "DeclarationOutput.h"
#include "FileDialogFit.h"
#include "FileDialogIcons.h"
#include "MainFrame.h"
#include "PageLock.h"
#include "PageProfile.h"
#include "PlainFile.h"
#include "OutputScreen.h"
#include "ReopenedDeclaration.h"
#include "ResScheme.h"
#include "Zadevadizi57View.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
const char kAppName[] = "Zadevadizi57";
const char kVersion[] = ZEQ_VERSION;
const char kEngineContextCategory[] = "qt.webenginecontext";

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

// Three quarters of the working area each way, centred on it.
QRect RestoredGeometry(const QRect& area) {
  QRect restored(QPoint(), area.size() * 3 / 4);
  restored.moveCenter(area.center());
  return restored;
}

// Only a plain file that can be read is a document. It is opened without
// waiting, so a FIFO or a device named here never holds up the program.
bool CanOpenForReading(const QString& path) {
  return ReadPlainFile(QFile::encodeName(path).toStdString(), 0).status ==
         CPlainFileRead::Status::Read;
}
}  // namespace

void CZadevadizi57App::PrepareProcess() {
  QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
  QCoreApplication::setApplicationName(QLatin1String(kAppName));
  QCoreApplication::setApplicationVersion(QLatin1String(kVersion));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // Nothing of the program's stays in the user's folders: no shader cache.
  QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
  // The program keeps no settings, and Qt's own file dialogs would otherwise
  // leave their history in the user's configuration folder: their user
  // settings go to a path that can never be created.
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
  QuietEngine();
  RegisterResScheme();
  AddEngineSwitches();
  // The engine shows the page to a screen reader only when this is set before
  // it starts; a value the user gave is kept.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

void CZadevadizi57App::QuietEngine() {
  // Mesa, in the engine's GPU process, would keep its shader cache in the
  // user's home.
  if (qEnvironmentVariableIsEmpty("MESA_SHADER_CACHE_DISABLE"))
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
  // The engine's report of its OpenGL context and its own log (the GPU
  // process's errors under a virtual display among them) say nothing to the
  // taxpayer. QT_LOGGING_RULES (read after these rules) brings both back,
  // for instance "qt.webengine*=true".
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  if (QLoggingCategory(kEngineContextCategory).isInfoEnabled()) return;
  // First, so that a level the user gives in the same variable holds.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          ("--log-level=3 " + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).trimmed());
}

int CZadevadizi57App::Run(int argc, char** argv,
                          const std::function<void(CZadevadizi57App&)>& started) {
  // A file-size limit (ulimit -f, a quota) must not kill the program in the
  // middle of writing a declaration: ignored, the write fails with EFBIG, the
  // taxpayer gets the message, and the earlier files and no temporary file
  // stay.
  std::signal(SIGXFSZ, SIG_IGN);
  if (const int answered = AnswerInformationSwitches(argc, argv); answered >= 0) return answered;
  // Told in a sentence of the program's own, where Qt would abort.
  if (!HasDisplay(argc, argv)) {
    std::fputs("zadevadizi57: no hay una pantalla donde mostrar la ventana del programa "
               "(ni X11 ni Wayland). Inícielo desde una sesión gráfica.\n",
               stderr);
    return 2;
  }
  PrepareProcess();
  QApplication application(argc, argv);
  CZadevadizi57App app(application);
  if (!app.InitInstance(QApplication::arguments().mid(1))) return 1;
  if (started) started(app);
  return QApplication::exec();
}

int CZadevadizi57App::AnswerInformationSwitches(int argc, char** argv) {
  static const char* const kSwitches[] = {"-h", "--help", "-v", "--version"};
  bool asked = false;
  for (int i = 1; i < argc && !asked; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;  // what follows names files
    for (const char* name : kSwitches) asked = asked || std::strcmp(argv[i], name) == 0;
  }
  if (!asked) return -1;

  // Answered without a window, and so without a display.
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(QLatin1String(kAppName));
  QCoreApplication::setApplicationVersion(QLatin1String(kVersion));
  QTranslator own;  // "Uso:", "Opciones:" and the like
  if (own.load(QStringLiteral(":/i18n/zadevadizi57_es"))) core.installTranslator(&own);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Llena el formulario ZEQ-57 y genera el archivo sellado de la declaración con su copia "
      "para visualización (.htm)."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Muestra esta ayuda y termina."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Muestra la versión del programa y termina."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(
      QStringLiteral("declaración"),
      QStringLiteral("Una declaración generada (ZEQ-...) o su copia .htm: se comprueba y se "
                     "abre en un formulario nuevo, como con \"Abrir declaración...\". De varios "
                     "archivos se abre el primero."),
      QStringLiteral("[declaración]"));
  // Qt's own switches (-platform and the like) are not the parser's: only
  // the two asked for count here.
  parser.parse(QCoreApplication::arguments());
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
  } else {
    std::printf("zadevadizi57 %s\n", kVersion);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

CZadevadizi57App::CZadevadizi57App(QApplication& application) : m_application(application) {
  LoadTranslations();
  m_application.installEventFilter(new CFileDialogFit(this));
  m_application.installEventFilter(new CFileDialogIcons(this));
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
  // The arguments that are not switches name declarations to open.
  QStringList files;
  for (const QString& argument : arguments) {
    if (!argument.startsWith(QLatin1Char('-'))) files << argument;
  }

  m_profile = std::make_unique<CPageProfile>();
  m_frame = std::make_unique<CMainFrame>(*m_profile);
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

  // A declaration named on the command line (a file manager's "Open with")
  // opens as "Abrir declaración..." opens it; one that fails the checks
  // leaves a fresh form, and the message comes once the window is up.
  CReopenedDeclaration declaration;
  QString error;
  if (!files.isEmpty() && ReadDeclarationFile(files.constFirst(), declaration, error))
    ShowDeclaration(declaration);
  else
    OnFileNew();
  m_frame->CreateBars();

  // The window starts maximized; what it has before is the size it gets back
  // when the user restores it: smaller than the screen's working area and
  // centred on it, so that its title bar and borders can be reached.
  if (const QScreen* screen = m_frame->screen())
    m_frame->setGeometry(RestoredGeometry(screen->availableGeometry()));
  m_frame->showMaximized();

  if (!error.isEmpty())
    COutputScreen(m_frame->View()).ShowMessage(QLatin1String(kReopenCaption), error);
  // The program holds one declaration at a time.
  if (files.size() > 1) {
    m_frame->ShowMessage(
        QStringLiteral("Se abrió solo el primero de los %1 archivos indicados: %2")
            .arg(files.size())
            .arg(files.constFirst()));
  }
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
  ShowDeclaration(declaration);
  return true;
}

void CZadevadizi57App::ShowDeclaration(const CReopenedDeclaration& declaration) {
  m_document.SetPathName(QFileInfo(declaration.path).absoluteFilePath());
  m_frame->SetDocumentTitle(m_document.GetTitle());
  m_frame->View()->LoadFilled(declaration.fields);
}

void CZadevadizi57App::OnAppExit() {
  // Nothing is ever unsaved: the window closes without a question.
  if (m_frame) m_frame->close();
}

void CZadevadizi57App::OnAppAbout() {
  CAcercaDeDlg about(m_frame.get());
  about.exec();
}
