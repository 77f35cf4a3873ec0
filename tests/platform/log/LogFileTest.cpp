// The log file rotates: at its size limit it becomes "<name>.1" (the one before goes) and a
// new file begins, at start and while writing, so a long-lived installation keeps two files.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "platform/log/Log.h"

namespace {

namespace fs = std::filesystem;
using Platform::Log;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesOf(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class LogFileTest : public ::testing::Test {
 protected:
  LogFileTest() { Log::SetConsoleEcho(false); }
  ~LogFileTest() override {
    Log::Reset();
    Log::SetConsoleEcho(true);
  }
  KelTest::ScratchFolder dir;
  const fs::path file = dir / "kel.log";
};

// Each line is "[I] line NN" plus the newline: 12 bytes.
std::string Line(int n) {
  return std::string("line ") + (n < 10 ? "0" : "") + std::to_string(n);
}

TEST_F(LogFileTest, AFileThatReachesTheLimitMovesAsideAndKeepsOnlyThePreviousOne) {
  constexpr int kLimit = 100;
  Log::SetFileLimit(kLimit);
  ASSERT_TRUE(Log::OpenFile(file.string()));
  constexpr int kLines = 40;  // 480 bytes: several rotations
  for (int n = 0; n < kLines; ++n)
    Log::Info(Line(n));
  Log::OpenFile("");  // flushes

  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"kel.log", "kel.log.1"}));
  EXPECT_LT(fs::file_size(file), kLimit);
  EXPECT_GE(fs::file_size(dir / "kel.log.1"), kLimit);
  EXPECT_LT(fs::file_size(dir / "kel.log.1"), kLimit + 12);
  // The older file then the current one hold the latest lines, in order, none lost between.
  std::vector<std::string> kept = LinesOf(dir / "kel.log.1");
  for (const std::string& line : LinesOf(file))
    kept.push_back(line);
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), static_cast<size_t>(kLines)) << "nothing was rotated away";
  const int first = kLines - static_cast<int>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i], "[I] " + Line(first + static_cast<int>(i)));
}

TEST_F(LogFileTest, OpeningAFileAtTheLimitMovesItAsideAndASmallerOneIsAppendedTo) {
  struct Case {
    const char* name;
    size_t existing;  // bytes already in kel.log
    bool movedAside;
  };
  const Case cases[] = {
      {"under the limit", 60, false},  // and still under it after the line
      {"at the limit", 100, true},
      {"far past it", 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string earlier(c.existing, 'e');
    std::ofstream(file, std::ios::binary | std::ios::trunc) << earlier;
    std::ofstream(dir / "kel.log.1", std::ios::binary | std::ios::trunc) << "ancient";
    Log::SetFileLimit(100);
    ASSERT_TRUE(Log::OpenFile(file.string()));
    Log::Warning("started");
    Log::OpenFile("");
    if (c.movedAside) {
      EXPECT_EQ(Contents(dir / "kel.log.1"), earlier);
      EXPECT_EQ(Contents(file), "[W] started\n");
    } else {
      EXPECT_EQ(Contents(dir / "kel.log.1"), "ancient");
      EXPECT_EQ(Contents(file), earlier + "[W] started\n");
    }
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"kel.log", "kel.log.1"}));
  }
}

TEST_F(LogFileTest, NoLimitAppendsForeverAndResetRestoresTheDefault) {
  Log::SetFileLimit(0);
  ASSERT_TRUE(Log::OpenFile(file.string()));
  for (int n = 0; n < 20; ++n)
    Log::Info(Line(n));
  Log::OpenFile("");
  EXPECT_EQ(LinesOf(file).size(), 20u);
  EXPECT_FALSE(fs::exists(dir / "kel.log.1"));

  // After a reset the 1 MB default holds again: 240 bytes do not rotate, a file past it does.
  Log::Reset();
  ASSERT_TRUE(Log::OpenFile(file.string()));
  Log::OpenFile("");
  EXPECT_FALSE(fs::exists(dir / "kel.log.1"));
  std::ofstream(file, std::ios::binary | std::ios::app) << std::string(Log::kDefaultFileLimit, 'x');
  ASSERT_TRUE(Log::OpenFile(file.string()));
  Log::OpenFile("");
  EXPECT_TRUE(fs::exists(dir / "kel.log.1"));
  EXPECT_EQ(fs::file_size(file), 0u);
}

}  // namespace
