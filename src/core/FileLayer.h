// What the core needs of the file system, behind one interface with UTF-8
// paths. The system's implementation (POSIX or Win32) lives in src/files; a
// host that cannot reach files synchronously (a browser) carries out the
// core's plans with its own means instead.
#pragma once

#include "Naming.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The outcome of replacing a file as a whole.
enum class ReplaceResult {
  Written,     // the file holds exactly the pieces, and they are on disk
  NotCreated,  // the file could not be created (no folder, no right, a folder in the way)
  NotWritten,  // a write, the flush or the final replacement failed
};

// What reading a file the user names gave.
struct CFileRead {
  enum class Status {
    Read,        // `content` holds the whole file
    Missing,     // no such file (or a folder on the way is missing)
    NotPlain,    // a folder, pipe, socket or device; `kind` says which
    Unreadable,  // no right to read it, or a read failed; `reason` says why
    TooLarge,    // more than the limit: nothing is kept
  };
  enum class Kind { Plain, Folder, Pipe, Socket, Device, Other };
  Status status = Status::Unreadable;
  int reason = 0;  // the system's error code (errno, or the Win32 error) of the call that failed
  Kind kind = Kind::Plain;
  std::string content;
};

class IFileLayer {
public:
  virtual ~IFileLayer() = default;

  // True when something (a file, a folder...) has the name `path`.
  virtual bool Exists(const std::string& path) = 0;

  // The limits of the file system that holds the folder `folder`; the usual
  // ones when they cannot be learnt.
  virtual CFolderLimits LimitsOf(const std::string& folder) = 0;

  // Makes one folder; false when it could not be made (or is there already).
  virtual bool MakeFolder(const std::string& path) = 0;

  // Removes an empty folder; a folder that holds anything stays.
  virtual void RemoveFolder(const std::string& path) = 0;

  // Removes a file, if there is one.
  virtual void RemoveFile(const std::string& path) = 0;

  // Makes `path` hold the pieces one after the other, as a whole or not at
  // all: on failure the earlier file stays as it was and no temporary file is
  // left. `reason` receives the system's error code of a failure.
  virtual ReplaceResult Replace(const std::string& path,
                                const std::vector<std::string_view>& pieces, int* reason) = 0;

  // Reads at most `limit` bytes of a plain file without ever waiting on it;
  // one byte more makes it TooLarge. With `limit` 0 nothing is kept: the
  // result says only whether the file could be opened and read.
  virtual CFileRead Read(const std::string& path, std::size_t limit) = 0;
};
