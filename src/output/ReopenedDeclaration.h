// The core's reading of a generated declaration, for Qt's strings: the sealed
// file is checked as the verifier checks it, and its document gives the
// values of the form's fields. Qt Core only.
#pragma once

#include "Messages.h"

#include <QMap>
#include <QString>

// Caption of the messages about a declaration that cannot be opened.
inline const char* const kReopenCaption = MessageText(Msg::CaptionRequest).data();

struct CReopenedDeclaration {
  // The sealed file that was read: the chosen file, or the one beside a
  // chosen viewable copy.
  QString path;
  // Field name in the form page -> its text, as the page kept it when the
  // declaration was generated.
  QMap<QString, QString> fields;
};

// Reads the declaration in `chosenPath`; a viewable copy (a name ending in
// ".htm") stands for the sealed file beside it. On failure returns false and
// an "Error:\n" text for the taxpayer in `error`; `declaration` is untouched.
bool ReadDeclarationFile(const QString& chosenPath, CReopenedDeclaration& declaration,
                         QString& error);
