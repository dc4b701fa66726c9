#include "SealFiles.h"

#include "FileReplacer.h"
#include "PlainFile.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// What a file that is not a plain file is, in the tool's messages.
const char* KindOf(CFileRead::Kind kind) {
  switch (kind) {
    case CFileRead::Kind::Folder:
      return "una carpeta";
    case CFileRead::Kind::Pipe:
      return "una tubería con nombre (FIFO)";
    case CFileRead::Kind::Socket:
      return "un socket";
    case CFileRead::Kind::Device:
      return "un dispositivo";
    case CFileRead::Kind::Plain:
    case CFileRead::Kind::Other:
      break;
  }
  return "un archivo especial";
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
  // Only a plain file has an end to read to: a FIFO with no writer would
  // wait for ever, and a device may never end (/dev/zero).
  CPlainFileRead read = ReadPlainFile(path, kMaxFileSize);
  switch (read.status) {
    case CPlainFileRead::Status::Read:
      content.swap(read.content);
      return true;
    case CPlainFileRead::Status::Missing:
      error = "No existe el archivo " + Quoted(path) + ".";
      return false;
    case CPlainFileRead::Status::NotPlain:
      error = Quoted(path) + " es " + KindOf(read.kind) + ", no un archivo.";
      return false;
    case CPlainFileRead::Status::TooLarge:
      error = "El archivo " + Quoted(path) + " es demasiado grande: pasa de " +
              std::to_string(kMaxFileSize >> 20) + " MiB.";
      return false;
    case CPlainFileRead::Status::Unreadable:
      break;
  }
  error = "No pudo leerse el archivo " + Quoted(path) + ": " + DescribeFileError(read.reason) + ".";
  return false;
}

bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error) {
  int reason = 0;
  switch (CFileReplacer().Replace(path, {content}, &reason)) {
    case CFileReplacer::Result::Written:
      return true;
    case CFileReplacer::Result::NotCreated:
      error = "No pudo crearse el archivo " + Quoted(path) + ": " + DescribeFileError(reason) + ".";
      return false;
    case CFileReplacer::Result::NotWritten:
      break;
  }
  error = "No pudo escribirse el archivo " + Quoted(path) + ": " + DescribeFileError(reason) + ".";
  return false;
}
