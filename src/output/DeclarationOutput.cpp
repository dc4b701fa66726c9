/*
 * Generates and saves declarations by driving a CGenerateRequest, which decides each step and its
 * messages, while this class asks for a folder, carries out the write plan through m_files and
 * shows what comes back. Mirror copies the request's recorded values into the QString members
 * after each step.
 */
#include "DeclarationOutput.h"

#include "QtText.h"

#include <QDir>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcOutput, "zeq.output")

}  // namespace

// The result always ends with kSeparator; a home that already ends with it is kept as it is.
QString DefaultDestinationFolder() {
  QString home = QDir::homePath();
  if (!home.endsWith(QLatin1Char(kSeparator))) home += QLatin1Char(kSeparator);
  return home;
}

// A null settings.writer makes m_files use its own replacer; an empty defaultFolder falls back to
// the home folder.
CDeclarationOutput::CDeclarationOutput(IOutputUi& ui, COutputSettings settings)
    : m_ui(ui),
      m_files(settings.writer),
      m_request(ToUtf8(settings.defaultFolder.isEmpty() ? DefaultDestinationFolder()
                                                        : settings.defaultFolder),
                std::move(settings.clock)) {}

CDeclarationOutput::~CDeclarationOutput() = default;

void CDeclarationOutput::Show(const CShown& message) {
  m_ui.ShowMessage(FromUtf8(message.caption), FromUtf8(message.text));
}

void CDeclarationOutput::Show(const std::vector<CShown>& messages) {
  for (const CShown& message : messages) Show(message);
}

void CDeclarationOutput::Mirror() {
  const CRecorded& recorded = m_request.Recorded();
  m_cadenahtml = FromUtf8(recorded.cadenahtml);
  m_archivo = FromUtf8(recorded.archivo);
  m_nitcontribuyente = FromUtf8(recorded.nitcontribuyente);
  m_directorio = FromUtf8(recorded.directorio);
}

void CDeclarationOutput::LogFailure(const char* what, const std::string& path,
                                    ReplaceResult result, int reason) {
  // Any result but Written is logged, with the system's words for `reason`.
  if (result == ReplaceResult::Written) return;
  qCWarning(lcOutput, "%s \"%s\" not written: %s", what, path.c_str(),
            DescribeFileError(reason).c_str());
}

void CDeclarationOutput::GeneraArchivo(const QString& cadenaxml, const QString& numformulario,
                                       const QString& cadenahtml,
                                       const QString& nitcontribuyente) {
  CStep step = m_request.Begin(
      {ToUtf8(cadenaxml), ToUtf8(numformulario), ToUtf8(cadenahtml), ToUtf8(nitcontribuyente)});
  Mirror();
  if (step.refusal) return Show(*step.refusal);

  QString chosen = FromUtf8(step.proposedFolder);
  if (!m_ui.AskFolder(chosen)) return;
  const std::string folder = ToUtf8(chosen);
  step = m_request.Continue(folder, FactsOf(folder, m_files));
  Mirror();
  if (step.refusal) return Show(*step.refusal);

  const CWriteOutcome outcome = CarryOut(step.plan, m_files);
  LogFailure("sealed file", step.plan.sealedPath, outcome.sealed, outcome.sealedReason);
  // The copy's outcome is logged only when the sealed file was written and the plan asked for a
  // copy.
  if (outcome.sealed == ReplaceResult::Written && step.plan.writeCopy) {
    LogFailure("viewable copy", step.plan.copyPath, outcome.copy, outcome.copyReason);
  }
  // Finish turns both outcomes into the messages, which are shown after Mirror so the members
  // already match.
  const std::vector<CShown> messages = m_request.Finish(outcome);
  Mirror();
  Show(messages);
}

void CDeclarationOutput::RefuseTooLarge(int argument) {
  if (const auto refusal = CGenerateRequest::RefuseTooLarge(argument)) Show(*refusal);
}

// Shows the step's messages first, then returns 1 only when the copy was replaced on disk, else 0.
int CDeclarationOutput::WriteCopy(const CSaveStep& step) {
  Show(step.messages);
  if (!step.write) return 0;
  int reason = 0;
  const ReplaceResult result = m_files.Replace(step.path, {step.bytes}, &reason);
  LogFailure("viewable copy", step.path, result, reason);
  return result == ReplaceResult::Written ? 1 : 0;
}

int CDeclarationOutput::GuardaCopiaHtm() { return WriteCopy(m_request.BeginSave()); }

void CDeclarationOutput::Guardar() {
  // With nothing generated, the refusal to write says it all.
  const CSaveStep step = m_request.BeginSave();
  const ReplaceResult result =
      WriteCopy(step) == 1 ? ReplaceResult::Written : ReplaceResult::NotWritten;
  // A step that writes nothing ends here after its messages, so FinishSave runs only for an
  // attempted write.
  if (!step.write) return;
  bool status = false;
  // FinishSave sets `status` when its word belongs on the status line instead of in a message.
  const CShown word = m_request.FinishSave(result, status);
  if (status) {
    m_ui.ShowStatus(FromUtf8(word.text));
  } else {
    Show(word);
  }
}
