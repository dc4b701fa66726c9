// The generate request as steps that a host drives, so that a desktop can run
// them in one synchronous call and a browser across its asynchronous folder
// picker and writes:
//   Begin(texts)            -> a refusal, or "ask for a folder, proposing this";
//   Continue(folder, facts) -> a refusal, or a plan of what to make and write;
//   the host carries out the plan (CarryOut does it with a file layer);
//   Finish(outcome)         -> the messages to show, in order.
// The request records what a later Save needs as it goes. Texts in UTF-8.
#pragma once

#include "FileLayer.h"
#include "Messages.h"
#include "Sealing.h"

#include <optional>
#include <string>
#include <vector>

// The four texts the form page hands over.
struct CRequestTexts {
  std::string document;    // the declaration document
  std::string formNumber;  // names the files
  std::string snapshot;    // the page as the taxpayer saw it, for the viewable copy
  std::string nit;         // names the taxpayer's folder
};

// What the request keeps between requests.
struct CRecorded {
  std::string cadenahtml;        // the last snapshot written (what Save writes again)
  std::string archivo;           // the last sealed file's path
  std::string nitcontribuyente;  // the last NIT handed over
  std::string directorio;        // the last folder chosen, then the form's folder
  // The sealed file that `cadenahtml` belongs to: Save writes the copy beside
  // it, never beside a newer file whose request failed before its snapshot.
  std::string archivoCopia;
};

// What the file layer says of the chosen folder.
struct CFolderFacts {
  bool exists = false;
  CFolderLimits limits;
};

// What a host makes and writes once the folder is accepted.
struct CWritePlan {
  // Made in this order, each only when missing; when the sealed file cannot be
  // written, those made (and only those) are removed again, innermost first.
  std::vector<std::string> folders;
  std::string sealedPath;
  std::string sealed;  // the sealed text
  // Written only when the sealed file was; when it is not written (or
  // `writeCopy` is false) whatever `copyPath` holds is removed, since a copy
  // of an earlier generation would contradict the new sealed file.
  bool writeCopy = false;
  std::string copyPath;
  std::string copy;
};

// What happened when the plan was carried out.
struct CWriteOutcome {
  ReplaceResult sealed = ReplaceResult::NotCreated;
  int sealedReason = 0;
  ReplaceResult copy = ReplaceResult::NotCreated;  // only when the sealed file was written
  int copyReason = 0;
};

// One step's answer: a refusal (or messages) to show, or what to do next.
struct CStep {
  std::optional<CShown> refusal;
  std::string proposedFolder;  // Begin: the preset of the folder question
  CWritePlan plan;             // Continue: what to make and write
};

// Save's single write: the copy of the last snapshot beside its sealed file.
struct CSaveStep {
  std::vector<CShown> messages;  // shown before anything is written
  bool write = false;
  std::string path;
  std::string bytes;
};

class CGenerateRequest {
public:
  // `defaultFolder`: the platform's preset, ending in its separator.
  CGenerateRequest(std::string defaultFolder, SealClock clock);

  CStep Begin(CRequestTexts texts);
  CStep Continue(const std::string& chosen, const CFolderFacts& facts);
  std::vector<CShown> Finish(const CWriteOutcome& outcome);

  // A request whose argument `argument` (0: the document, 1: the form
  // number, 2: the snapshot, 3: the NIT) is longer than any the form makes is
  // refused before the folder is asked for; the recorded texts stay.
  static std::optional<CShown> RefuseTooLarge(int argument);

  // Writing the copy again: the messages before, and what to write.
  CSaveStep BeginSave() const;
  // The Save command's word once the copy was written or not: a status note
  // (`status` true) or a message.
  CShown FinishSave(ReplaceResult result, bool& status) const;

  const CRecorded& Recorded() const { return m_recorded; }
  const std::string& DefaultFolder() const { return m_default; }

private:
  std::string m_default;
  SealClock m_clock;
  CRecorded m_recorded;
  CRequestTexts m_texts;     // the request under way
  std::string m_document;    // its document in Windows-1252
  std::string m_path;        // its sealed file
};

// Carries out a plan with `files`: the synchronous hosts' way.
CWriteOutcome CarryOut(const CWritePlan& plan, IFileLayer& files);

// The facts of `chosen` as `files` tells them.
CFolderFacts FactsOf(const std::string& chosen, IFileLayer& files);

// The platform's separator of folders in the paths the request makes.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
