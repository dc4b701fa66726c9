#include "FileReplacer.h"

#include "Utf16.h"

#include <windows.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

HANDLE HandleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Creates a file of a new name beside `path` (never one that exists), shared
// with no one while it is written, and returns its handle, or
// INVALID_HANDLE_VALUE with the error in `error`.
HANDLE CreateTemporary(const std::string& path, std::wstring& name, DWORD& error) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::minstd_rand random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ::GetCurrentProcessId()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string utf8 = path + '.';
    for (std::size_t i = 1; i < CFileReplacer::kTemporarySuffixLength; ++i) {
      utf8 += kLetters[random() % (sizeof kLetters - 1)];
    }
    name = WideOf(utf8);
    if (name.empty()) {
      error = ERROR_INVALID_NAME;
      return INVALID_HANDLE_VALUE;
    }
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// Another program that has the target open (a viewer, a virus scanner) keeps
// it from being replaced for a moment: the move is tried again briefly.
bool HeldByAnother(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

}  // namespace

CFileReplacer::Result CFileReplacer::Replace(const std::string& path,
                                             const std::vector<std::string_view>& pieces,
                                             int* reason) {
  const auto fail = [reason](Result result, DWORD error) {
    if (reason != nullptr) *reason = static_cast<int>(error);
    return result;
  };
  const std::wstring target = WideOf(path);
  if (target.empty()) return fail(Result::NotCreated, ERROR_INVALID_NAME);

  // A folder of that name, or a file marked read-only, is not replaced.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return fail(Result::NotCreated, ERROR_ACCESS_DENIED);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return fail(Result::NotCreated, ERROR_ACCESS_DENIED);
    }
  }

  std::wstring temporary;
  DWORD error = 0;
  const HANDLE file = CreateTemporary(path, temporary, error);
  if (file == INVALID_HANDLE_VALUE) return fail(Result::NotCreated, error);

  // A short write is carried on; only every byte written, then flushed and
  // closed without an error, lets the file take the target's name.
  const FileHandle handle = reinterpret_cast<FileHandle>(file);
  int writeError = 0;
  for (std::string_view piece : pieces) {
    while (writeError == 0 && !piece.empty()) {
      const long long written = WriteSome(path, handle, piece.data(), piece.size(), writeError);
      if (written <= 0) {
        if (writeError == 0) writeError = ERROR_WRITE_FAULT;
      } else {
        piece.remove_prefix(static_cast<std::size_t>(written));
      }
    }
  }
  error = static_cast<DWORD>(writeError);
  if (error == 0) error = static_cast<DWORD>(SyncFile(path, handle));
  if (!::CloseHandle(file) && error == 0) error = ::GetLastError();
  if (error == 0) {
    for (int attempt = 0;; ++attempt) {
      if (::MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = 0;
        break;
      }
      error = ::GetLastError();
      if (!HeldByAnother(error) || attempt == 20) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (error != 0) {
    ::DeleteFileW(temporary.c_str());
    return fail(Result::NotWritten, error);
  }
  return Result::Written;
}

long long CFileReplacer::WriteSome(const std::string&, FileHandle file, const char* data,
                                  std::size_t size, int& error) {
  // One call writes at most what a DWORD counts.
  const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  DWORD written = 0;
  if (!::WriteFile(HandleOf(file), data, chunk, &written, nullptr)) {
    error = static_cast<int>(::GetLastError());
    return -1;
  }
  return written;
}

int CFileReplacer::SyncFile(const std::string&, FileHandle file) {
  return ::FlushFileBuffers(HandleOf(file)) ? 0 : static_cast<int>(::GetLastError());
}

std::string DescribeFileError(int code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' ||
                           wide.back() == L' ')) {
    wide.pop_back();
  }
  if (wide.empty()) return "error " + std::to_string(code);
  return Utf8Of(wide);
}
