#include "WebCore.h"

#include "Naming.h"

#include <utility>

namespace {

// The request's preset folder: a browser proposes none, and a picked
// folder's name is never empty, so the picked folder always gets the
// separator before the NIT.
const char kNoPreset[] = "";

// A browser without a folder picker hands both files to its downloads; the
// success message says so after the file's name.
const char kDownloadedWhere[] =
    " en la carpeta de descargas de su navegador (normalmente la carpeta \"Descargas\"); si el "
    "navegador le cambió el nombre, por ejemplo agregándole \"(1)\", devuélvale el nombre "
    "indicado aquí antes de presentarlo";

// A browser hands over only the file chosen, never the sealed file beside a
// chosen viewable copy.
const char kCopyChosen[] =
    "Error:\n\"%1\" es la copia para visualización de una declaración, no la declaración.\n"
    "Elija el archivo de la declaración que está junto a ella, cuyo nombre es el mismo sin "
    "\".htm\".";

// The last name of a path the request made.
std::string LastName(const std::string& path) {
  const std::size_t at = path.rfind(kSeparator);
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool EndsWithCopySuffix(const std::string& name) {
  if (name.size() <= kCopySuffix.size()) return false;
  for (std::size_t i = 0; i < kCopySuffix.size(); ++i) {
    char c = name[name.size() - kCopySuffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kCopySuffix[i]) return false;
  }
  return true;
}

std::string Replace(std::string text, std::string_view mark, const std::string& value) {
  const std::size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

}  // namespace

CWebCore::CWebCore() : m_request(kNoPreset, [this] { return m_moment; }) {}

std::size_t CWebCore::Bound(int argument) {
  // A character outside the 16-bit range takes two units and one byte.
  static const std::size_t kDocument = [] {
    std::size_t n = kSealedTextLimit;
    while (n > 0 && !SealedTextFits(n)) --n;
    return 2 * n;
  }();
  // The snapshot is some 25,000 characters with the taxpayer's values; a
  // name becomes one file or folder name of at most 255 bytes.
  switch (argument) {
    case 0: return kDocument;
    case 2: return std::size_t{1} << 20;
    default: return 4096;
  }
}

CShown CWebCore::RefuseOversized(int argument) {
  return CGenerateRequest::RefuseTooLarge(argument).value_or(
      *CGenerateRequest::RefuseTooLarge(0));
}

bool CWebCore::Begin(CRequestTexts texts, CShown& refusal) {
  const CStep step = m_request.Begin(std::move(texts));
  if (step.refusal) {
    refusal = *step.refusal;
    return false;
  }
  return true;
}

bool CWebCore::Plan(CWebDestination destination, const std::string& folderName,
                    const SealMoment& moment, CWebPlan& plan, CShown& refusal) {
  m_moment = moment;
  m_destination = destination;
  CFolderFacts facts;
  facts.exists = true;            // the browser handed over a folder it has
  facts.limits.pathMax = -1;      // and sets no limit on a path within it
  const std::string chosen = destination == CWebDestination::Folder ? folderName : kNoPreset;
  CStep step = m_request.Continue(chosen, facts);
  if (step.refusal) {
    refusal = *step.refusal;
    return false;
  }
  plan = {};
  if (destination == CWebDestination::Folder) {
    for (const std::string& folder : step.plan.folders) plan.folders.push_back(LastName(folder));
  }
  plan.sealedName = LastName(step.plan.sealedPath);
  plan.sealed = std::move(step.plan.sealed);
  plan.writeCopy = step.plan.writeCopy;
  plan.copyName = LastName(step.plan.copyPath);
  plan.copy = std::move(step.plan.copy);
  m_pendingIn = destination == CWebDestination::Folder ? std::string() : plan.sealedName;
  return true;
}

std::vector<CShown> CWebCore::Finish(ReplaceResult sealed, ReplaceResult copy) {
  CWriteOutcome outcome;
  outcome.sealed = sealed;
  outcome.copy = copy;
  std::vector<CShown> messages = m_request.Finish(outcome);
  if (sealed == ReplaceResult::Written) m_savedIn = m_pendingIn;
  if (m_destination == CWebDestination::Downloads) {
    // The success names the file and where the browser put it.
    const std::string success = Format(Msg::Success, m_request.Recorded().archivo);
    for (CShown& shown : messages) {
      if (shown.text == success) shown.text = Format(Msg::Success, m_pendingIn + kDownloadedWhere);
    }
  }
  return messages;
}

bool CWebCore::BeginSave(std::vector<CShown>& messages, std::string& name,
                         std::string& bytes) const {
  CSaveStep step = m_request.BeginSave();
  messages = std::move(step.messages);
  if (!step.write) return false;
  name = LastName(step.path);
  bytes = std::move(step.bytes);
  return true;
}

CShown CWebCore::FinishSave(bool written, bool& status) const {
  CShown shown = m_request.FinishSave(
      written ? ReplaceResult::Written : ReplaceResult::NotWritten, status);
  // A copy handed to the downloads is known by its name alone.
  if (status && !m_savedIn.empty()) {
    shown.text = Format(Msg::CopySaved, m_savedIn + std::string(kCopySuffix));
  }
  return shown;
}

std::size_t CWebCore::ReopenLimit() { return kSealedTextLimit; }

bool CWebCore::Reopen(const std::string& fileName, const std::string& bytes, CFormFields& fields,
                      CShown& refusal) const {
  refusal.caption = std::string(MessageText(Msg::CaptionRequest));
  if (EndsWithCopySuffix(fileName)) {
    refusal.text = Replace(kCopyChosen, "%1", fileName);
    return false;
  }
  // More than any declaration file holds was never one.
  if (bytes.size() > ReopenLimit()) {
    refusal.text = Format(Msg::ReopenForeign, fileName);
    return false;
  }
  std::string detail;
  switch (ReadDeclarationBytes(bytes, fields, detail)) {
    case ReopenFault::None:
      return true;
    case ReopenFault::Empty:
      refusal.text = Format(Msg::ReopenEmpty, fileName);
      return false;
    case ReopenFault::Foreign:
      refusal.text = Format(Msg::ReopenForeign, fileName);
      return false;
    case ReopenFault::LineEnds:
      refusal.text = Format(Msg::ReopenLineEnds, fileName);
      return false;
    case ReopenFault::Damaged:
      refusal.text = Format(Msg::ReopenDamaged, fileName, detail);
      return false;
  }
  return false;
}

std::string WebText(const std::string& name) {
  static const std::pair<const char*, Msg> kTexts[] = {
      {"program", Msg::CaptionFolder},
      {"document", Msg::DocumentUntitled},
      {"about.caption", Msg::AboutCaption},
      {"about.name", Msg::AboutName},
      {"about.second", Msg::AboutSecond},
  };
  for (const auto& [key, id] : kTexts) {
    if (name == key) return std::string(MessageText(id));
  }
  return {};
}
