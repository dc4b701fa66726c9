#include "FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a file of a new name beside `path` (never one that exists) and
// returns its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& path, mode_t mode, std::string& name) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + '.';
    for (std::size_t i = 1; i < CFileReplacer::kTemporarySuffixLength; ++i) {
      name += kLetters[random() % (sizeof kLetters - 1)];
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the renaming itself last: a crash right after it must not bring the
// earlier file back. The new file is complete and in place already, so a
// folder that cannot be synced (some file systems refuse) changes nothing.
void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

CFileReplacer::Result CFileReplacer::Replace(const std::string& path,
                                             const std::vector<std::string_view>& pieces,
                                             int* reason) {
  const auto fail = [reason](Result result, int error) {
    if (reason != nullptr) *reason = error;
    return result;
  };

  // An existing file keeps its permissions; one that may not be written, or
  // a folder of that name, is not replaced.
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return fail(Result::NotCreated, EISDIR);
  if (exists && ::access(path.c_str(), W_OK) != 0) return fail(Result::NotCreated, errno);

  std::string temporary;
  const int fd = CreateTemporary(path, exists ? 0600 : 0666, temporary);
  if (fd < 0) return fail(Result::NotCreated, errno);
  if (exists) ::fchmod(fd, existing.st_mode & 07777);

  // A short write is carried on; only every byte written, then synced and
  // closed without an error, lets the file take the target's name.
  int error = 0;
  for (std::string_view piece : pieces) {
    while (error == 0 && !piece.empty()) {
      int writeError = 0;
      const long long written = WriteSome(path, fd, piece.data(), piece.size(), writeError);
      if (written < 0 && writeError == EINTR) continue;
      if (written <= 0) {
        error = written < 0 ? writeError : EIO;
      } else {
        piece.remove_prefix(static_cast<std::size_t>(written));
      }
    }
  }
  if (error == 0) error = SyncFile(path, fd);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return fail(Result::NotWritten, error);
  }
  SyncFolder(path);
  return Result::Written;
}

long long CFileReplacer::WriteSome(const std::string&, FileHandle file, const char* data,
                                  std::size_t size, int& error) {
  const ssize_t written = ::write(static_cast<int>(file), data, size);
  if (written < 0) error = errno;
  return written;
}

int CFileReplacer::SyncFile(const std::string&, FileHandle file) {
  return ::fsync(static_cast<int>(file)) == 0 ? 0 : errno;
}

std::string DescribeFileError(int code) { return std::strerror(code); }
