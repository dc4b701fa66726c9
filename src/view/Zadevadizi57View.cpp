#include "Zadevadizi57View.h"

#include "DeclarationOutput.h"
#include "ExternalBridge.h"
#include "FileReplacer.h"
#include "GestureGuard.h"
#include "HostPage.h"
#include "OutputScreen.h"
#include "PageKeeper.h"
#include "PageLock.h"
#include "PageScript.h"
#include "PageZoom.h"
#include "PrintFit.h"
#include "ResScheme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <string_view>
#include <utility>

namespace {

// A script that runs before any of the page's scripts, by default in the
// page's own world.
void AddDocumentScript(QWebEngineProfile& profile, const QString& name, const QString& source,
                       quint32 world = QWebEngineScript::MainWorld) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(false);
  profile.scripts()->insert(script);
}

QString PrintNotWritten(const QString& file) {
  return QStringLiteral(
             "Error:\nNo pudo guardarse la impresión en el archivo \"%1\".\nCompruebe que la "
             "carpeta existe, que tiene permiso para escribir en ella y que hay espacio libre.")
      .arg(file);
}

// Focuses the page's first (or last) element that Tab reaches, as Tab would.
QString FocusEndScript(bool first) {
  return PageScript(QStringLiteral("focus-end")) +
         (first ? QLatin1String("(true)") : QLatin1String("(false)"));
}

}  // namespace

CZadevadizi57View::CZadevadizi57View(QWidget* parent)
    : QWebEngineView(parent),
      // Off the record: the program leaves no cache or cookies on disk.
      m_profile(new QWebEngineProfile(this)),
      m_page(nullptr),
      m_screen(std::make_unique<COutputScreen>(
          this, [this](const QString& text) { emit statusTextChanged(text); })),
      m_output(std::make_unique<CDeclarationOutput>(*m_screen)) {
  m_profile->installUrlSchemeHandler("res", new CResSchemeHandler(m_profile));
  LockPageProfile(*m_profile);
  AddDocumentScript(*m_profile, QStringLiteral("zeq-gesture-guard"), GestureGuardScript());

  // The page asks for Verdana, which Linux lacks; the engine then falls back
  // to its standard family, a serif. A wide sans-serif face keeps the form's
  // look and its measures.
  for (const auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont})
    m_profile->settings()->setFontFamily(family, QStringLiteral("DejaVu Sans"));

  // The entry fields' Arial is Liberation Sans, whose measures are Arial's.
  AddDocumentScript(*m_profile, QStringLiteral("zeq-arial"), PageScript(QStringLiteral("arial-face")),
                    QWebEngineScript::ApplicationWorld);

  // window.external must exist before the page's first script runs.
  const QString externalKey = NewExternalKey();
  AddDocumentScript(*m_profile, QStringLiteral("zeq-external"), ExternalScriptSource(externalKey));
  // Loading the same address again counts as a reload, which would bring back
  // the old scroll position: New and Open start at the top of the form.
  AddDocumentScript(*m_profile, QStringLiteral("zeq-top"), PageScript(QStringLiteral("scroll-top")));

  m_page = new CHostPage(m_profile, externalKey, this);
  setPage(m_page);
  m_keeper = new CPageKeeper(
      m_page,
      [this] {
        m_page->AllowAlertsAgain();
        m_page->load(FormPageUrl());
      },
      [this](const QString& text) {
        m_screen->ShowMessage(QStringLiteral("Zadevadizi57"), text);
      },
      this);

  // The engine has no Spanish for its context menu; the program gives it.
  static const struct {
    QWebEnginePage::WebAction action;
    const char* text;
  } kMenuTexts[] = {
      {QWebEnginePage::Back, "Atrás"},
      {QWebEnginePage::Forward, "Adelante"},
      {QWebEnginePage::Reload, "Actualizar"},
      {QWebEnginePage::Undo, "Deshacer"},
      {QWebEnginePage::Redo, "Rehacer"},
      {QWebEnginePage::Cut, "Cortar"},
      {QWebEnginePage::Copy, "Copiar"},
      {QWebEnginePage::Paste, "Pegar"},
      {QWebEnginePage::PasteAndMatchStyle, "Pegar como texto sin formato"},
      {QWebEnginePage::SelectAll, "Seleccionar todo"},
      {QWebEnginePage::CopyLinkToClipboard, "Copiar la dirección del vínculo"},
      {QWebEnginePage::CopyImageToClipboard, "Copiar la imagen"},
      {QWebEnginePage::CopyImageUrlToClipboard, "Copiar la dirección de la imagen"},
  };
  for (const auto& item : kMenuTexts)
    m_page->action(item.action)->setText(QString::fromUtf8(item.text));

  // Direct: the page's script waits until the request has been handled.
  connect(m_page, &CHostPage::generaArchivoRequested, this, &CZadevadizi57View::GeneraArchivo,
          Qt::DirectConnection);
  connect(m_page, &CHostPage::generaArchivoTooLarge, this,
          [this](int argument) { m_output->RefuseTooLarge(argument); }, Qt::DirectConnection);
  connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
    // A page that loads reports "no link" once: that clears no note of the
    // program's from the message pane.
    if (url == std::exchange(m_hoveredLink, url)) return;
    emit statusTextChanged(url);
  });
  connect(this, &QWebEngineView::printFinished, this, [this](bool success) {
    if (!m_previewing) PrintEnded(success);  // the preview waits for its pages itself
  });
  m_zoom = new CPageZoom(this);
  // A reopened declaration's texts go in once its fresh page has loaded.
  // Fresh or reopened, the form then has the cursor in its first field, where
  // it is seen and a screen reader names it; an empty field left raises no
  // error.
  connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    // While the keeper reloads a form that came back without its scripts,
    // the texts and the cursor wait for that reload.
    if (!ok || m_keeper->Waiting()) return;
    if (!m_fillScript.isEmpty())
      m_page->runJavaScript(std::exchange(m_fillScript, QString()),
                            QWebEngineScript::ApplicationWorld);
    // On Wayland nothing in the window has the focus yet.
    if (!QApplication::focusWidget()) setFocus(Qt::OtherFocusReason);
    m_page->runJavaScript(FocusEndScript(true),
                          QWebEngineScript::ApplicationWorld);
  });
}

