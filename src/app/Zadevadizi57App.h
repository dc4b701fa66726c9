// The application: sets up the process for the form page, makes the one
// document, frame and view, opens a declaration named on the command line,
// and handles the application's commands (New, Open, Exit, About).
#pragma once

#include <QObject>
#include <QStringList>
#include <QTranslator>

#include <functional>
#include <memory>

#include "Zadevadizi57Doc.h"

class CMainFrame;
class CPageProfile;
struct CReopenedDeclaration;
class QApplication;

class CZadevadizi57App : public QObject {
  Q_OBJECT
public:
  // Must run before the QApplication is made: names, the page's scheme.
  static void PrepareProcess();

  // -h/--help and -v/--version: prints the answer on the standard output and
  // returns the exit status (0; 1 when the answer could not be written), with
  // no display needed; -1 when neither is asked for.
  static int AnswerInformationSwitches(int argc, char** argv);

  // The whole program, as main runs it: start-up, the event loop, the end.
  // `started` (if given) gets the application once its window is up.
  static int Run(int argc, char** argv,
                 const std::function<void(CZadevadizi57App&)>& started = {});

  explicit CZadevadizi57App(QApplication& application);
  ~CZadevadizi57App() override;

  // Start-up with the command line's arguments (without the program's name):
  // the first file named is opened as a generated declaration, the others
  // are left. True once the window is up.
  bool InitInstance(const QStringList& arguments);

  CMainFrame* MainFrame() const { return m_frame.get(); }
  const CZadevadizi57Doc& Document() const { return m_document; }

  void OnFileNew();
  void OnFileOpen();
  // Opens `path` as the document: reads nothing, reloads the page. False,
  // after the message, when the file cannot be opened; nothing changes then.
  bool OpenDocumentFile(const QString& path);
  // A generated declaration, checked, fills a fresh form to be corrected.
  void OnFileReopen();
  // Opens the declaration in `path`, or the one beside the viewable copy
  // `path`. False, after the message, when it cannot be opened; the form and
  // the caption stay as they were then.
  bool ReopenDeclaration(const QString& path);
  void OnAppExit();
  void OnAppAbout();

private:
  // Keeps the engine's chatter off the standard error and its GPU process's
  // caches out of the home; part of PrepareProcess.
  static void QuietEngine();
  void LoadTranslations();
  // A declaration that was read: its name in the caption, its values in a
  // fresh form.
  void ShowDeclaration(const CReopenedDeclaration& declaration);
  void UpdateFrame();

  QApplication& m_application;
  QTranslator m_qtTranslator;
  QTranslator m_webEngineTranslator;
  QTranslator m_ownTranslator;
  CZadevadizi57Doc m_document;
  // Made once, before the frame, and gone only after it and its page.
  std::unique_ptr<CPageProfile> m_profile;
  std::unique_ptr<CMainFrame> m_frame;
};
