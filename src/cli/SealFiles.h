// Whole-file reads and safe whole-file writes for the sealing tool.
#pragma once

#include <string>

// Reads the whole file. On failure returns false with a Spanish message.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error);

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`, so that a failure never leaves a partial file and
// never destroys an earlier one. On failure returns false with a message.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error);
