/*
 * Runs a test body in a forked child under an unprivileged user and turns the child's fate into a
 * result of the calling test. The child hands over the folders, drops root, runs the body and
 * exits with a status; the parent waits and translates that status into a pass or an added
 * failure. Memory is not shared after the fork, so variables the body changes keep their old
 * values in the caller.
 */
#include "OrdinaryUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace KelTest {
namespace {

constexpr uid_t kNobody = 65534;

// Exit statuses of the child besides 0 (passed).
constexpr int kAssertionFailed = 1;
// Kept apart from a failed assertion so that the parent can tell that the body never ran.
constexpr int kCouldNotDrop = 2;

// Counts the failed assertions recorded so far in the running test. Outside a test there is no
// list of parts, so the answer is just 1 or 0.
int FailedParts() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr)
    return ::testing::Test::HasFailure() ? 1 : 0;
  const ::testing::TestResult* result = test->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) {
    if (result->GetTestPartResult(i).failed())
      ++failed;
  }
  return failed;
}

// Succeeds at once when the process is not root. On failure errno is left for the caller to print.
bool DropRoot() {
  if (::geteuid() != 0)
    return true;
  // Groups first: once the user id is gone so is the right to change them.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
         ::geteuid() == kNobody;
}

}  // namespace

unsigned OrdinaryUserId() {
  return ::geteuid() == 0 ? kNobody : ::geteuid();
}

void GiveToOrdinaryUser(const std::filesystem::path& path) {
  if (::geteuid() != 0)
    return;
  // lchown changes a symbolic link itself, not its target, so a link leading out of the folder
  // does not give away a file elsewhere.
  auto give = [](const std::filesystem::path& p) {
    if (::lchown(p.c_str(), kNobody, kNobody) != 0)
      ADD_FAILURE() << "could not hand " << p << " to nobody: " << std::strerror(errno);
  };
  give(path);
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(path, ec), end; !ec && it != end;
       it.increment(ec)) {
    give(it->path());
  }
  if (ec)
    ADD_FAILURE() << "could not list " << path << ": " << ec.message();
}

bool RunAsOrdinaryUser(const std::function<void()>& body,
                       std::initializer_list<std::filesystem::path> folders) {
  // Output buffered now would otherwise be printed twice, once by each process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    return false;
  }
  if (child == 0) {
    // The child inherits failures recorded before the fork, so only a rise above this count is its
    // own. Taken before the hand-over, so a failed chown counts as well.
    const int before = FailedParts();
    for (const auto& folder : folders)
      GiveToOrdinaryUser(folder);
    if (!DropRoot()) {
      std::fprintf(stderr, "could not become user %u: %s\n", static_cast<unsigned>(kNobody),
                   std::strerror(errno));
      std::fflush(stderr);
      ::_exit(kCouldNotDrop);
    }
    body();
    const bool failed = FailedParts() != before;
    std::fflush(stdout);
    std::fflush(stderr);
    // No exit handlers: the parent's test run owns them.
    ::_exit(failed ? kAssertionFailed : 0);
  }
  int status = 0;
  // A signal can interrupt the wait with EINTR while the child is still running, so the wait is
  // repeated.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return true;
  // Tested first because WEXITSTATUS has a meaning only for a child that exited normally.
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the case run as user " << OrdinaryUserId() << " died of signal "
                  << WTERMSIG(status);
  } else if (WEXITSTATUS(status) == kCouldNotDrop) {
    ADD_FAILURE() << "the case could not drop root to run as an ordinary user";
  } else if (WEXITSTATUS(status) != kAssertionFailed) {
    ADD_FAILURE() << "the case run as user " << OrdinaryUserId() << " exited with "
                  << WEXITSTATUS(status);
  } else {
    ADD_FAILURE() << "the case run as user " << OrdinaryUserId() << " failed (see above)";
  }
  return false;
}

}  // namespace KelTest
