// Whole-file reads and safe whole-file writes for the sealing tool.
#pragma once

#include <cstddef>
#include <string>

// The largest file the tool reads. A sealed declaration file is far smaller;
// the limit only keeps an endless or huge input from exhausting memory.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

// Reads the whole of a plain file, up to kMaxFileSize bytes. A folder, FIFO,
// socket or device is refused at once. On failure returns false with a
// Spanish message.
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error);

// Replaces `path` with `content` as a whole or not at all (CFileReplacer):
// a failure never leaves a partial file and never destroys an earlier one.
// On failure returns false with a Spanish message.
bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error);
