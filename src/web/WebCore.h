// What the browser edition decides, in standard C++: the generate request as
// steps the page's host drives, the Save command, the reading of a generated
// declaration back into the form's fields, and the texts the taxpayer reads.
// Text in and out is UTF-8; file bytes are Windows-1252. No screen, no files:
// the host shows the messages and writes the bytes where the taxpayer chose.
#pragma once

#include "Sealing.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// A message box: its caption and its text.
struct CWebMessage {
  std::string caption;
  std::string text;
};

// Where the files of a request go: a folder the taxpayer picked, in which the
// host makes the NIT folder and its 57 folder, or the browser's downloads.
enum class CWebDestination { Folder, Downloads };

// What the host does for a request once it has a destination.
struct CWebPlan {
  std::vector<std::string> folders;  // to make, outermost first (Folder only)
  std::string sealedName;            // "ZEQ-" and the form number
  std::string sealedBytes;           // the sealed text
  std::string copyName;              // the sealed file's name and ".htm"
  std::string copyBytes;             // the viewable copy
};

// How writing the files went.
enum class CWebOutcome { Written, SealedNotCreated, SealedNotWritten, CopyNotWritten };

// The texts of the form's fields, field name -> value, in the order found.
using CWebFields = std::vector<std::pair<std::string, std::string>>;

class CWebCore {
public:
  // The longest text, in UTF-16 units, the host hands over for argument i
  // (0: document, 1: form number, 2: snapshot, 3: NIT); longer ones are
  // refused with RefuseOversized before they are copied anywhere.
  static std::size_t Bound(int argument);
  CWebMessage RefuseOversized(int argument);

  // Step one of "Generar". Returns true when the request may go on (the host
  // then asks for the destination); false with the refusal in `message`.
  bool Begin(std::string xml, std::string form, std::string html, std::string nit,
             CWebMessage& message);

  // Step two: the destination chosen (`folderName` is what the taxpayer sees
  // of a picked folder). Returns false with a message when nothing is to be
  // written; the recorded path changes only when a plan is made.
  bool Plan(CWebDestination destination, const std::string& folderName, const SealMoment& moment,
            CWebPlan& plan, CWebMessage& message);

  // Step three: what happened to the files, and the message that says so.
  CWebMessage Finish(CWebOutcome outcome);

  // The Save command: false with the message when nothing can be saved yet,
  // else the copy's name and bytes. SaveDone gives the message of a failed
  // write, or the status line of a good one.
  bool Save(std::string& name, std::string& bytes, CWebMessage& message);
  CWebMessage SaveDone(bool written, bool& isStatus);

  // Reopening. Check takes the chosen file's name and bytes, and gives the
  // declaration document (UTF-8) for the host's XML parser, or the refusal.
  // Fields takes the parser's findings: for each element of the root, and of
  // its CASILLAS, a record of scope (0 root, 1 boxes), name, ID attribute
  // ("\x01" for none), text, and whether it held elements ("1"), with
  // `parsed` false when the text was no well-formed XML.
  bool ReopenCheck(const std::string& fileName, const std::string& bytes, std::string& document,
                   CWebMessage& message);
  bool ReopenFields(bool parsed, const std::vector<std::vector<std::string>>& records,
                    CWebFields& fields, CWebMessage& message);
  std::string ReopenTitle() const { return m_reopenName; }

  // The recorded texts, as the desktop keeps them (UTF-8).
  const std::string& Archivo() const { return m_archivo; }

private:
  // The request under way.
  std::string m_xml, m_form, m_html, m_nit;
  bool m_pending = false;
  CWebDestination m_destination = CWebDestination::Folder;
  // Recorded across requests.
  std::string m_cadenahtml;
  std::string m_archivo;
  std::string m_nitcontribuyente;
  std::string m_directorio;
  std::string m_copyName;  // the copy beside the sealed file m_cadenahtml belongs to
  std::string m_pendingPath;
  std::string m_pendingName;
  std::string m_reopenName;
};

// Text conversions between UTF-8 and Windows-1252; a character the code page
// lacks becomes "?".
std::string Utf8ToWindows1252(const std::string& text);
std::string Windows1252ToUtf8(const std::string& bytes);
bool Utf8FitsWindows1252(const std::string& text);

// Texts of the edition that are not messages of a request, by name ("about",
// "about.caption", ...); empty for an unknown name.
std::string WebText(const std::string& name);
