// Print, print preview and printing to a PDF file for a web view: the page
// is fitted to the paper first, then painted by the engine (or, for a PDF
// file, made by the engine and written as the program writes every file).
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;
class QWebEngineView;

class CPrintHandler : public QObject {
  Q_OBJECT
public:
  // Prints what `view` shows; `tell` shows the taxpayer a message. Owned by
  // the view.
  CPrintHandler(QWebEngineView* view, std::function<void(const QString&)> tell);
  ~CPrintHandler() override;

  // The print dialog, then the page with its current content.
  void Print();
  // Prints the page to an already set up printer; false while another
  // printing or a preview is still running. printDone tells the end.
  bool PrintTo(std::unique_ptr<QPrinter> printer);
  // The pages exactly as Print would print them, from which they can be printed.
  void Preview();

signals:
  // A printing started by PrintTo has ended.
  void printDone(bool success);

private:
  // Fits the page to `printer`'s paper, then runs `then` if this handler is
  // still there.
  void FitToPaper(const QPrinter& printer, std::function<void(CPrintHandler&)> then);
  // The fitted page goes to the printer that PrintTo holds.
  void PrintFitted();
  // Paints the pages on the preview's `printer` and returns when they are done.
  void PaintPages(QPrinter* printer);
  void PrintEnded(bool success);

  QPointer<QWebEngineView> m_view;
  std::function<void(const QString&)> m_tell;
  std::unique_ptr<QPrinter> m_printer;  // held from PrintTo until the end
  bool m_previewing = false;            // the preview's pages are being painted
};
