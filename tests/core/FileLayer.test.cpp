// The system's file layer: whole-or-nothing replacement in binary, reads that
// refuse what is no plain file, and UTF-8 names.
#include "CoreTestSupport.h"
#include "Reopen.h"
#include "SystemFiles.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#endif

namespace {

TEST(FileLayer, ReplacesInBinaryAndKeepsTheEarlierFileOnFailure) {
  CTempFolder tmp;
  CSystemFiles files;
  // A folder and a file with accents, as a taxpayer's names may have.
  const std::string folder = tmp / "Año Ñandú";
  ASSERT_TRUE(files.MakeFolder(folder));
  EXPECT_TRUE(files.Exists(folder));
  EXPECT_FALSE(files.MakeFolder(folder));
  const std::string path = folder + "/ZEQ-ñ";

  // Line ends go to disk as they are: CR LF, never CR CR LF.
  const std::string text = "line one\r\nline two\r\n\x1A\xFF";
  int reason = 0;
  ASSERT_EQ(files.Replace(path, {text.substr(0, 5), text.substr(5)}, &reason),
            ReplaceResult::Written);
  EXPECT_EQ(RawBytes(path), text);
  const CFileRead read = files.Read(path, 1000);
  EXPECT_EQ(read.status, CFileRead::Status::Read);
  EXPECT_EQ(read.content, text);
  EXPECT_EQ(files.Read(path, text.size() - 1).status, CFileRead::Status::TooLarge);

  // Replaced again over the earlier file.
  ASSERT_EQ(files.Replace(path, {"new"}, &reason), ReplaceResult::Written);
  EXPECT_EQ(RawBytes(path), "new");

  // Into a folder that does not exist: not created, with the system's reason.
  reason = 0;
  EXPECT_EQ(files.Replace(tmp / "no/x", {"a"}, &reason), ReplaceResult::NotCreated);
  EXPECT_NE(reason, 0);
  EXPECT_FALSE(DescribeFileError(reason).empty());
  // Over a folder: refused, the folder stays.
  EXPECT_EQ(files.Replace(folder, {"a"}, &reason), ReplaceResult::NotCreated);
  EXPECT_TRUE(fs::is_directory(fs::u8path(folder)));

  // Nothing but the file is left: no temporary file.
  EXPECT_EQ(Tree(tmp.Utf8()), "Año Ñandú\nAño Ñandú/ZEQ-ñ\n");

  files.RemoveFile(path);
  files.RemoveFolder(folder);
  EXPECT_EQ(Tree(tmp.Utf8()), "");
}

TEST(FileLayer, ReadsRefuseWhatIsNoPlainFileAtOnce) {
  CTempFolder tmp;
  CSystemFiles files;
  EXPECT_EQ(files.Read(tmp / "missing", 10).status, CFileRead::Status::Missing);
  const CFileRead folder = files.Read(tmp.Utf8(), 10);
  EXPECT_EQ(folder.status, CFileRead::Status::NotPlain);
  EXPECT_EQ(folder.kind, CFileRead::Kind::Folder);
#ifdef _WIN32
  const char* const device = "NUL";
#else
  const char* const device = "/dev/null";
#endif
  const CFileRead null = files.Read(device, 10);
  EXPECT_EQ(null.status, CFileRead::Status::NotPlain);
  EXPECT_EQ(null.kind, CFileRead::Kind::Device);

  // The reopening names the cause.
  CReopened reopened;
  std::string error;
  EXPECT_FALSE(ReopenDeclaration(files, device, reopened, error));
  EXPECT_NE(error.find("no es un archivo normal"), std::string::npos) << error;
}

#ifdef _WIN32
// Another program that has the file open, shared with no one, holds the
// replacement up only for a moment; the earlier file stays until then.
TEST(FileLayer, ATargetHeldOpenIsReplacedOnceItIsLetGo) {
  CTempFolder tmp;
  CSystemFiles files;
  const std::string path = tmp / "ZEQ-held";
  PutRawBytes(path, "earlier");
  const HANDLE held = ::CreateFileW(fs::u8path(path).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread letGo([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(held);
  });
  int reason = 0;
  const ReplaceResult result = files.Replace(path, {"new"}, &reason);
  letGo.join();
  EXPECT_EQ(result, ReplaceResult::Written) << DescribeFileError(reason);
  EXPECT_EQ(RawBytes(path), "new");
  EXPECT_EQ(Tree(tmp.Utf8()), "ZEQ-held\n");
}

// A named pipe opens at once and is refused by its type, never read.
TEST(FileLayer, ANamedPipeIsRefusedAtOnce) {
  const wchar_t* const name = L"\\\\.\\pipe\\zeq-core-test";
  const HANDLE server = ::CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512,
                                           0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  CSystemFiles files;
  const CFileRead read = files.Read("\\\\.\\pipe\\zeq-core-test", 10);
  EXPECT_EQ(read.status, CFileRead::Status::NotPlain);
  EXPECT_EQ(read.kind, CFileRead::Kind::Pipe);
  ::CloseHandle(server);
}
#endif

}  // namespace
