#include "GenerateRequest.h"

#include "CopyFrame.h"
#include "Cp1252.h"

#include <utility>

namespace {

CShown Shown(Msg caption, Msg text) {
  return {std::string(MessageText(caption)), std::string(MessageText(text))};
}

// The refusal of a NIT or form number too long for a name on a file system
// that takes `nameMax` bytes, if any.
std::optional<Msg> RefusalOfTheNames(const std::string& nit, const std::string& form,
                                     long nameMax) {
  if (nameMax < 0) return std::nullopt;
  if (!NameFits(nit, 0, nameMax)) return Msg::NitTooLong;
  if (!NameFits(form, kFileNameAdds, nameMax)) return Msg::FormNumberTooLong;
  return std::nullopt;
}

// What can never give a sound file wherever it goes.
std::optional<Msg> RefusalOfTheRequest(const std::string& nit, const std::string& form,
                                       const std::string& document) {
  if (!IsSafeName(nit)) return Msg::BadNit;
  if (!IsSafeName(form)) return Msg::BadFormNumber;
  if (auto refusal = RefusalOfTheNames(nit, form, kNameMax)) return refusal;
  if (document.empty()) return Msg::EmptyDocument;
  if (!SealedTextFits(document.size())) return Msg::TooLarge;
  return std::nullopt;
}

// What the chosen folder's file system cannot hold: the names, and the
// longest path written (the copy's temporary file).
std::optional<Msg> RefusalOfTheFolder(const CFolderLimits& limits, const std::string& nit,
                                      const std::string& form, const std::string& path) {
  if (auto refusal = RefusalOfTheNames(nit, form, limits.nameMax)) return refusal;
  // The limit counts the terminating zero.
  if (limits.pathMax >= 0 &&
      !NameFits(path + std::string(kCopySuffix), long{kTemporarySuffixLength},
                limits.pathMax - 1)) {
    return Msg::PathTooLong;
  }
  return std::nullopt;
}

}  // namespace

CGenerateRequest::CGenerateRequest(std::string defaultFolder, SealClock clock)
    : m_default(std::move(defaultFolder)),
      m_clock(clock ? std::move(clock) : SealClock(LocalNow)) {}

CStep CGenerateRequest::Begin(CRequestTexts texts) {
  m_texts = std::move(texts);
  m_recorded.nitcontribuyente = m_texts.nit;
  CStep step;
  // Refuse what cannot give a sound file before asking for anything.
  m_document = Utf8ToCp1252(m_texts.document);
  if (auto refusal = RefusalOfTheRequest(m_texts.nit, m_texts.formNumber, m_document)) {
    step.refusal = Shown(Msg::CaptionRequest, *refusal);
    return step;
  }
  step.proposedFolder = m_default;
  return step;
}

CStep CGenerateRequest::Continue(const std::string& chosen, const CFolderFacts& facts) {
  CStep step;
  m_recorded.directorio = chosen;
  const std::string& nit = m_texts.nit;

  // The default already ends in a separator; any other text gets one,
  // whatever it ends with.
  std::string base;
  if (chosen == m_default) {
    base = chosen + nit;
  } else {
    if (!facts.exists) {
      step.refusal = Shown(Msg::CaptionFolder, Msg::FolderMissing);
      return step;
    }
    base = chosen + kSeparator + nit;
  }

  // The names and the whole path must fit the file system of the chosen
  // folder before anything is made there.
  const std::string folder = base + kSeparator + std::string(kFormFolder);
  const std::string path = folder + kSeparator + std::string(kFilePrefix) + m_texts.formNumber;
  if (auto refusal = RefusalOfTheFolder(facts.limits, nit, m_texts.formNumber, path)) {
    step.refusal = Shown(Msg::CaptionRequest, *refusal);
    return step;
  }

  CWritePlan& plan = step.plan;
  if (SealDeclaration(m_document, plan.sealed, m_clock) != 0) {
    step.refusal = Shown(Msg::CaptionRequest, Msg::NotSealed);
    return step;
  }
  plan.folders = {base, folder};
  plan.sealedPath = path;
  plan.copyPath = path + std::string(kCopySuffix);
  plan.writeCopy = !m_texts.snapshot.empty();
  if (plan.writeCopy) plan.copy = FramedCopy(Utf8ToCp1252(m_texts.snapshot));

  m_path = path;
  m_recorded.archivo = path;
  m_recorded.directorio = folder;
  m_recorded.nitcontribuyente = nit;
  return step;
}

