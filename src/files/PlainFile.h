// Reads a file that the user names, without ever waiting on it: the file is
// opened without blocking, and what was opened must be a plain file before a
// byte is read. A pipe, a device or a socket, even one swapped in for the
// file a moment before, is refused at once. Paths in UTF-8.
#pragma once

#include "FileLayer.h"

#include <cstddef>
#include <string>

using CPlainFileRead = CFileRead;

// Opens `path` as above and reads at most `limit` bytes of it; one byte more
// makes it TooLarge. With `limit` 0 nothing is read: the result says only
// whether the file could be opened and read.
CFileRead ReadPlainFile(const std::string& path, std::size_t limit);
