#include "SealFiles.h"

#include "FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// What a file that is not a plain file is, in the tool's messages.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "una carpeta";
  if (S_ISFIFO(mode)) return "una tubería con nombre (FIFO)";
  if (S_ISSOCK(mode)) return "un socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "un dispositivo";
  return "un archivo especial";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
  const auto fail = [&](const std::string& message) {
    error = message;
    return false;
  };
  const auto cannotOpen = [&](int reason) {
    return fail(reason == ENOENT ? "No existe el archivo " + Quoted(path) + "."
                                 : "No pudo abrirse el archivo " + Quoted(path) + ": " +
                                       std::strerror(reason) + ".");
  };
  // Only a plain file has an end to read to: opening a FIFO with no writer
  // waits for ever, and a device may never end (/dev/zero).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return cannotOpen(errno);
  const auto notPlain = [&] {
    return fail(Quoted(path) + " es " + KindOf(info.st_mode) + ", no un archivo.");
  };
  if (!S_ISREG(info.st_mode)) return notPlain();
  // Should the name have become a FIFO since, the open still returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannotOpen(errno);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return notPlain();
  }

  // A file that grows while it is read is still read to the limit only.
  std::string read;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int reason = errno;
      ::close(fd);
      return fail("No pudo leerse el archivo " + Quoted(path) + ": " + std::strerror(reason) +
                  ".");
    }
    if (got == 0) break;
    if (read.size() + static_cast<std::size_t>(got) > kMaxFileSize) {
      ::close(fd);
      return fail("El archivo " + Quoted(path) + " es demasiado grande: pasa de " +
                  std::to_string(kMaxFileSize >> 20) + " MiB.");
    }
    read.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  content.swap(read);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error) {
  int reason = 0;
  switch (CFileReplacer().Replace(path, {content}, &reason)) {
    case CFileReplacer::Result::Written:
      return true;
    case CFileReplacer::Result::NotCreated:
      error = "No pudo crearse el archivo " + Quoted(path) + ": " + std::strerror(reason) + ".";
      return false;
    case CFileReplacer::Result::NotWritten:
      break;
  }
  error = "No pudo escribirse el archivo " + Quoted(path) + ": " + std::strerror(reason) + ".";
  return false;
}
