// Windows takes paths in UTF-16; the file layer takes them in UTF-8.
#pragma once

#include <string>

// UTF-16 of a UTF-8 text; empty when the text is no sound UTF-8 (a path with
// such bytes names no file on Windows).
std::wstring WideOf(const std::string& utf8);

// UTF-8 of a UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const std::wstring& wide);
