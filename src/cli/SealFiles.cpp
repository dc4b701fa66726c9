#include "SealFiles.h"

#include "FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = errno == ENOENT ? "No existe el archivo " + Quoted(path) + "."
                            : "No pudo abrirse el archivo " + Quoted(path) + ": " +
                                  std::strerror(errno) + ".";
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = Quoted(path) + " es una carpeta, no un archivo.";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "No pudo abrirse el archivo " + Quoted(path) + ".";
    return false;
  }
  // A device or pipe may never end (/dev/zero): read at most the limit, so
  // such a file gets a message instead of taking all the memory there is.
  std::string read;
  std::vector<char> chunk(1 << 16);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (read.size() + got > kMaxFileSize) {
      error = "El archivo " + Quoted(path) + " es demasiado grande: pasa de " +
              std::to_string(kMaxFileSize >> 20) + " MiB.";
      return false;
    }
    read.append(chunk.data(), got);
  }
  if (in.bad()) {
    error = "No pudo leerse el archivo " + Quoted(path) + ".";
    return false;
  }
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
