// The main frame's one view: shows the form page from the program's own
// resources, gives the page its window.external, and carries the Save and
// Print commands that concern the page.
#pragma once

#include <QMap>
#include <QString>
#include <QWebEngineView>

#include <memory>

class CDeclarationOutput;
class COutputScreen;
class CHostPage;
class CPageAlerts;
class CPageKeeper;
class CPageProfile;
class CPageZoom;
class CPrintHandler;
class QPrinter;

class CZadevadizi57View : public QWebEngineView {
  Q_OBJECT
public:
  // Its page is made with `profile`, which outlives the view.
  explicit CZadevadizi57View(const CPageProfile& profile, QWidget* parent = nullptr);
  ~CZadevadizi57View() override;

  // Loads the form page anew: at start, on New and on Open. What was typed is
  // lost; the recorded texts of the last generation are kept.
  void OnInitialUpdate();

  // Loads the form page anew and, once it has loaded, puts each text of
  // `fields` (field name -> text) into that field as plain text, cut to the
  // field's maximum length, as if the taxpayer had typed it.
  void LoadFilled(const QMap<QString, QString>& fields);

  // The page's generate request; the Save command, which writes the viewable
  // copy again and tells the taxpayer how it went.
  void GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                     const QString& cadenahtml, const QString& nitcontribuyente);
  void OnFileSave();

  // Print: the print dialog, then the page with its current content.
  void OnFilePrint();
  // Prints the page to an already set up printer; false while another
  // printing is still running. printDone tells the end.
  bool PrintTo(std::unique_ptr<QPrinter> printer);

  // Print preview: the pages exactly as Print would print them, from which
  // they can be printed.
  void OnFilePrintPreview();

  // The recorded texts of the last generate request.
  const CDeclarationOutput& Output() const;

  // The page's zoom, which the keys and Ctrl+wheel change.
  CPageZoom& Zoom() const { return *m_zoom; }

protected:
  // The engine's own context menu, without the items that lead nowhere here.
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Tab past the page's last field (or Shift+Tab past its first) goes round
  // to the other end of the page when nothing else in the window takes it.
  bool focusNextPrevChild(bool next) override;

signals:
  // Text for the status bar's message pane (empty: back to idle).
  void statusTextChanged(const QString& text);
  // A printing started by PrintTo has ended.
  void printDone(bool success);

private:
  CHostPage* m_page;
  std::unique_ptr<COutputScreen> m_screen;
  std::unique_ptr<CDeclarationOutput> m_output;
  QString m_fillScript;                  // run once the page being loaded is there
  QString m_hoveredLink;                 // the link under the mouse, if any
  CPageZoom* m_zoom = nullptr;            // owned by the view
  CPageKeeper* m_keeper = nullptr;        // owned by the view
  CPrintHandler* m_print = nullptr;       // owned by the view
  CPageAlerts* m_alerts = nullptr;        // owned by the view
  QString m_refocusName;                 // the field to focus once the page has loaded
  quint64 m_loads = 0;                   // pages loaded so far, counting the one loading
};