std::vector<CShown> CGenerateRequest::Finish(const CWriteOutcome& outcome) {
  switch (outcome.sealed) {
    case ReplaceResult::NotCreated:
      return {Shown(Msg::CaptionRequest, Msg::FileNotCreated)};
    case ReplaceResult::NotWritten:
      return {Shown(Msg::CaptionRequest, Msg::FileNotWritten)};
    case ReplaceResult::Written:
      break;
  }
  m_recorded.cadenahtml = m_texts.snapshot;
  m_recorded.archivoCopia = m_path;

  std::vector<CShown> messages;
  // With no snapshot there is nothing to write: Save's own refusal says so
  // before the message that there is no copy.
  if (m_recorded.cadenahtml.empty()) {
    messages.push_back(Shown(Msg::CaptionSave, Msg::NothingToSave));
  }
  if (m_recorded.cadenahtml.empty() || outcome.copy != ReplaceResult::Written) {
    messages.push_back(Shown(Msg::CaptionCopy, Msg::CopyNotWritten));
  } else {
    messages.push_back({std::string(MessageText(Msg::CaptionRequest)), Format(Msg::Success, m_path)});
  }
  return messages;
}

std::optional<CShown> CGenerateRequest::RefuseTooLarge(int argument) {
  static constexpr Msg kRefusals[] = {Msg::TooLarge, Msg::FormNumberTooLong,
                                      Msg::SnapshotTooLarge, Msg::NitTooLong};
  if (argument < 0 || argument > 3) return std::nullopt;
  return Shown(Msg::CaptionRequest, kRefusals[argument]);
}

CSaveStep CGenerateRequest::BeginSave() const {
  CSaveStep step;
  if (m_recorded.cadenahtml.empty()) {
    step.messages.push_back(Shown(Msg::CaptionSave, Msg::NothingToSave));
    return step;
  }
  // Only a snapshot recorded by a request has a file to stand beside.
  if (m_recorded.archivoCopia.empty()) return step;
  step.write = true;
  step.path = m_recorded.archivoCopia + std::string(kCopySuffix);
  step.bytes = FramedCopy(Utf8ToCp1252(m_recorded.cadenahtml));
  return step;
}

CShown CGenerateRequest::FinishSave(ReplaceResult result, bool& status) const {
  status = result == ReplaceResult::Written;
  if (!status) return Shown(Msg::CaptionCopy, Msg::CopyNotWritten);
  return {std::string(), Format(Msg::CopySaved, m_recorded.archivoCopia + std::string(kCopySuffix))};
}

CWriteOutcome CarryOut(const CWritePlan& plan, IFileLayer& files) {
  CWriteOutcome outcome;
  // A folder that cannot be made shows up when the file is opened.
  std::vector<std::string> made;
  for (const std::string& folder : plan.folders) {
    if (!files.Exists(folder) && files.MakeFolder(folder)) made.insert(made.begin(), folder);
  }
  outcome.sealed = files.Replace(plan.sealedPath, {plan.sealed}, &outcome.sealedReason);
  if (outcome.sealed != ReplaceResult::Written) {
    for (const std::string& folder : made) files.RemoveFolder(folder);
    return outcome;
  }
  if (plan.writeCopy) outcome.copy = files.Replace(plan.copyPath, {plan.copy}, &outcome.copyReason);
  if (!plan.writeCopy || outcome.copy != ReplaceResult::Written) files.RemoveFile(plan.copyPath);
  return outcome;
}

CFolderFacts FactsOf(const std::string& chosen, IFileLayer& files) {
  CFolderFacts facts;
  facts.exists = files.Exists(chosen);
  facts.limits = files.LimitsOf(chosen);
  return facts;
}
