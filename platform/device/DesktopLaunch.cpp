/*
 * Looks for a display, cleans text for the log and starts helper programs without holding up the
 * caller. SpawnDetached copies the arguments, lets posix_spawnp start the child and passes the pid
 * to a detached thread, which blocks in waitpid until the child ends.
 */
#include "platform/device/DesktopLaunch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/log/Log.h"

namespace Platform::DesktopLaunch {

bool HasDesktop() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

std::string Printable(const std::string& text) {
  std::string out = text.substr(0, 512);
  for (char& c : out) {
    // Where char is signed, bytes from 0x80 up would be negative without the cast and pass the "<
    // 0x20" test, so UTF-8 letters would become '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f)
      c = '?';
  }
  return out;
}

bool SpawnDetached(const std::vector<std::string>& argv, const std::string& logPrefix) {
  if (argv.empty())
    return false;
  // posix_spawnp takes non-const char pointers; these point into `owned`, which must stay
  // unchanged until the spawn returns.
  std::vector<std::string> owned = argv;
  std::vector<char*> pointers;
  pointers.reserve(owned.size() + 1);
  for (std::string& word : owned)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);

  // The child starts with default signal handling and nothing blocked, whatever the game set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int result =
      ::posix_spawnp(&pid, pointers[0], nullptr, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    Log::Warning(logPrefix + "Could not start " + owned[0] + " (" +
                 std::error_code(result, std::generic_category()).message() + ")");
    return false;
  }
  // Captures copies, because the thread outlives this call.
  std::thread([pid, program = owned[0], logPrefix] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR)
        return;
    }
    // The exit status only means something after a normal exit; death by a signal counts as a
    // failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Log::Warning(logPrefix + program + " ended with a failure");
  }).detach();
  return true;
}

}  // namespace Platform::DesktopLaunch
