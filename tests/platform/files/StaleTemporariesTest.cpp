// A game killed in the middle of a save leaves "<name>.tmp-<pid>-<n>" behind; the next start
// removes those whose writer is gone and keeps those another running game is still writing.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/files/Files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Platform::Files::RemoveStaleTemporaries;

// A process that lives until it is killed, and is reaped with the object.
class LiveProcess {
 public:
  /// Another run of this very program: a fork that waits.
  static LiveProcess OfThisProgram() {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (;;)
        ::pause();
    }
    return LiveProcess(pid);
  }
  /// An unrelated program that happens to have the pid a file names.
  static LiveProcess OfAnotherProgram() {
    pid_t pid = -1;
    char sleep[] = "sleep";
    char seconds[] = "600";
    char* argv[] = {sleep, seconds, nullptr};
    // posix_spawn returns once the program is running, so /proc already shows its name.
    if (::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) != 0)
      pid = -1;
    return LiveProcess(pid);
  }
  /// A pid that was a process and is no more.
  static pid_t Dead() {
    const pid_t pid = ::fork();
    if (pid == 0)
      ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
  }
  LiveProcess(LiveProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;
  ~LiveProcess() {
    if (pid_ <= 0)
      return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  explicit LiveProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "half a save";
}

std::set<std::string> Everything(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

std::string Temporary(const std::string& name, pid_t pid, int n = 0) {
  return name + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

TEST(StaleTemporaries, GoWhenTheirWriterIsGoneAndStayWhileAnotherGameWrites) {
  KelTest::ScratchFolder dir;
  LiveProcess otherGame = LiveProcess::OfThisProgram();
  LiveProcess unrelated = LiveProcess::OfAnotherProgram();
  ASSERT_GT(otherGame.pid(), 0);
  ASSERT_GT(unrelated.pid(), 0) << "could not start sleep";
  const pid_t dead = LiveProcess::Dead();

  struct Case {
    std::string name;
    bool kept;
  };
  const Case cases[] = {
      {Temporary("prefs.json", dead, 3), false},
      {"saves/" + Temporary("slot.corvix", dead, 0), false},  // the store's own folders
      {Temporary("prefs.json", ::getpid(), 7), false},        // an earlier run had our pid
      {Temporary("prefs.json", unrelated.pid(), 1), false},   // its pid went to another program
      {Temporary("prefs.json", otherGame.pid(), 2), true},    // a running game is writing it
      // Not temporary files of ours.
      {"prefs.json", true},
      {"saves/slot.corvix", true},
      {"notes.tmp-" + std::to_string(dead), true},
      {"notes.tmp-" + std::to_string(dead) + "-x", true},
      {"notes.tmp--1", true},
      {".tmp-" + std::to_string(dead) + "-1", true},
      {"notes.tmp-0-1", true},
  };
  std::set<std::string> expected;
  size_t stale = 0;
  for (const Case& c : cases) {
    Touch(dir / c.name);
    if (c.kept)
      expected.insert(c.name);
    else
      ++stale;
  }
  // A folder is never a temporary file, whatever its name.
  fs::create_directories(dir / Temporary("folder", dead));
  expected.insert(Temporary("folder", dead));
  expected.insert("saves");

  KelTest::LogCapture log;
  EXPECT_EQ(RemoveStaleTemporaries(dir.path()), stale);
  EXPECT_EQ(Everything(dir.path()), expected);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(Temporary("prefs.json", dead, 3)), std::string::npos) << lines[0];
  EXPECT_TRUE(log.Problems().empty());

  // Once the other game has stopped, its file is stale too; nothing else changes.
  const std::string left = Temporary("prefs.json", otherGame.pid(), 2);
  { LiveProcess stopped = std::move(otherGame); }
  EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 1u);
  expected.erase(left);
  EXPECT_EQ(Everything(dir.path()), expected);
}

TEST(StaleTemporaries, AMissingFolderHasNone) {
  KelTest::ScratchFolder dir;
  KelTest::LogCapture log;
  EXPECT_EQ(RemoveStaleTemporaries(dir / "absent"), 0u);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
