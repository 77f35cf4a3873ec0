/*
 * Starts the kel executable in a forked child whose output goes to a log file, waits for it, and
 * reads the log back once it has ended. The wall time runs from just before the fork to the
 * child's exit. When fork or wait4 fails, the result keeps its defaults, with exit code -1.
 */
#include "KelProcess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace Bench {

KelRun RunKel(const std::vector<std::string>& args, const std::filesystem::path& log,
              const std::vector<std::string>& environment) {
  KelRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return run;
  }
  if (child == 0) {
    std::FILE* out = std::fopen(log.c_str(), "w");
    if (out == nullptr)
      _exit(127);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(out), STDERR_FILENO);
    // putenv keeps the pointer it is given, so the strings must live until execv. Only the child's
    // environment changes.
    for (const std::string& entry : environment)
      putenv(const_cast<char*>(entry.c_str()));
    std::string binary = KEL_BINARY;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copy)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails; _exit avoids flushing stdio buffers copied from the parent a
    // second time.
    _exit(127);
  }
  // The child's own peak resident size comes with its exit, so the bench's memory does not count.
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return run;
  }
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A child killed by a signal gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

// Throws if the folder cannot be created; nothing here deletes it.
std::filesystem::path ScratchFolder(const std::string& name) {
  std::random_device entropy;
  const auto folder =
      std::filesystem::temp_directory_path() / (name + "-" + std::to_string(entropy()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace Bench
