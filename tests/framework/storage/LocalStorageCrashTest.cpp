// The game is killed at any moment while it saves (the battery runs out, the system kills it in
// the background): the object file must always hold one whole save, and once a save has
// finished there must always be one.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/storage/LocalStorage.h"

namespace {

namespace fs = std::filesystem;
using Corvix::LoadStatus;
using Corvix::LocalStorage;
using Micros = std::chrono::microseconds;

struct Save {
  std::string tag;
  std::string body;
  KEL_FIELDS(tag, body)
  bool operator==(const Save&) const = default;
};

// Many pages long; the two differ in length, so a torn or truncated file passes for neither.
Save MakeSave(const std::string& tag, size_t size, int step) {
  Save save{tag, std::string(size, ' ')};
  for (size_t i = 0; i < size; ++i)
    save.body[i] = static_cast<char>('a' + (i * step) % 26);
  return save;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// What one lane saw, handed to the test process through a pipe.
struct LaneReport {
  int rounds = 0;
  int finished = 0;  // saves the savers reported complete
  int torn = 0;      // kills that left a half-written temporary file
  int seen[2] = {0, 0};
  char failure[256] = {};  // the first thing that went wrong; empty when nothing did
};

// One lane: its own key, a saver process started and killed at a random moment, again and
// again, and after each kill the file loaded and checked. It runs the real storage code on the
// test engine's data folder, in a process of its own so that lanes run side by side.
LaneReport RunLane(const std::string& key, const Save (&saves)[2], int rounds, Micros longest,
                   unsigned seed, const fs::path& folder) {
  LaneReport report;
  auto fail = [&](int round, const std::string& what) {
    std::snprintf(report.failure, sizeof report.failure, "%s, round %d: %s", key.c_str(), round,
                  what.c_str());
    return report;
  };
  const std::string fileName = LocalStorage::FileName(key);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delay(0, longest.count());
  const pid_t lane = ::getpid();
  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return fail(round, "no pipe");
    const pid_t saver = ::fork();
    if (saver < 0)
      return fail(round, "no fork");
    if (saver == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != lane)
        ::_exit(3);
      // Each round starts with the other save, so every kill can change the file.
      for (int i = 0; i < 100000; ++i) {
        if (!LocalStorage::SetObject(key, saves[(i + round) % 2]))
          ::_exit(2);
        const char done = 1;
        if (::write(fds[1], &done, 1) != 1)
          ::_exit(4);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(Micros(delay(random)));
    ::kill(saver, SIGKILL);
    int status = 0;
    if (::waitpid(saver, &status, 0) != saver || !WIFSIGNALED(status) ||
        WTERMSIG(status) != SIGKILL) {
      return fail(round, "the saver stopped by itself with status " + std::to_string(status));
    }
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      report.finished += static_cast<int>(n);
    ::close(fds[0]);
    ++report.rounds;

    const auto loaded = LocalStorage::LoadObject<Save>(key);
    if (loaded.status != LoadStatus::Loaded &&
        (report.finished > 0 || loaded.status != LoadStatus::NoFile)) {
      return fail(round, "the file did not load, status " +
                             std::to_string(static_cast<int>(loaded.status)) + " after " +
                             std::to_string(report.finished) + " finished saves");
    }
    if (loaded) {
      const bool first = loaded.value == saves[0];
      if (!first && loaded.value != saves[1])
        return fail(round, "the file holds neither save");
      ++report.seen[first ? 0 : 1];
    }
    // The kill may leave the temporary file of the write it cut off; the next run of the game
    // would not look at it.
    bool leftover = false;
    for (const std::string& name : Entries(folder)) {
      if (name.starts_with(fileName + ".tmp-")) {
        fs::remove(folder / name);
        leftover = true;
      }
    }
    report.torn += leftover ? 1 : 0;
  }
  return report;
}

class LocalStorageCrashTest : public KelTest::SceneFixture {};

TEST_F(LocalStorageCrashTest, KilledWhileSavingLeavesOneWholeSave) {
  constexpr int kKills = 300;
  const int lanes = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u));
  const Save saves[2] = {MakeSave("first", 200 * 1024, 7), MakeSave("second", 260 * 1024, 11)};

  // A few saves here tell how long one takes (and load the cipher key before the processes
  // that inherit it are forked); the kills fall within about two saves.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(LocalStorage::SetObject("Calibration", saves[i % 2]));
  const auto oneSave =
      std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - start) / 4;
  const Micros longest = std::clamp(oneSave * 2, Micros(300), Micros(30000));
  ASSERT_TRUE(fs::remove(dataDir() / LocalStorage::FileName("Calibration")));
  const std::set<std::string> before = Entries(dataDir());

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + ", kills within " +
               std::to_string(longest.count()) + " us");
  std::vector<std::pair<pid_t, int>> running;  // lane process, its report pipe
  for (int lane = 0; lane < lanes; ++lane) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int rounds = kKills / lanes + (lane < kKills % lanes ? 1 : 0);
      const LaneReport report = RunLane("Profile.Data." + std::to_string(lane), saves, rounds,
                                        longest, seed + static_cast<unsigned>(lane), dataDir());
      const bool sent = ::write(fds[1], &report, sizeof report) == sizeof report;
      ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    running.emplace_back(pid, fds[0]);
  }

  LaneReport total;
  std::set<std::string> allowed = before;   // what may be there: one file per lane at most
  std::set<std::string> required = before;  // what must: the file of each lane that saved
  for (int lane = 0; lane < lanes; ++lane) {
    const auto [pid, fd] = running[static_cast<size_t>(lane)];
    LaneReport report;
    const ssize_t got = ::read(fd, &report, sizeof report);
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Every lane is waited for before anything fails, so none outlives the test.
    EXPECT_EQ(got, static_cast<ssize_t>(sizeof report)) << "lane " << lane << " status " << status;
    EXPECT_STREQ(report.failure, "");
    total.rounds += report.rounds;
    total.finished += report.finished;
    total.torn += report.torn;
    total.seen[0] += report.seen[0];
    total.seen[1] += report.seen[1];
    // A save counts as finished once its saver reported it, so a lane that reported none may
    // still have its file: the kill can fall between the rename and the report.
    const std::string laneFile = LocalStorage::FileName("Profile.Data." + std::to_string(lane));
    allowed.insert(laneFile);
    if (report.finished > 0)
      required.insert(laneFile);
  }
  EXPECT_EQ(total.rounds, kKills);
  EXPECT_GT(total.finished, 0);
  EXPECT_GT(total.seen[0], 0);
  EXPECT_GT(total.seen[1], 0);
  EXPECT_GT(total.torn, 0) << "no kill landed inside a write: nothing was tested";
  // Nothing new but the lanes' object files: no stray files from the killed writes.
  const std::set<std::string> found = Entries(dataDir());
  EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), found.begin(), found.end()))
      << ::testing::PrintToString(found);
  EXPECT_TRUE(std::includes(found.begin(), found.end(), required.begin(), required.end()))
      << ::testing::PrintToString(found);
  std::printf(
      "[ crash    ] %d kills in %d lanes: %d saves finished, %d writes cut off, "
      "%d/%d rounds found each save\n",
      total.rounds, lanes, total.finished, total.torn, total.seen[0], total.seen[1]);
}

}  // namespace
