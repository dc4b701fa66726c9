// The generate request and the viewable copy: turns what the form page hands
// over into the taxpayer's folders, the sealed declaration file and its HTML
// copy, and keeps the texts that a later Save needs.
#pragma once

#include "OutputUi.h"

#include <QString>

class CDeclarationOutput {
public:
  explicit CDeclarationOutput(IOutputUi& ui);

  // Handles the page's "Generar": asks for the folder, creates the folders,
  // seals and writes the files, and tells the taxpayer the outcome.
  void GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                     const QString& cadenahtml, const QString& nitcontribuyente);

  // Writes the viewable copy of the last generated declaration again.
  // Returns 1 when it was written completely, 0 otherwise.
  int GuardaCopiaHtm();

  // The recorded texts (empty until the first request).
  QString m_cadenahtml;
  QString m_archivo;
  QString m_nitcontribuyente;
  QString m_directorio;

private:
  IOutputUi& m_ui;
};
