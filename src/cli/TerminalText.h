// Text for the terminal: the declaration documents are Windows-1252, the
// terminal shows the encoding of the user's locale.
#pragma once

#include <string>

// Recodes a Windows-1252 text into the encoding of the locale's LC_CTYPE (set
// with setlocale before). A character that encoding lacks, or a byte that
// Windows-1252 leaves undefined, becomes "?".
std::string Windows1252ToLocale(const std::string& text);
