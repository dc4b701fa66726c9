#include "PlainFile.h"

#include "Utf16.h"

#include <windows.h>

#include <vector>

CFileRead ReadPlainFile(const std::string& path, std::size_t limit) {
  using Status = CFileRead::Status;
  CFileRead result;
  const auto fail = [&result](Status status, DWORD reason) {
    result.status = status;
    result.reason = static_cast<int>(reason);
    result.content.clear();
    return result;
  };
  const std::wstring wide = WideOf(path);
  if (wide.empty()) return fail(Status::Missing, ERROR_INVALID_NAME);
  // Whatever the name stands for now is checked on the open handle, so
  // nothing can be swapped in between the check and the read. A pipe, a
  // console or NUL opens at once and is refused by its type.
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD reason = ::GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND ||
        reason == ERROR_INVALID_NAME) {
      return fail(Status::Missing, reason);
    }
    // A folder cannot be opened as a file. What the name is now only words
    // the message; nothing is read after this look.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      result.kind = CFileRead::Kind::Folder;
      return fail(Status::NotPlain, reason);
    }
    return fail(Status::Unreadable, reason);
  }
  switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      result.kind = CFileRead::Kind::Pipe;
      break;
    case FILE_TYPE_CHAR:
      result.kind = CFileRead::Kind::Device;
      break;
    default:
      result.kind = CFileRead::Kind::Other;
      break;
  }
  if (result.kind != CFileRead::Kind::Plain) {
    ::CloseHandle(file);
    return fail(Status::NotPlain, 0);
  }

  // A file that grows while it is read is still read to the limit only.
  std::vector<char> chunk(1 << 16);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      const DWORD reason = ::GetLastError();
      ::CloseHandle(file);
      return fail(Status::Unreadable, reason);
    }
    if (got == 0 || limit == 0) break;  // with no limit, one read proves it readable
    if (result.content.size() + got > limit) {
      ::CloseHandle(file);
      return fail(Status::TooLarge, 0);
    }
    result.content.append(chunk.data(), got);
  }
  ::CloseHandle(file);
  result.status = Status::Read;
  return result;
}
