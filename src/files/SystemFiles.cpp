/*
 * Sends whole-file replacement to the injected writer when one was given, else to the own
 * CFileReplacer; reads go to ReadPlainFile.
 */
#include "SystemFiles.h"

#include "PlainFile.h"

ReplaceResult CSystemFiles::Replace(const std::string& path,
                                    const std::vector<std::string_view>& pieces, int* reason) {
  return (m_writer != nullptr ? m_writer : &m_own)->Replace(path, pieces, reason);
}

CFileRead CSystemFiles::Read(const std::string& path, std::size_t limit) {
  return ReadPlainFile(path, limit);
}
