// A temporary folder and raw file access for the core's tests, in standard
// C++ only, so that they run alike on every system the core is built for.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class CTempFolder {
public:
  CTempFolder() {
    std::mt19937_64 random(static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    m_path = fs::temp_directory_path() / ("zeq-core-" + std::to_string(random()));
    fs::create_directories(m_path);
  }
  ~CTempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  // The folder in UTF-8 with forward slashes, which every system takes.
  std::string Utf8() const { return m_path.generic_u8string(); }
  std::string operator/(const std::string& name) const { return Utf8() + "/" + name; }

private:
  fs::path m_path;
};

// The bytes on disk, read in binary whatever the system.
inline std::string RawBytes(const std::string& utf8Path) {
  std::ifstream in(fs::u8path(utf8Path), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutRawBytes(const std::string& utf8Path, const std::string& bytes) {
  std::ofstream out(fs::u8path(utf8Path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every name under `folder`, relative to it and sorted, to see what was made.
inline std::string Tree(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(fs::u8path(folder))) {
    names.push_back(fs::relative(entry.path(), fs::u8path(folder)).generic_u8string());
  }
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += name + "\n";
  return joined;
}
