// Arbitrary bytes go to the reader, which must never crash or read outside
// them; the same bytes, taken as a document, must come back whole from a
// sealing, and the sealed text must have the length the rule gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Sealing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  SealReadResult read;
  std::string error;
  if (!ReadSealedText(bytes, read, error) && error.empty()) std::abort();

  // The first bytes choose the moment, so stamps vary too.
  SealMoment moment;
  if (size >= 3) {
    moment.millisecond = (data[0] << 2 | data[1] >> 6) % 1000;
    moment.second = data[2] % 60;
  }
  std::string sealed;
  const std::uint16_t status = SealDeclaration(bytes, sealed, [moment] { return moment; });
  if (size == 0) {
    if (status != 1 || !sealed.empty()) std::abort();
    return 0;
  }
  if (status != 0 || sealed.size() != SealedTextLength(size)) std::abort();
  SealReadResult back;
  if (!ReadSealedText(sealed, back, error) || back.document != bytes) std::abort();
  return 0;
}
