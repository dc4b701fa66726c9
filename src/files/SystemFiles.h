// The file layer of the system the program runs on (POSIX or Win32).
#pragma once

#include "FileLayer.h"
#include "FileReplacer.h"

class CSystemFiles : public IFileLayer {
public:
  // `writer`: not owned; null: the system's own replacement.
  explicit CSystemFiles(CFileReplacer* writer = nullptr) : m_writer(writer) {}

  bool Exists(const std::string& path) override;
  CFolderLimits LimitsOf(const std::string& folder) override;
  bool MakeFolder(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  void RemoveFile(const std::string& path) override;
  ReplaceResult Replace(const std::string& path, const std::vector<std::string_view>& pieces,
                        int* reason) override;
  CFileRead Read(const std::string& path, std::size_t limit) override;

private:
  CFileReplacer m_own;
  CFileReplacer* m_writer;
};
