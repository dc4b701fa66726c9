// Reads a file that the user names, without ever waiting on it: the file is
// opened non-blocking, and the open descriptor itself must be a plain file
// before a byte is read. A FIFO, a device or a socket, even one swapped in
// for the file a moment before, is refused at once. Standard library and
// POSIX only, so that the program and the sealing tool share it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct CPlainFileRead {
  enum class Status {
    Read,        // `content` holds the whole file
    Missing,     // no such file (or a folder on the way is missing)
    NotPlain,    // a folder, FIFO, socket or device; `mode` says which
    Unreadable,  // no right to read it, or a read failed; `reason` says why
    TooLarge,    // more than the limit: nothing is kept
  };
  Status status = Status::Unreadable;
  int reason = 0;   // errno of the call that failed
  mode_t mode = 0;  // the file's type, for NotPlain
  std::string content;
};

// Opens `path` as above and reads at most `limit` bytes of it; one byte more
// makes it TooLarge. With `limit` 0 nothing is read: the result says only
// whether the file could be opened and read.
CPlainFileRead ReadPlainFile(const std::string& path, std::size_t limit);
