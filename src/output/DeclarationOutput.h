// The desktop's synchronous bridge to the core's generate request: runs its
// steps in one call, asking the screen for the folder and carrying out the
// plan with the system's file layer, and keeps the texts that a later Save
// needs as Qt strings.
#pragma once

#include "GenerateRequest.h"
#include "OutputUi.h"
#include "SystemFiles.h"

#include "Sealing.h"

#include <QString>

#include <string>
#include <vector>

// What the program takes from its surroundings; tests replace each of them.
struct COutputSettings {
  QString defaultFolder;                // empty: the user's home folder and "/"
  SealClock clock;                      // empty: the local clock
  CFileReplacer* writer = nullptr;  // not owned; null: the program's own writer
};

class CDeclarationOutput {
public:
  explicit CDeclarationOutput(IOutputUi& ui, COutputSettings settings = {});
  ~CDeclarationOutput();
  CDeclarationOutput(const CDeclarationOutput&) = delete;
  CDeclarationOutput& operator=(const CDeclarationOutput&) = delete;

  // Handles the page's "Generar": asks for the folder, creates the folders,
  // seals and writes the files, and tells the taxpayer the outcome.
  void GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                     const QString& cadenahtml, const QString& nitcontribuyente);

  // Refuses a request whose argument `argument` (0: the document, 1: the form
  // number, 2: the snapshot, 3: the NIT) is longer than any the form makes,
  // before the folder is asked for; the recorded texts stay as they were.
  void RefuseTooLarge(int argument);

  // Writes the viewable copy of the last generated declaration again.
  // Returns 1 when it was written completely, 0 otherwise.
  int GuardaCopiaHtm();

  // The Save command: writes the copy again and says how it went, a failure
  // with the message a generation gives for it, a success with the copy's
  // path in the status bar.
  void Guardar();

  // The recorded texts (empty until the first request).
  QString m_cadenahtml;
  QString m_archivo;
  QString m_nitcontribuyente;
  QString m_directorio;

private:
  void Show(const CShown& message);
  void Show(const std::vector<CShown>& messages);
  // Shows the messages of a Save step and writes the copy it names; 1 when
  // it was written completely.
  int WriteCopy(const CSaveStep& step);
  // Copies what the core recorded into the members above.
  void Mirror();
  // Logs the system's error of a write that failed.
  static void LogFailure(const char* what, const std::string& path, ReplaceResult result,
                         int reason);

  IOutputUi& m_ui;
  CSystemFiles m_files;
  CGenerateRequest m_request;
};

// The preset of the destination folder question: the user's home folder with
// one trailing "/".
QString DefaultDestinationFolder();
