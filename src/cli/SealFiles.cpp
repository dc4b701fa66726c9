#include "SealFiles.h"

#include "FileReplacer.h"
#include "Messages.h"
#include "PlainFile.h"

#include <cerrno>
#include <string>

namespace {

// What a file that is not a plain file is, in the tool's messages.
Msg KindOf(CFileRead::Kind kind) {
  switch (kind) {
    case CFileRead::Kind::Folder:
      return Msg::ToolKindFolder;
    case CFileRead::Kind::Pipe:
      return Msg::ToolKindPipe;
    case CFileRead::Kind::Socket:
      return Msg::ToolKindSocket;
    case CFileRead::Kind::Device:
      return Msg::ToolKindDevice;
    case CFileRead::Kind::Plain:
    case CFileRead::Kind::Other:
      break;
  }
  return Msg::ToolKindSpecial;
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
      error = Format(Msg::ToolMissing, path);
      return false;
    case CPlainFileRead::Status::NotPlain:
      error = Format(Msg::ToolNotAFile, path, MessageText(KindOf(read.kind)));
      return false;
    case CPlainFileRead::Status::TooLarge:
      error = Format(Msg::ToolFileTooLarge, path, std::to_string(kMaxFileSize >> 20));
      return false;
    case CPlainFileRead::Status::Unreadable:
      break;
  }
  error = Format(Msg::ToolUnreadable, path, DescribeFileError(read.reason));
  return false;
}

bool WriteWholeFile(const std::string& path, const std::string& content, std::string& error) {
  int reason = 0;
  switch (CFileReplacer().Replace(path, {content}, &reason)) {
    case CFileReplacer::Result::Written:
      return true;
    case CFileReplacer::Result::NotCreated:
      error = Format(Msg::ToolNotCreated, path, DescribeFileError(reason));
      return false;
    case CFileReplacer::Result::NotWritten:
      break;
  }
  error = Format(Msg::ToolNotWritten, path, DescribeFileError(reason));
  return false;
}
