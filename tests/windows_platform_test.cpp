// The platform's Windows side, run under Wine in CI (packaging/windows/test):
// the safe create and its renames in a folder with non-ASCII letters, what
// a path is, files by position, module files checked as DLLs, UTF-8 and
// UTF-16, messages' paths, and the clock's sleep.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "frontend/base/quote.h"
#include "frontend/platform/files.h"
#include "frontend/platform/host_clock.h"
#include "frontend/platform/module_file.h"
#include "frontend/platform/shared_library.h"
#include "frontend/platform/windows/wide.h"

namespace host {
namespace {

// A new folder under the user's temporary folder, named with letters from
// outside Latin-1 and a space; removed with everything in it at the end.
class Folder {
 public:
  Folder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    path_ = windows::Utf8(std::wstring(temp, n)) +
            "vorlund test \xC3\xA4\xE5\x86\x99\xE7\x9C\x9F " +
            std::to_string(GetCurrentProcessId());
    EXPECT_TRUE(MakeFolder(path_).ok()) << path_;
  }
  ~Folder() {
    WIN32_FIND_DATAW found;
    const std::wstring wide = windows::WidePath(path_);
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((wide + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(wide.c_str());
  }
  const std::string& path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((windows::WidePath(path_) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = windows::Utf8(found.cFileName);
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

 private:
  std::string path_;
};

std::string Contents(const std::string& path) {
  const HANDLE file = CreateFileW(windows::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::string bytes;
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

// A file made by the safe create, holding `text`, closed.
std::string Made(const std::string& dir, const std::string& text) {
  const Result<TemporaryFile> made = CreateTemporaryFile(dir);
  EXPECT_TRUE(made.ok());
  if (!made.ok()) return "";
  EXPECT_TRUE(WriteFileAll(made.value().fd, text.data(), text.size()).ok());
  EXPECT_TRUE(CloseFile(made.value().fd).ok());
  return made.value().path;
}

TEST(WindowsFiles, TheSafeCreateAndItsRenamesWorkUnderNonAsciiNames) {
  Folder folder;
  const std::string first = Made(folder.path(), "first");
  const std::string second = Made(folder.path(), "second");
  EXPECT_NE(first, second);
  const std::string name = first.substr(first.find_last_of('/') + 1);
  EXPECT_EQ(name.size(), 18u) << name;  // .vl-XXXXXXXXXX.tmp
  EXPECT_TRUE(name.starts_with(".vl-") && name.ends_with(".tmp")) << name;

  // Claiming a name never replaces what has it; replacing does, whole.
  const std::string shot = folder.path() + "/vorlund-0001 \xC3\xA9t\xC3\xA9.png";
  EXPECT_TRUE(RenameNoReplace(first, shot).ok());
  EXPECT_EQ(RenameNoReplace(second, shot).cause(), EEXIST);
  EXPECT_EQ(Contents(shot), "first");
  EXPECT_TRUE(RenameReplacing(second, shot).ok());
  EXPECT_EQ(Contents(shot), "second");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"vorlund-0001 \xC3\xA9t\xC3\xA9.png"});
}

TEST(WindowsFiles, WhatAPathIs) {
  Folder folder;
  const std::string file = folder.path() + "/plain";
  ASSERT_TRUE(RenameNoReplace(Made(folder.path(), "x"), file).ok());
  struct Case {
    std::string path;
    PathKind kind;
    int error;
  };
  const Case cases[] = {
      {folder.path(), PathKind::kFolder, 0},
      {file, PathKind::kFile, 0},
      {folder.path() + "/missing", PathKind::kMissing, ENOENT},
      {folder.path() + "/missing/below", PathKind::kMissing, ENOENT},
      {file + "/below", PathKind::kMissing, ENOTDIR},  // a file for a folder
      {file + "/below/deeper", PathKind::kMissing, ENOTDIR},
      // Devices that every folder has, with or without an extension.
      {folder.path() + "/NUL", PathKind::kOther, 0},
      {folder.path() + "/con.gif", PathKind::kOther, 0},
      {"COM1", PathKind::kOther, 0},
  };
  for (const Case& c : cases) {
    // Missing is an answer; what cannot be told is a failure with its cause.
    const Result<PathKind> kind = KindOf(c.path);
    EXPECT_EQ(kind.value_or(PathKind::kMissing), c.kind) << c.path;
    EXPECT_EQ(kind.ok() ? (kind.value() == PathKind::kMissing ? ENOENT : 0) : kind.cause(), c.error)
        << c.path;
  }
  EXPECT_EQ(MakeFolder(folder.path()).cause(), EEXIST);
  EXPECT_EQ(MakeFolder(file + "/below").cause(), ENOTDIR);
  const Result<TemporaryFile> below = CreateTemporaryFile(file);
  ASSERT_FALSE(below.ok());
  EXPECT_EQ(below.cause(), ENOTDIR);
  // Nothing is ever created over a device's name.
  EXPECT_FALSE(RenameReplacing(Made(folder.path(), "y"), folder.path() + "/aux.png").ok());
  EXPECT_FALSE(RenameNoReplace(Made(folder.path(), "z"), folder.path() + "/LPT1").ok());
}

TEST(WindowsFiles, WritesAndReadsByPosition) {
  Folder folder;
  const Result<TemporaryFile> made = CreateTemporaryFile(folder.path());
  ASSERT_TRUE(made.ok());
  const int fd = made.value().fd;
  ASSERT_TRUE(WriteFileAt(fd, 0, "abcdef", 6).ok());
  ASSERT_TRUE(WriteFileAt(fd, 2, "XY", 2).ok());  // moov moved to the front, say
  const Result<std::uint64_t> size = FileSize(fd);
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), 6u);
  char bytes[8] = {};
  Result<std::size_t> got = ReadFileAt(fd, 1, bytes, sizeof bytes);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(bytes, got.value()), "bXYef");
  got = ReadFileAt(fd, 6, bytes, sizeof bytes);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value(), 0u) << "the end";
  EXPECT_TRUE(CloseFile(fd).ok());
}

TEST(WindowsModules, OnlyWholeDllsOfThisMachinePass) {
  Folder folder;
  const std::string video = std::string(VORLUND_TEST_MODULE_DIR) + "/vorlund-video.dll";
  ASSERT_TRUE(CheckModuleFile(video).ok());
  std::string dll = Contents(video);
  ASSERT_GT(dll.size(), 4096u);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = folder.path() + "/" + name;
    EXPECT_TRUE(RenameReplacing(Made(folder.path(), bytes), path).ok());
    return path;
  };
  const auto problem = [](const std::string& path) { return CheckModuleFile(path).message(); };
  EXPECT_EQ(problem(write("text.dll", "not a library")), "not a DLL (no MZ header)");
  EXPECT_EQ(problem(write("short.dll", dll.substr(0, dll.size() / 2))),
            "damaged or truncated: a section lies outside the file");
  std::string program = Contents(std::string(VORLUND_TEST_MODULE_DIR) + "/vorlund.exe");
  EXPECT_EQ(problem(write("program.dll", program)), "not a DLL");
  EXPECT_EQ(problem(folder.path() + "/none.dll"), "No such file or directory");

