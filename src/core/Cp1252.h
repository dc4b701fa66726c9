// Texts that go into the declaration files are Windows-1252 bytes; every
// host hands the core UTF-8. The mapping is kept here rather than in a
// platform's converter, so that every host writes the same bytes.
#pragma once

#include <string>
#include <string_view>

// Each character of the UTF-8 `text` becomes its Windows-1252 byte; a
// character the code page lacks, and each byte of a broken UTF-8 sequence,
// becomes "?".
std::string Utf8ToCp1252(std::string_view text);

// True when every character of the UTF-8 `text` has a Windows-1252 byte (a
// broken sequence has none).
bool Utf8FitsCp1252(std::string_view text);

// Each Windows-1252 byte becomes its character in UTF-8: the reverse of
// Utf8ToCp1252. The five bytes the code page leaves free become the C1
// controls of the same value, as the system's own conversion does.
std::string Cp1252ToUtf8(std::string_view bytes);

// Reads one code point of UTF-8 at `text[i]`, advancing `i` past it. A byte
// that starts no sound sequence gives U+FFFD and advances by one.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// Appends code point `c` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
