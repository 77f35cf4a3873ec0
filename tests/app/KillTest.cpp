// The real game killed at random moments while it plays (the battery runs out, the system
// kills it in the background): the next start still reads the profile and leaves no temporary
// file of the killed runs behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the game headless on `data`, its output going to `output`.
pid_t StartKel(const fs::path& data, const fs::path& output,
               const std::vector<std::string>& extra) {
  std::vector<std::string> args = {KEL_BINARY, "--headless", "--seed",
                                   "1",        "--data-dir", data.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, KEL_BINARY, &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos)
      found.push_back(entry.path().string());
  }
  return found;
}

// Warnings and errors of the stores the game keeps its files with.
std::vector<std::string> StorageProblems(const std::string& log) {
  std::vector<std::string> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("[I]", 0) == 0)
      continue;
    for (const char* store : {"[Profile]", "[Storage]", "[Prefs]", "[Files]", "[Timer]"}) {
      if (line.find(store) != std::string::npos) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

TEST(KilledGame, TheNextStartReadsTheProfileAndLeavesNoTemporaryFiles) {
  KelTest::ScratchFolder scratch;
  const fs::path data = scratch / "data";
  const fs::path output = scratch / "output.txt";

  // A player with a saved profile.
  pid_t pid = StartKel(data, output, {"--frames", "120"});
  ASSERT_GT(pid, 0);
  int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Contents(output);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 700);
  constexpr int kKills = 5;
  for (int kill = 0; kill < kKills; ++kill) {
    pid = StartKel(data, output, {"--autoplay", "3"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(pid, SIGKILL);
    status = Wait(pid);
    // A run that finished before the kill is fine too; one that failed is not.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << Contents(output);
    }
  }
  // What a kill in the middle of a write leaves, for a writer whose pid is long gone.
  std::ofstream(data / "prefs.json.tmp-999999999-0") << "{\"ints\": {";

  pid = StartKel(data, output, {"--frames", "120"});
  ASSERT_GT(pid, 0);
  status = Wait(pid);
  const std::string log = Contents(output);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  EXPECT_NE(log.find("[Profile] Loaded player profile. session: "), std::string::npos) << log;
  EXPECT_EQ(log.find("[Profile] Invoked first session"), std::string::npos)
      << "the saved profile was not read\n"
      << log;
  EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
  // The stored files' own complaints; the game's other errors are not this test's concern.
  for (const std::string& problem : StorageProblems(log))
    ADD_FAILURE() << problem;
  EXPECT_EQ(Temporaries(data), std::vector<std::string>{});
}

}  // namespace
