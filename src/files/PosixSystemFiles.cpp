#include "SystemFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

// A limit of the file system that holds `folder`, or `fallback` when it
// cannot be learnt; -1 when the file system sets none.
long FolderLimit(const std::string& folder, int which, long fallback) {
  errno = 0;
  const long limit = ::pathconf(folder.c_str(), which);
  if (limit < 0 && errno != 0) return fallback;
  return limit;
}

}  // namespace

bool CSystemFiles::Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

CFolderLimits CSystemFiles::LimitsOf(const std::string& folder) {
  CFolderLimits limits;
  limits.nameMax = FolderLimit(folder, _PC_NAME_MAX, kNameMax);
  limits.pathMax = FolderLimit(folder, _PC_PATH_MAX, PATH_MAX);
  return limits;
}

bool CSystemFiles::MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

void CSystemFiles::RemoveFolder(const std::string& path) { ::rmdir(path.c_str()); }

void CSystemFiles::RemoveFile(const std::string& path) { ::unlink(path.c_str()); }
