// Arbitrary text as the page's script could send it through window.external:
// the program's side must never crash or read outside it, and what it takes
// is exactly four texts, an oversized one empty and marked.
#include "ExternalBridge.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The page's strings are UTF-16, lone surrogates and all.
  const QString message(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
  const std::optional<CExternalCall> call = DecodeExternalCall(message);
  if (!call) return 0;
  if (call->texts.size() != 4 || call->oversized < -1 || call->oversized > 3) std::abort();
  for (int i = 0; i < 4; ++i)
    if (call->texts[i].size() > ExternalTextBound(i)) std::abort();
  if (call->oversized >= 0 && !call->texts[call->oversized].isEmpty()) std::abort();
  return 0;
}
