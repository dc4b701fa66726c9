#include "PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

CFileRead::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return CFileRead::Kind::Plain;
  if (S_ISDIR(mode)) return CFileRead::Kind::Folder;
  if (S_ISFIFO(mode)) return CFileRead::Kind::Pipe;
  if (S_ISSOCK(mode)) return CFileRead::Kind::Socket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return CFileRead::Kind::Device;
  return CFileRead::Kind::Other;
}

}  // namespace

CFileRead ReadPlainFile(const std::string& path, std::size_t limit) {
  using Status = CFileRead::Status;
  CFileRead result;
  const auto fail = [&result](Status status, int reason) {
    result.status = status;
    result.reason = reason;
    result.content.clear();
    return result;
  };
  // O_NONBLOCK: a FIFO without a writer opens at once instead of waiting for
  // one. Whatever the name stands for now is checked on the descriptor, so
  // nothing can be swapped in between the check and the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    if (reason == ENOENT || reason == ENOTDIR) return fail(Status::Missing, reason);
    // A socket cannot be opened at all (ENXIO). What the name is now only
    // words the message; nothing is read after this look.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      result.kind = KindOf(info.st_mode);
      return fail(Status::NotPlain, reason);
    }
    return fail(Status::Unreadable, reason);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int reason = errno;
    ::close(fd);
    return fail(Status::Unreadable, reason);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    result.kind = KindOf(info.st_mode);
    return fail(Status::NotPlain, 0);
  }

  // A file that grows while it is read is still read to the limit only.
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int reason = errno;
      ::close(fd);
      return fail(Status::Unreadable, reason);
    }
    if (got == 0 || limit == 0) break;  // with no limit, one read proves it readable
    if (result.content.size() + static_cast<std::size_t>(got) > limit) {
      ::close(fd);
      return fail(Status::TooLarge, 0);
    }
    result.content.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  result.status = Status::Read;
  return result;
}
