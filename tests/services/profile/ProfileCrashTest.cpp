// The game is killed at any moment while its profile saves itself (the battery runs out, the
// system kills it in the background): the next start must always load the profile, and never
// with less progress than a save that had finished.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/log/Log.h"
#include "services/ServicesModule.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"
#include "services/profile/Profile.h"

namespace {

using Infrastructure::Profile;

class ProfileCrashTest : public KelTest::SceneFixture {
 protected:
  /// A run as the game starts one: services, loader, the profile loaded and autosaving.
  bool Boot() {
    Restart(DefaultOptions());
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
    Profile::OnInitialize();
    bool done = false;
    Infrastructure::Loader::OnLoadCompleted().Subscribe([&done] { done = true; });
    Infrastructure::Loader::OnRuntimeInitialize();
    for (int i = 0; i < 600 && !done; ++i)
      Step(1);
    return done;
  }
  std::shared_ptr<KelTest::FakeServices> fake;
};

TEST_F(ProfileCrashTest, KilledWhileAutosavingTheProfileAlwaysLoadsWithItsSavedLevel) {
  constexpr int kKills = 200;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 60);
  int lastSaved = 1;
  int totalSaves = 0;
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent)
        ::_exit(3);
      Platform::Log::SetConsoleEcho(false);
      if (!Boot())
        ::_exit(2);
      // Progress every frame; the autosave writes it once a second of (virtual) time. Each
      // finished save reports the level it wrote.
      Platform::Log::AddThreadedListener([fd = fds[1]](const Platform::LogEntry& e) {
        if (e.message == std::string(Profile::kLog) + "Saved player profile") {
          const int level = Profile::Level();
          if (::write(fd, &level, sizeof level) != sizeof level)
            ::_exit(4);
        }
      });
      for (int frame = 0;; ++frame) {
        Profile::SetLevel(Profile::Level() + 1);
        Step(1);
      }
    }
    ::close(fds[1]);
    // Let the child get going (its first save, however loaded the machine), then kill it at a
    // random moment of its save cycle.
    pollfd started{fds[0], POLLIN, 0};
    if (::poll(&started, 1, 10000) == 1 && (started.revents & POLLIN) != 0) {
      int level = 0;
      if (::read(fds[0], &level, sizeof level) == sizeof level) {
        lastSaved = level;
        ++totalSaves;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << status;
    for (int level; ::read(fds[0], &level, sizeof level) == sizeof level;) {
      lastSaved = level;
      ++totalSaves;
    }
    ::close(fds[0]);

    KelTest::LogCapture log;
    ASSERT_TRUE(Boot()) << "round " << round;
    ASSERT_GE(Profile::Level(), lastSaved) << "round " << round << ": a finished save was lost";
    for (const auto& problem : log.Problems())
      ADD_FAILURE() << "round " << round << ": " << problem;
    lastSaved = Profile::Level();
  }
  EXPECT_GT(totalSaves, kKills / 4) << "the kills should fall while saves happen";
}

}  // namespace
