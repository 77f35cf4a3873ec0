#include "platform/files/Files.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Platform::Files::EnsureDirectory;
using Platform::Files::ReadFile;
using Platform::Files::WriteFileAtomically;

void WritePlain(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string Binary() {
  std::string bytes("head\0mid\xff\xfe\r\n", 13);
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  return bytes;
}

TEST(Files, WritesAndReadsBackAnyBytes) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "save.bin";
  // Larger than the read buffer, so a read loop that stops early shows.
  std::string large(300 * 1024, '\0');
  for (size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<char>((i * 131) % 251);

  for (const std::string& bytes : {Binary(), std::string(), large, std::string("short")}) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, bytes, &error)) << error;
    const auto read = ReadFile(file);
    ASSERT_TRUE(read.has_value());
    // Each write replaces the whole file: a shorter write after a longer one leaves no tail.
    EXPECT_EQ(*read, bytes);
  }
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"save.bin"}) << "temporary file left";
}

TEST(Files, ReadFileReportsWhatIsMissing) {
  KelTest::ScratchFolder dir;
  std::string error;
  EXPECT_FALSE(ReadFile(dir / "absent.json", &error).has_value());
  EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(ReadFile(dir.path(), &error).has_value());
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// A file the game could not read (mode 000) must not hand that mode on to its replacement, or
// every later start fails to read it again. Run as an ordinary user, as the player runs it.
TEST(Files, AReplacedFileGetsTheModeOfANewFile) {
  KelTest::ScratchFolder dir;
  KelTest::RunAsOrdinaryUser(
      [&] {
        for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
          const mode_t fresh = 0666 & ~mask;
          for (const mode_t old : {mode_t{0}, mode_t{0400}, mode_t{0600}, mode_t{0777}}) {
            SCOPED_TRACE(testing::Message()
                         << std::oct << "old mode " << old << ", umask " << mask);
            const fs::path file = dir / "prefs.json";
            WritePlain(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), old), 0);
            const mode_t previous = ::umask(mask);
            std::string error;
            const bool written = WriteFileAtomically(file, "new", &error);
            ::umask(previous);
            ASSERT_TRUE(written) << error;
            struct stat info {};
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, fresh);
            EXPECT_EQ(ReadFile(file), "new");
            fs::remove(file);
          }
          const mode_t previous = ::umask(mask);
          const bool written = WriteFileAtomically(dir / "fresh.json", "x");
          ::umask(previous);
          ASSERT_TRUE(written);
          struct stat info {};
          ASSERT_EQ(::stat((dir / "fresh.json").c_str(), &info), 0);
          EXPECT_EQ(info.st_mode & 07777, fresh) << "a file that was not there";
          fs::remove(dir / "fresh.json");
        }
      },
      {dir.path()});
}

// Each case breaks the write at a different step; none may leave a temporary file behind or
// touch what was there. These work as root too, where folder permissions stop nothing.
struct BrokenTarget {
  const char* name;
  const char* expectedReason;
  void (*prepare)(const fs::path& dir);
  const char* target;
};

void PrintTo(const BrokenTarget& c, std::ostream* os) {
  *os << c.name;
}

const BrokenTarget kBrokenTargets[] = {
    {"FolderIsAFile", "Not a directory",
     [](const fs::path& dir) { WritePlain(dir / "blocker", "I am a file"); }, "blocker/save.json"},
    {"FolderMissing", "No such file or directory", [](const fs::path&) {}, "missing/save.json"},
    {"TargetIsAFolder", "Is a directory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "save.json");
       WritePlain(dir / "save.json" / "inside", "keep me");
     },
     "save.json"},
};

class FilesBrokenTarget : public ::testing::TestWithParam<BrokenTarget> {};

TEST_P(FilesBrokenTarget, FailsCleanlyWithTheReason) {
  const BrokenTarget& c = GetParam();
  KelTest::ScratchFolder dir;
  c.prepare(dir.path());
  const auto before = Entries(dir.path());

  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir / c.target, "new bytes", &error));
  EXPECT_NE(error.find(c.target), std::string::npos) << error;
  EXPECT_NE(error.find(c.expectedReason), std::string::npos) << error;
  EXPECT_EQ(Entries(dir.path()), before);
  if (fs::is_directory(dir / "save.json")) {
    EXPECT_EQ(ReadFile(dir / "save.json" / "inside"), "keep me");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FilesBrokenTarget, ::testing::ValuesIn(kBrokenTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// The disk fills up while the new version is being written: the write fails half-way through
// and the previous version must still be there, whole.
TEST(Files, DiskFullHalfWayKeepsThePreviousFile) {
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "profile.json";
  const std::string previous = "{\"coins\":1200,\"level\":14}";
  WritePlain(file, previous);
  const std::string larger(64 * 1024, 'n');

  std::string error;
  bool written = false;
  {
    KelTest::FileSizeLimit limit(4096);
    written = WriteFileAtomically(file, larger, &error);
  }

  EXPECT_FALSE(written);
  EXPECT_NE(error.find("writing failed"), std::string::npos) << error;
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(file), previous);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"profile.json"});

  // With room again the same write goes through.
  EXPECT_TRUE(WriteFileAtomically(file, larger, &error)) << error;
  EXPECT_EQ(ReadFile(file), larger);
}

// Root writes into read-only folders, so the case runs as an ordinary user.
TEST(Files, ReadOnlyFolderKeepsThePreviousFile) {
  KelTest::ScratchFolder dir;
  KelTest::RunAsOrdinaryUser(
      [&] {
        const fs::path file = dir / "profile.json";
        WritePlain(file, "v1");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(file, "v2", &error));
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        EXPECT_EQ(ReadFile(file), "v1");
        EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"profile.json"});
      },
      {dir.path()});
}

TEST(Files, EnsureDirectory) {
  KelTest::ScratchFolder dir;
  const fs::path nested = dir / "a" / "b" / "c";
  EXPECT_TRUE(EnsureDirectory(nested));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(EnsureDirectory(nested)) << "an existing folder is fine";

  WritePlain(dir / "file", "x");
  for (const fs::path& blocked : {dir / "file", dir / "file" / "sub"}) {
    std::string error;
    EXPECT_FALSE(EnsureDirectory(blocked, &error));
    EXPECT_NE(error.find(blocked.string() + ": Not a directory"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadFile(dir / "file"), "x");
}

}  // namespace
