// The three fixed keys of a sealing. Each is a run of non-zero bytes ended by
// a NUL, made at run time so that no key sits in the program as one block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kStampKeyLength = 5;
constexpr std::size_t kChecksumKeyLength = 10;
constexpr std::size_t kBodyKeySuffixLength = 25;
// The body key is the 10 stamp checksum digits followed by the suffix.
constexpr std::size_t kStampDigits = 10;
constexpr std::size_t kBodyKeyLength = kStampDigits + kBodyKeySuffixLength;

using StampKey = std::array<std::uint8_t, kStampKeyLength + 1>;
using ChecksumKey = std::array<std::uint8_t, kChecksumKeyLength + 1>;
using BodyKeySuffix = std::array<std::uint8_t, kBodyKeySuffixLength + 1>;
using BodyKey = std::array<std::uint8_t, kBodyKeyLength + 1>;

// Fills the body key suffix and the checksum key, each with its NUL.
void LoadSealKeys(BodyKeySuffix& bodyKeySuffix, ChecksumKey& checksumKey);

// Fills the key that scrambles the stamp checksum digits.
void LoadStampKey(StampKey& stampKey);

// Joins the 10 plain stamp checksum digits and the suffix into the body key.
void MakeBodyKey(const std::uint8_t* stampDigits, const BodyKeySuffix& suffix, BodyKey& bodyKey);
