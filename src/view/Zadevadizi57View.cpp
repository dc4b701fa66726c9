#include "Zadevadizi57View.h"

#include "DeclarationOutput.h"
#include "HostPage.h"
#include "ModalForPage.h"
#include "OutputScreen.h"
#include "PageAlerts.h"
#include "PageKeeper.h"
#include "PageProfile.h"
#include "PageScript.h"
#include "PageZoom.h"
#include "PrintHandler.h"
#include "ResScheme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace {

// Focuses the page's first (or last) element that Tab reaches, as Tab would.
QString FocusEndScript(bool first) {
  return PageScript(QStringLiteral("focus-end")) +
         (first ? QLatin1String("(true)") : QLatin1String("(false)"));
}

// What a screen reader calls the view that holds the form.
const char kFormName[] = "Formulario ZEQ-57";

}  // namespace

CZadevadizi57View::CZadevadizi57View(const CPageProfile& profile, QWidget* parent)
    : QWebEngineView(parent),
      m_page(nullptr),
      m_screen(std::make_unique<COutputScreen>(
          this, [this](const QString& text) { emit statusTextChanged(text); })),
      m_output(std::make_unique<CDeclarationOutput>(*m_screen)) {
  // The profile's scripts are the page's own: a page process started again
  // after a crash gets them too.
  m_page = new CHostPage(profile.Profile(), profile.ExternalKey(), this);
  m_page->scripts().insert(profile.Scripts());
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

  // Direct: the page's script waits until the request has been handled. The
  // view keeps the focus for the page meanwhile, whatever windows open.
  connect(m_page, &CHostPage::generaArchivoRequested, this,
          [this](const QString& cadenaxml, const QString& numformulario, const QString& cadenahtml,
                 const QString& nitcontribuyente) {
            CModalForPage modal(this);
            GeneraArchivo(cadenaxml, numformulario, cadenahtml, nitcontribuyente);
            modal.End();
          },
          Qt::DirectConnection);
  connect(m_page, &CHostPage::generaArchivoTooLarge, this,
          [this](int argument) {
            CModalForPage modal(this);
            m_output->RefuseTooLarge(argument);
            modal.End();
          },
          Qt::DirectConnection);
  m_alerts = new CPageAlerts(m_page, this);
  connect(m_page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
    // A page that loads reports "no link" once: that clears no note of the
    // program's from the message pane.
    if (url == std::exchange(m_hoveredLink, url)) return;
    emit statusTextChanged(url);
  });
  m_print = new CPrintHandler(this, [this](const QString& text) {
    m_screen->ShowMessage(QStringLiteral("Zadevadizi57"), text);
  });
  connect(m_print, &CPrintHandler::printDone, this, &CZadevadizi57View::printDone);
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
    m_page->runJavaScript(PageScript(QStringLiteral("focus-field")) + QLatin1Char('(') +
                              QString::fromUtf8(names.toJson(QJsonDocument::Compact)) +
                              QLatin1Char(',') + PageScript(QStringLiteral("focus-end")) +
                              QLatin1Char(')'),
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
    m_page->runJavaScript(PageScript(QStringLiteral("focus-again")),
                          QWebEngineScript::ApplicationWorld);
  });
}

CZadevadizi57View::~CZadevadizi57View() = default;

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
  m_page->runJavaScript(FocusEndScript(next), QWebEngineScript::ApplicationWorld);
  return true;
}

void CZadevadizi57View::LoadFilled(const QMap<QString, QString>& fields) {
  QJsonObject values;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) values.insert(it.key(), it.value());
  // The field that has the focus now; the page still there answers before
  // the new one has loaded.
  m_page->runJavaScript(PageScript(QStringLiteral("focused-name")), QWebEngineScript::ApplicationWorld,
                        [this, load = m_loads + 1](const QVariant& name) {
                          if (load == m_loads) m_refocusName = name.toString();
                        });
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

void CZadevadizi57View::OnFilePrint() { m_print->Print(); }

bool CZadevadizi57View::PrintTo(std::unique_ptr<QPrinter> printer) {
  return m_print->PrintTo(std::move(printer));
}

void CZadevadizi57View::OnFilePrintPreview() { m_print->Preview(); }

const CDeclarationOutput& CZadevadizi57View::Output() const { return *m_output; }
