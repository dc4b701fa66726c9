/*
 * Sizes and writes sealed texts. SealedTextLength counts characters the way the text encoder lays
 * them out, and SealedTextFits checks that against the limit. SealDeclaration loads the keys,
 * builds the checksum table and has the engine build the envelope into a scratch string.
 */
#include "Sealing.h"

#include "SealEngine.h"

std::size_t SealedTextLength(std::size_t n) {
  const std::size_t m = n + kEnvelopeHeader;
  const std::size_t groups = m / 3;
  // Encoder layout with 90 groups per 360-character line and the closing break, applied to the
  // document plus the envelope header.
  return 4 * groups + 2 * (groups / 90) + 2 + (m % 3 != 0 ? 4 : 0);
}

bool SealedTextFits(std::size_t n) {
  // Checking n first keeps n + kEnvelopeHeader far from wrapping.
  return n <= kSealedTextLimit && SealedTextLength(n) <= kSealedTextLimit;
}

std::uint16_t SealDeclaration(std::string_view document, std::string& output) {
  return SealDeclaration(document, output, LocalNow);
}

std::uint16_t SealDeclaration(std::string_view document, std::string& output,
                              const SealClock& clock) {
  try {
    BodyKeySuffix bodyKeySuffix;
    ChecksumKey checksumKey;
    LoadSealKeys(bodyKeySuffix, checksumKey);
    CSealEngine engine;
    engine.BuildTable();

    // Longer documents are refused by the envelope builder, never cut short.
    const std::int32_t n = document.size() > 0x7FFFFFFFu ? 0x7FFFFFFF
                                                          : static_cast<std::int32_t>(document.size());
    std::string work;
    const std::int32_t written =
        engine.BuildEnvelope(reinterpret_cast<const std::uint8_t*>(document.data()), bodyKeySuffix,
                             checksumKey, n, work, clock);
    // Zero written means nothing was sealed; `output` is left as it was.
    if (written == 0) return 1;
    output.swap(work);
    return 0;
  } catch (...) {
    return 1;
  }
}
