#include "Zadevadizi57View.h"

#include "DeclarationOutput.h"
#include "ExternalBridge.h"
#include "FileReplacer.h"
#include "GestureGuard.h"
#include "HostPage.h"
#include "OutputScreen.h"
#include "PageKeeper.h"
#include "PageLock.h"
#include "PageZoom.h"
#include "PrintFit.h"
#include "ResScheme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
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

// Puts texts into the form's fields as values, never as markup or script.
// A value set by script is not held to the field's maxlength, so the text is
// cut here. It runs in a world of its own: the page's scripts can neither
// see nor change it, and share only the fields with it. The texts follow as
// a JSON object, which is a script literal.
const char kFillScript[] = R"((function (values) {
  'use strict';
  function fill() {
    Object.keys(values).forEach(function (name) {
      var field = document.getElementById(name);
      if (!field || field.tagName !== 'INPUT') return;
      var text = String(values[name]);
      if (field.maxLength >= 0 && text.length > field.maxLength)
        text = text.substring(0, field.maxLength);
      field.value = text;
    });
  }
  // The page's onload sets the default dates; the texts come after it.
  if (document.readyState === 'complete') fill();
  else window.addEventListener('load', fill, { once: true });
}))";

// The entry fields ask for Arial, the engine's face for form controls on
// Linux. Arial stands for Liberation Sans, which has Arial's measures and which
// the program's package brings, whatever faces fontconfig would pick for the
// name: a taller face (DejaVu Sans, Nimbus Sans) clips the accents of capitals
// and the tilde of Ñ in the fields' boxes. The rules sit in a style sheet
// of the document's own, outside the page's markup.
const char kArialFaceScript[] = R"((function () {
  'use strict';
  function face(weight, style, names) {
    return '@font-face { font-family: Arial; font-weight: ' + weight + '; font-style: ' + style +
        '; src: ' + names.map(function (n) { return 'local("' + n + '")'; }).join(', ') + '; }';
  }
  var sheet = new CSSStyleSheet();
  sheet.replaceSync([
    face('normal', 'normal', ['Liberation Sans', 'LiberationSans']),
    face('bold', 'normal', ['Liberation Sans Bold', 'LiberationSans-Bold']),
    face('normal', 'italic', ['Liberation Sans Italic', 'LiberationSans-Italic']),
    face('bold', 'italic', ['Liberation Sans Bold Italic', 'LiberationSans-BoldItalic'])
  ].join('\n'));
  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
})();)";

QString PrintNotWritten(const QString& file) {
  return QStringLiteral(
             "Error:\nNo pudo guardarse la impresión en el archivo \"%1\".\nCompruebe que la "
             "carpeta existe, que tiene permiso para escribir en ella y que hay espacio libre.")
      .arg(file);
}

// Focuses the page's first (or last) element that Tab reaches, as Tab would:
// a text field gets its text selected.
const char kFocusEndScript[] = R"((function (first) {
  var all = Array.prototype.filter.call(
      document.querySelectorAll('input, button, select, textarea, a[href], [tabindex]'),
      function (e) {
        return !e.disabled && e.type !== 'hidden' && e.tabIndex >= 0 && e.getClientRects().length > 0;
      });
  var e = first ? all[0] : all[all.length - 1];
  if (!e) return false;
  e.focus();
  if (e.type === 'text') e.select();
  return true;
}))";

// Focuses the page's field called `names[0]`, with its text selected as Tab
// would leave it; without such a field, the first one.
const char kFocusFieldScript[] = R"((function (names, focusEnd) {
  var e = names[0] ? document.getElementsByName(names[0])[0] : null;
  if (!e || e.disabled || e.type === 'hidden' || e.getClientRects().length === 0)
    return focusEnd(true);
  e.focus();
  if (e.type === 'text') e.select();
  return true;
}))";

// What a screen reader calls the view that holds the form.
const char kFormName[] = "Formulario ZEQ-57";

// The focused field's name, or "": the field being focused again counts as
// focused.
const char kFocusedNameScript[] =
    "((window.zeqFocusBack || document.activeElement || {}).name) || ''";

