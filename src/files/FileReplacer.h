// Replaces a file as a whole or not at all. The pieces go to a temporary file
// beside the target; every byte is written and checked, and the file is
// flushed to disk, before it takes the target's name. A failure leaves the
// earlier file exactly as it was and no temporary file. One interface for the
// POSIX and the Win32 implementation; paths in UTF-8.
#pragma once

#include "FileLayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;

class CFileReplacer {
public:
  using Result = ReplaceResult;

  // What the temporary name adds to the file's own name while it is written.
  static constexpr std::size_t kTemporarySuffixLength = ::kTemporarySuffixLength;

  virtual ~CFileReplacer() = default;

  // Makes `path` hold the pieces one after the other. When `reason` is given
  // it receives the system's error code (errno, or the Win32 error) of the
  // call that failed.
  Result Replace(const std::string& path, const std::vector<std::string_view>& pieces,
                 int* reason = nullptr);

protected:
  // The calls that a full disk makes fail, each in one place so that tests
  // can make them fail or write short. `path` is the target's name, not the
  // temporary one. WriteSome returns the bytes written, or -1 with the
  // system's error code in `error`; SyncFile returns 0 or the error code.
  virtual long long WriteSome(const std::string& path, FileHandle file, const char* data,
                              std::size_t size, int& error);
  virtual int SyncFile(const std::string& path, FileHandle file);
};

// The system's words for an error code of the file layer, for logs.
std::string DescribeFileError(int code);
