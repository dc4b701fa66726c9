#include "SealKeys.h"

#include <cstring>

namespace {

// Steps a small affine sequence modulo 256; the seeds below are all the key
// material there is. A step that lands on zero takes the multiplier instead,
// which is odd and so never zero.
void FillKey(std::uint8_t* key, std::size_t length, std::uint8_t seed, std::uint8_t multiplier,
             std::uint8_t increment) {
  std::uint8_t value = seed;
  for (std::size_t i = 0; i < length; ++i) {
    value = static_cast<std::uint8_t>(value * multiplier + increment);
    key[i] = value != 0 ? value : multiplier;
  }
  key[length] = 0;
}

}  // namespace

void LoadSealKeys(BodyKeySuffix& bodyKeySuffix, ChecksumKey& checksumKey) {
  FillKey(bodyKeySuffix.data(), kBodyKeySuffixLength, 0x6B, 0x35, 0xA7);
  FillKey(checksumKey.data(), kChecksumKeyLength, 0xC4, 0x1D, 0x59);
}

void LoadStampKey(StampKey& stampKey) {
  FillKey(stampKey.data(), kStampKeyLength, 0x2F, 0x8B, 0x63);
}

void MakeBodyKey(const std::uint8_t* stampDigits, const BodyKeySuffix& suffix, BodyKey& bodyKey) {
  std::memcpy(bodyKey.data(), stampDigits, kStampDigits);
  std::memcpy(bodyKey.data() + kStampDigits, suffix.data(), kBodyKeySuffixLength + 1);
}
