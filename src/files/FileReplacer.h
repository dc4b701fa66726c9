// Replaces a file as a whole or not at all. The pieces go to a temporary file
// beside the target; every byte is written and checked, and the file is synced
// to disk, before it takes the target's name. A failure leaves the earlier file
// exactly as it was and no temporary file. Standard library and POSIX only, so
// that the program and the sealing tool share it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CFileReplacer {
public:
  enum class Result {
    Written,     // the file holds exactly the pieces, and they are on disk
    NotCreated,  // the file could not be created (no folder, no right, a folder in the way)
    NotWritten,  // a write, the sync or the final replacement failed
  };

  // What the temporary name adds to the file's own name while it is written:
  // a dot and six letters or digits.
  static constexpr std::size_t kTemporarySuffixLength = 7;

  virtual ~CFileReplacer() = default;

  // Makes `path` hold the pieces one after the other. When `reason` is given
  // it receives the errno of the call that failed.
  Result Replace(const std::string& path, const std::vector<std::string_view>& pieces,
                 int* reason = nullptr);

protected:
  // The calls that a full disk makes fail, each in one place so that tests
  // can make them fail or write short. Same contract as write(2) and fsync(2);
  // `path` is the target's name, not the temporary one.
  virtual ssize_t WriteSome(const std::string& path, int fd, const char* data, std::size_t size);
  virtual int SyncFile(const std::string& path, int fd);
};
