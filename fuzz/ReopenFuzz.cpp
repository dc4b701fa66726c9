// Arbitrary bytes go to the declaration reader as a file, the way "Abrir
// declaración" meets them: half the time sealed first, so that they reach the
// XML reading of the document, else as they are. It must never crash, read
// outside them, or take long, and must either give fields or an "Error:" text.
#include "Reopen.h"
#include "Sealing.h"
#include "SystemFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/zeq-fuzz-reopen-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(pattern);
  }();
  return path;
}

void WriteFile(std::string_view bytes) {
  const int fd = ::open(FilePath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) std::abort();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string sealed;
  if ((data[0] & 1) != 0 && SealDeclaration(bytes, sealed) == 0) {
    WriteFile(sealed);
  } else {
    WriteFile(bytes);
  }
  CSystemFiles files;
  CReopened declaration;
  std::string error;
  if (ReopenDeclaration(files, FilePath(), declaration, error)) {
    if (!error.empty() || declaration.fields.empty()) std::abort();
  } else if (error.compare(0, 7, "Error:\n") != 0) {
    std::abort();
  }
  return 0;
}
