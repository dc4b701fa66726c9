// Reads a generated declaration back, so that the taxpayer can correct it or
// revoke later without typing everything again: the sealed file is checked as
// the verifier checks it, and its document gives the values of the form's
// fields. Texts and paths in UTF-8.
#pragma once

#include "FileLayer.h"

#include <map>
#include <string>
#include <string_view>

// Field name in the form page -> its text, as the page kept it when the
// declaration was generated.
using CFormFields = std::map<std::string, std::string>;

struct CReopened {
  // The sealed file that was read: the chosen file, or the one beside a
  // chosen viewable copy.
  std::string path;
  CFormFields fields;
};

// Why the bytes of a file hold no declaration.
enum class ReopenFault {
  None,
  Empty,     // no byte at all
  Foreign,   // never a sealed declaration of this form
  LineEnds,  // a sealed text whose CR LF became LF
  Damaged,   // a sealed text changed or cut after it was written; `detail` says where
};

// The checks over the bytes of a declaration file, and its fields.
ReopenFault ReadDeclarationBytes(std::string_view bytes, CFormFields& fields, std::string& detail);

// The fields of a declaration document (Windows-1252 bytes, as sealed), or
// false for a text that is not the form page's declaration.
bool ParseDeclarationDocument(std::string_view document, CFormFields& fields);

// Reads the declaration in `chosenPath`; a viewable copy (a name ending in
// ".htm") stands for the sealed file beside it. On failure returns false and
// an "Error:\n" text for the taxpayer in `error`; `declaration` is untouched.
bool ReopenDeclaration(IFileLayer& files, const std::string& chosenPath, CReopened& declaration,
                       std::string& error);

// A path as the platform shows it to the user (its own separators).
std::string ShownPath(std::string path);
