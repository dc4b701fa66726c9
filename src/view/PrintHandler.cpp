#include "PrintHandler.h"

#include "FileReplacer.h"
#include "PrintFit.h"

#include <QEventLoop>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <string_view>
#include <utility>

namespace {
// An engine that never paints the preview's pages must not hold the preview
// for ever.
constexpr int kPreviewMs = 60000;

QString PrintNotWritten(const QString& file) {
  return QStringLiteral(
             "Error:\nNo pudo guardarse la impresión en el archivo \"%1\".\nCompruebe que la "
             "carpeta existe, que tiene permiso para escribir en ella y que hay espacio libre.")
      .arg(file);
}
}  // namespace

CPrintHandler::CPrintHandler(QWebEngineView* view, std::function<void(const QString&)> tell)
    : QObject(view), m_view(view), m_tell(std::move(tell)) {
  connect(view, &QWebEngineView::printFinished, this, [this](bool success) {
    // The preview waits for its pages itself.
    if (!m_previewing && m_printer) PrintEnded(success);
  });
}

CPrintHandler::~CPrintHandler() = default;

void CPrintHandler::Print() {
  if (m_printer || m_previewing || !m_view) return;  // a printing is still running
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), m_view);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(std::move(printer));
}

bool CPrintHandler::PrintTo(std::unique_ptr<QPrinter> printer) {
  if (m_printer || m_previewing || !printer || !m_view) return false;
  m_printer = std::move(printer);
  FitToPaper(*m_printer, [](CPrintHandler& self) { self.PrintFitted(); });
  return true;
}

void CPrintHandler::PrintFitted() {
  if (!m_printer || !m_view) return;
  // A PDF file is made by the engine itself, so its text stays text, and
  // written as the program writes every file: whole or not at all, with the
  // user's umask (the engine's own writing makes it private to the user).
  // A printer gets the pages as the engine paints them.
  if (m_printer->outputFormat() != QPrinter::PdfFormat || m_printer->outputFileName().isEmpty()) {
    m_view->print(m_printer.get());
    return;
  }
  const QString file = m_printer->outputFileName();
  m_view->page()->printToPdf(
      [self = QPointer<CPrintHandler>(this), file](const QByteArray& pdf) {
        const bool written =
            !pdf.isEmpty() &&
            CFileReplacer().Replace(QFile::encodeName(file).toStdString(),
                                    {std::string_view(pdf.constData(), std::size_t(pdf.size()))}) ==
                CFileReplacer::Result::Written;
        if (!self) return;
        self->PrintEnded(written);
        // Said once the engine's call has returned, as for any other file.
        if (!written)
          QTimer::singleShot(0, self, [self, file] {
            if (self) self->m_tell(PrintNotWritten(file));
          });
      },
      m_printer->pageLayout(), m_printer->pageRanges());
}

void CPrintHandler::FitToPaper(const QPrinter& printer, std::function<void(CPrintHandler&)> then) {
  m_view->page()->runJavaScript(
      PrintFitScript(printer.pageLayout()), QWebEngineScript::ApplicationWorld,
      [self = QPointer<CPrintHandler>(this), then = std::move(then)](const QVariant&) {
        if (self) then(*self);
      });
}

void CPrintHandler::Preview() {
  if (m_printer || m_previewing || !m_view) return;  // a printing is still running
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, m_view);
  dialog.setWindowTitle(QStringLiteral("Vista preliminar"));
  // Large enough to read the page, within the program's window.
  dialog.resize(m_view->window()->size() * 4 / 5);
  // The preview paints its pages through here, and so does its Print.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &CPrintHandler::PaintPages);
  dialog.exec();
}

void CPrintHandler::PaintPages(QPrinter* printer) {
  if (!m_view) return;
  // The preview wants its pages painted when this returns; the engine fits
  // and paints them in the background, so this waits for each in turn. What
  // the engine answers after the wait has ended lands in state of its own.
  struct Progress {
    bool fitted = false;
    bool painted = false;
  };
  const auto progress = std::make_shared<Progress>();
  QEventLoop loop;
  const QPointer<QEventLoop> waiting(&loop);
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  const QMetaObject::Connection painted =
      connect(m_view, &QWebEngineView::printFinished, &loop, [progress, waiting] {
        progress->painted = true;
        if (waiting) waiting->quit();
      });
  m_previewing = true;
  deadline.start(kPreviewMs);
  FitToPaper(*printer, [progress, waiting](CPrintHandler&) {
    progress->fitted = true;
    if (waiting) waiting->quit();
  });
  while (!progress->fitted && deadline.isActive()) loop.exec();
  if (progress->fitted && m_view) {
    m_view->print(printer);
    while (!progress->painted && deadline.isActive()) loop.exec();
  }
  disconnect(painted);
  m_previewing = false;
}

void CPrintHandler::PrintEnded(bool success) {
  m_printer.reset();
  emit printDone(success);
}
