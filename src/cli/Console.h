// The tool's output. Texts are UTF-8; on a Windows console they are written
// as UTF-16, so that "declaración" and "Ñ" show right whatever the console's
// code page. Redirected output is written byte for byte, without the C
// runtime turning line feeds into CR LF.
#pragma once

#include <cstdio>
#include <string_view>

// Puts the standard streams in binary mode where the system has a text mode.
void PrepareStandardStreams();

// Writes `text` to `stream` (stdout or stderr).
void Write(std::FILE* stream, std::string_view text);
