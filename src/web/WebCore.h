// The browser edition's side of the core: the generate request, Save and the
// reopening as the core decides them, with what only a browser needs around
// them: a picked folder known by its name alone, downloads for a browser
// without a folder picker, a chosen file known by its name and bytes. Text in
// and out is UTF-8; file bytes are Windows-1252. No screen and no files here.
#pragma once

#include "FileLayer.h"
#include "GenerateRequest.h"
#include "Messages.h"
#include "Reopen.h"
#include "Sealing.h"

#include <cstddef>
#include <string>
#include <vector>

// Where the files of a request go: a folder the taxpayer picked, in which the
// host makes the NIT folder and its 57 folder, or the browser's downloads.
enum class CWebDestination { Folder, Downloads };

// What the host makes and writes, by names relative to the picked folder.
struct CWebPlan {
  std::vector<std::string> folders;  // outermost first (Folder only)
  std::string sealedName;
  std::string sealed;
  bool writeCopy = false;  // false: whatever the copy's name holds is removed
  std::string copyName;
  std::string copy;
};

class CWebCore {
public:
  CWebCore();

  // The longest text, in UTF-16 units, the host hands over for argument i
  // (0: document, 1: form number, 2: snapshot, 3: NIT); a longer one is
  // refused with RefuseOversized before it is copied anywhere.
  static std::size_t Bound(int argument);
  static CShown RefuseOversized(int argument);

  // Step one of "Generar": true when the host may ask for the destination.
  bool Begin(CRequestTexts texts, CShown& refusal);
  // Step two, the destination chosen (`folderName`: what the taxpayer sees
  // of a picked folder), sealed at `moment`.
  bool Plan(CWebDestination destination, const std::string& folderName, const SealMoment& moment,
            CWebPlan& plan, CShown& refusal);
  // Step three: what happened to the files; the messages to show, in order.
  std::vector<CShown> Finish(ReplaceResult sealed, ReplaceResult copy);

  // Save: the messages before anything is written, and whether and what to
  // write; then the status note or the message once it was written or not.
  bool BeginSave(std::vector<CShown>& messages, std::string& name, std::string& bytes) const;
  CShown FinishSave(bool written, bool& status) const;

  // Reopening a file chosen in the browser, known by its name and bytes: the
  // form's fields, or the message that says why there are none.
  static std::size_t ReopenLimit();
  bool Reopen(const std::string& fileName, const std::string& bytes, CFormFields& fields,
              CShown& refusal) const;

private:
  CGenerateRequest m_request;
  SealMoment m_moment;
  CWebDestination m_destination = CWebDestination::Folder;
  std::string m_folderName;  // of the request under way
  std::string m_savedIn;     // what the copy's folder is called for Save's note
  std::string m_pendingIn;
};

// Texts of the edition itself, by name ("program", "about.caption"...);
// empty for an unknown name.
std::string WebText(const std::string& name);