// Takes the focus off the page's focused field for a moment and puts it back
// with its selection, so that a screen reader hears the field again once the
// window is back. The page itself sees none of it: its focus and blur events
// are stopped before they reach the field, so no field's check runs. A key or
// a press of the mouse in that moment finds the field focused again first.
const char kFocusAgainScript[] = R"((function () {
  var e = document.activeElement;
  if (!e || e === document.body || typeof e.focus !== 'function') return false;
  var kinds = ['blur', 'focusout', 'focus', 'focusin'];
  var stop = function (event) { event.stopImmediatePropagation(); };
  var text = typeof e.setSelectionRange === 'function' && e.selectionStart !== null;
  var start = text ? e.selectionStart : 0, end = text ? e.selectionEnd : 0;
  var direction = text ? e.selectionDirection : 'none';
  var done = false;
  var finish = function () {
    if (done) return;
    done = true;
    window.zeqFocusBack = null;
    if (!document.activeElement || document.activeElement === document.body) {
      e.focus();
      if (text) e.setSelectionRange(start, end, direction);
    }
    kinds.forEach(function (kind) { window.removeEventListener(kind, stop, true); });
    ['keydown', 'mousedown'].forEach(function (kind) { window.removeEventListener(kind, finish, true); });
  };
  kinds.forEach(function (kind) { window.addEventListener(kind, stop, true); });
  ['keydown', 'mousedown'].forEach(function (kind) { window.addEventListener(kind, finish, true); });
  window.zeqFocusBack = e;
  e.blur();
  // A frame in between, so that the focus is seen to leave and come back.
  setTimeout(finish, 100);
  return true;
})())";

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

  AddDocumentScript(*m_profile, QStringLiteral("zeq-arial"), QLatin1String(kArialFaceScript),
                    QWebEngineScript::ApplicationWorld);

  // window.external must exist before the page's first script runs.
  const QString externalKey = NewExternalKey();
  AddDocumentScript(*m_profile, QStringLiteral("zeq-external"), ExternalScriptSource(externalKey));
  // Loading the same address again counts as a reload, which would bring back
  // the old scroll position: New and Open start at the top of the form.
  AddDocumentScript(*m_profile, QStringLiteral("zeq-top"),
                    QStringLiteral("history.scrollRestoration = 'manual';"));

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
    // A reopened declaration has the cursor where it was before.
    const QJsonDocument names(QJsonArray{std::exchange(m_refocusName, QString())});
    m_page->runJavaScript(QLatin1String(kFocusFieldScript) + QLatin1Char('(') +
                              QString::fromUtf8(names.toJson(QJsonDocument::Compact)) +
                              QLatin1Char(',') + QLatin1String(kFocusEndScript) + QLatin1Char(')'),
                          QWebEngineScript::ApplicationWorld);
  });
  // The view, and the engine's widget inside it that takes the keyboard, are
  // named as the form: a screen reader that hears them first hears no
  // unnamed object.
  setAccessibleName(QLatin1String(kFormName));
  // Back from another window (a dialog, a menu, another program), the field
  // that had the focus has it again, and a screen reader is told so; the
  // engine alone would only name the view as a whole.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!now || (now != this && !isAncestorOf(now))) return;
    if (now->accessibleName().isEmpty()) now->setAccessibleName(QLatin1String(kFormName));
    if (old && old->window() == window()) return;
    // After a message box the page's script, which waited for it, goes on
    // and puts the cursor where it belongs itself.
    if (old && qobject_cast<QMessageBox*>(old->window())) return;
    m_page->runJavaScript(QLatin1String(kFocusAgainScript), QWebEngineScript::ApplicationWorld);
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
  m_refocusName.clear();
  ++m_loads;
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
  m_page->runJavaScript(QLatin1String(kFocusEndScript) +
                            (next ? QLatin1String("(true)") : QLatin1String("(false)")),
                        QWebEngineScript::ApplicationWorld);
  return true;
}

void CZadevadizi57View::LoadFilled(const QMap<QString, QString>& fields) {
  QJsonObject values;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) values.insert(it.key(), it.value());
  // The field that has the focus now; the page still there answers before
  // the new one has loaded.
  m_page->runJavaScript(QLatin1String(kFocusedNameScript), QWebEngineScript::ApplicationWorld,
                        [this, load = m_loads + 1](const QVariant& name) {
                          if (load == m_loads) m_refocusName = name.toString();
                        });
  OnInitialUpdate();
  m_fillScript = QLatin1String(kFillScript) + QLatin1Char('(') +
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