CZadevadizi57View::~CZadevadizi57View() {
  // The page must go before the profile it was made with.
  delete m_page;
}

void CZadevadizi57View::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  if (!menu) return;
  // Saving the page and showing its source would open nothing: the page has
  // no downloads and no other windows.
  menu->removeAction(m_page->action(QWebEnginePage::SavePage));
  menu->removeAction(m_page->action(QWebEnginePage::ViewSource));
  menu->setAttribute(Qt::WA_DeleteOnClose, true);
  menu->popup(event->globalPos());
}

void CZadevadizi57View::OnInitialUpdate() {
  m_fillScript.clear();
  m_keeper->Renew();
}

bool CZadevadizi57View::focusNextPrevChild(bool next) {
  // The engine hands the focus on when Tab leaves the page. Qt would give it
  // back to the view as a whole, where nothing is seen to have it.
  for (QWidget* other : window()->findChildren<QWidget*>()) {
    if (other != this && !isAncestorOf(other) && (other->focusPolicy() & Qt::TabFocus) &&
        other->isEnabled() && other->isVisibleTo(window()))
      return QWebEngineView::focusNextPrevChild(next);
  }
  m_page->runJavaScript(FocusEndScript(next), QWebEngineScript::ApplicationWorld);
  return true;
}

void CZadevadizi57View::LoadFilled(const QMap<QString, QString>& fields) {
  QJsonObject values;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) values.insert(it.key(), it.value());
  OnInitialUpdate();
  m_fillScript = PageScript(QStringLiteral("fill-fields")) + QLatin1Char('(') +
                 QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)) +
                 QStringLiteral(");");
}

void CZadevadizi57View::GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                                      const QString& cadenahtml,
                                      const QString& nitcontribuyente) {
  m_output->GeneraArchivo(cadenaxml, numformulario, cadenahtml, nitcontribuyente);
}

void CZadevadizi57View::OnFileSave() { m_output->Guardar(); }

void CZadevadizi57View::OnFilePrint() {
  if (m_printer) return;  // the previous printing is still running
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(std::move(printer));
}

bool CZadevadizi57View::PrintTo(std::unique_ptr<QPrinter> printer) {
  if (m_printer || m_previewing || !printer) return false;
  m_printer = std::move(printer);
  FitToPaper(*m_printer, [this] {
    if (!m_printer) return;
    // A PDF file is made by the engine itself, so its text stays text, and
    // written as the program writes every file: whole or not at all, with the
    // user's umask (the engine's own writing makes it private to the user).
    // A printer gets the pages as the engine paints them.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
      m_page->printToPdf(
          [this, file = m_printer->outputFileName()](const QByteArray& pdf) {
            const bool written =
                !pdf.isEmpty() &&
                CFileReplacer().Replace(
                    QFile::encodeName(file).toStdString(),
                    {std::string_view(pdf.constData(), std::size_t(pdf.size()))}) ==
                    CFileReplacer::Result::Written;
            PrintEnded(written);
            // Said once the engine's call has returned, as for any other file.
            if (!written)
              QTimer::singleShot(0, this, [this, file] {
                m_screen->ShowMessage(QStringLiteral("Zadevadizi57"), PrintNotWritten(file));
              });
          },
          m_printer->pageLayout(), m_printer->pageRanges());
    else
      print(m_printer.get());
  });
  return true;
}

void CZadevadizi57View::FitToPaper(const QPrinter& printer, std::function<void()> print) {
  m_page->runJavaScript(PrintFitScript(printer.pageLayout()), QWebEngineScript::ApplicationWorld,
                        [print = std::move(print)](const QVariant&) { print(); });
}

void CZadevadizi57View::OnFilePrintPreview() {
  if (m_printer || m_previewing) return;  // a printing is still running
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Vista preliminar"));
  // Large enough to read the page, within the program's window.
  dialog.resize(window()->size() * 4 / 5);
  // The preview paints its pages through here, and so does its Print.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          &CZadevadizi57View::PaintPages);
  dialog.exec();
}

void CZadevadizi57View::PaintPages(QPrinter* printer) {
  // The preview wants its pages painted when this returns; the engine paints
  // them in the background, so wait here for it to end.
  QEventLoop loop;
  bool finished = false;
  const QMetaObject::Connection end = connect(this, &QWebEngineView::printFinished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  m_previewing = true;
  FitToPaper(*printer, [this, printer] { print(printer); });
  // An engine that never answers must not hold the preview for ever.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (!finished) loop.exec();
  disconnect(end);
  m_previewing = false;
}

void CZadevadizi57View::PrintEnded(bool success) {
  m_printer.reset();
  emit printDone(success);
}

const CDeclarationOutput& CZadevadizi57View::Output() const { return *m_output; }