  const Result<void*> loaded = LoadSharedLibrary(video);
  EXPECT_TRUE(loaded.ok()) << loaded.message();
  const Result<void*> text = LoadSharedLibrary(folder.path() + "/text.dll");
  ASSERT_FALSE(text.ok());
  EXPECT_NE(text.message().find("text.dll: "), std::string::npos) << text.message();
}

TEST(WindowsText, Utf8AndUtf16RoundTrip) {
  // ASCII, Latin-1, CJK and a letter beyond the BMP (a surrogate pair).
  const std::string text = "a \xC3\xA4 \xE5\x86\x99 \xF0\x9F\x8C\x84";
  const std::wstring wide = windows::Wide(text);
  EXPECT_EQ(wide, std::wstring(L"a \u00E4 \u5199 \U0001F304"));
  EXPECT_EQ(windows::Utf8(wide), text);
  EXPECT_EQ(windows::WidePath("C:/a/b"), L"C:\\a\\b");
  EXPECT_EQ(windows::Utf8(windows::Wide("\xFF")), "\xEF\xBF\xBD");  // ill-formed: U+FFFD
  // In messages a Windows path shows as typed; control characters do not.
  EXPECT_EQ(Printable("C:\\Users\\\xC3\xA4\n"), "C:\\Users\\\xC3\xA4\\n");
}

TEST(WindowsClock, SleepUntilNeverWakesEarly) {
  for (const std::uint64_t wait : {0ull, 100'000ull, 2'000'000ull, 14'268'000ull}) {
    const std::uint64_t until = MonotonicNs() + wait;
    SleepUntil(until);
    EXPECT_GE(MonotonicNs(), until) << wait;
  }
}

}  // namespace
}  // namespace host
