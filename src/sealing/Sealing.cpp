#include "Sealing.h"

#include <chrono>
#include <ctime>

#include "SealEngine.h"

SealMoment LocalNow() {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(since / 1000);
  long long millis = since % 1000;
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  SealMoment moment;
  moment.day = local.tm_mday;
  moment.month = local.tm_mon + 1;
  moment.year = local.tm_year + 1900;
  moment.hour = local.tm_hour;
  moment.minute = local.tm_min;
  moment.second = local.tm_sec;
  moment.millisecond = static_cast<int>(millis);
  return moment;
}

std::size_t SealedTextLength(std::size_t n) {
  const std::size_t m = n + kEnvelopeHeader;
  const std::size_t groups = m / 3;
  return 4 * groups + 2 * (groups / 90) + 2 + (m % 3 != 0 ? 4 : 0);
}

bool SealedTextFits(std::size_t n) {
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
    if (written == 0) return 1;
    output.swap(work);
    return 0;
  } catch (...) {
    return 1;
  }
}
