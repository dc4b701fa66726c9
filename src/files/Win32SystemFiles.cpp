#include "SystemFiles.h"

#include "Utf16.h"

#include <windows.h>

bool CSystemFiles::Exists(const std::string& path) {
  const std::wstring wide = WideOf(path);
  return !wide.empty() && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

CFolderLimits CSystemFiles::LimitsOf(const std::string&) {
  // NTFS and FAT's long names take 255 characters; a path without the "\\?\"
  // prefix takes MAX_PATH with its terminating zero. Counted here in UTF-8
  // bytes, which are never fewer than the UTF-16 units Windows counts.
  CFolderLimits limits;
  limits.nameMax = kNameMax;
  limits.pathMax = MAX_PATH;
  return limits;
}

bool CSystemFiles::MakeFolder(const std::string& path) {
  const std::wstring wide = WideOf(path);
  return !wide.empty() && ::CreateDirectoryW(wide.c_str(), nullptr);
}

void CSystemFiles::RemoveFolder(const std::string& path) {
  const std::wstring wide = WideOf(path);
  if (!wide.empty()) ::RemoveDirectoryW(wide.c_str());
}

void CSystemFiles::RemoveFile(const std::string& path) {
  const std::wstring wide = WideOf(path);
  if (!wide.empty()) ::DeleteFileW(wide.c_str());
}
