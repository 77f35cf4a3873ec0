/*
 * Starts one game process per run, keeps at most `jobs` of them alive and turns each one's report
 * file into a row. Spawning and waiting share a map from process id to run and folder: a spawn
 * adds an entry, waitpid names the entry to take out, and the finish step reads that folder before
 * it may be deleted. A start that fails, or a child that exits with 2, sets one flag that stops
 * further spawns, while children already running are still waited for and reported.
 */
#include "tools/balance/Runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

extern char** environ;

namespace Balance {
namespace {

// What has to be remembered about a live process until waitpid returns its id.
struct Child {
  Run run;
  std::filesystem::path folder;
};

/// The report's first line, parsed; none when there is no readable line.
std::optional<nlohmann::json> ReadReport(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line))
    return std::nullopt;
  // With exceptions turned off a broken line comes back as a discarded value, so a child that died
  // half way through writing counts as having no report.
  nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
  if (parsed.is_discarded())
    return std::nullopt;
  return parsed;
}

/// What the game said about its options (its "kel: " line, before its usage).
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("kel: "))
      return line;
  }
  return "(no reason given)";
}

// The last `bytes` bytes of a file: 5000 bytes of output cut to 2000 start at offset 3000. A file
// that cannot be opened gives an empty string.
std::string Tail(const std::filesystem::path& file, size_t bytes) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

}  // namespace

std::vector<std::string> ChildArguments(const RunnerOptions& options, const Run& run,
                                        const std::filesystem::path& folder) {
  // The arguments reach the child without a shell, so paths with spaces need no quoting. Data and
  // report lie in the run's own folder, which keeps children running side by side from writing
  // over each other's files.
  std::vector<std::string> args = {options.kel.string(),
                                   "--headless",
                                   "--data-dir",
                                   (folder / "data").string(),
                                   "--seed",
                                   std::to_string(run.seed),
                                   "--autoplay",
                                   "1",
                                   "--skill",
                                   run.skill,
                                   "--report",
                                   (folder / "report.jsonl").string()};
  if (run.mode == Mode::Campaign) {
    args.insert(args.end(), {"--level", std::to_string(run.level)});
  } else {
    args.insert(args.end(), {"--challenge", std::to_string(run.level), "--challenges"});
  }
  if (options.watchAds)
    args.emplace_back("--autoplay-ads");
  if (!options.resources.empty())
    args.insert(args.end(), {"--resources", options.resources});
  return args;
}

bool RunAll(const RunnerOptions& options, const std::vector<Run>& runs,
            const std::function<void(const Row&)>& done, std::vector<std::string>& failures) {
  std::map<pid_t, Child> running;
  size_t next = 0;
  bool refused = false;
  int serial = 0;
  auto finish = [&](const Child& child, int status) {
    const std::filesystem::path output = child.folder / "output.txt";
    // The exit code means something only for a child that exited by itself; one killed by a signal
    // goes straight on to the report check.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
      // The game did not take its command line: every other run would fail the same way.
      refused = true;
      failures.push_back(child.folder.string() +
                         ": the game refused its options: " + FirstLine(output));
    }
    const std::optional<nlohmann::json> report = ReadReport(child.folder / "report.jsonl");
    const Row row = FromReport(child.run, report ? &*report : nullptr);
    if (row.result == "failed") {
      // After a refusal the message already recorded is enough, so children that fail later add no
      // text, though their rows are still delivered.
      if (!refused) {
        failures.push_back(child.folder.string() + " (" + ModeName(child.run.mode) + " " +
                           std::to_string(child.run.level) + ", " + child.run.skill + ", seed " +
                           std::to_string(child.run.seed) + ") ended without a report:\n" +
                           Tail(output, 2000));
      }
    } else if (!options.keepRuns) {
      std::error_code ignored;
      std::filesystem::remove_all(child.folder, ignored);
    }
    done(row);
  };
  while ((next < runs.size() && !refused) || !running.empty()) {
    while (next < runs.size() && !refused && static_cast<int>(running.size()) < options.jobs) {
      // `next` moves on before the spawn, so a run that cannot be started is not tried again.
      Child child{runs[next++], options.scratch / ("run-" + std::to_string(++serial))};
      std::error_code error;
      std::filesystem::create_directories(child.folder, error);
      const std::vector<std::string> args = ChildArguments(options, child.run, child.folder);
      std::vector<char*> argv;
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      const std::string output = (child.folder / "output.txt").string();
      // The child carries these actions out in the order added: stdout must point at the file
      // before stderr is made a copy of it, or the errors would go to the parent's stdout.
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      pid_t pid = 0;
      // posix_spawn returns the error number itself instead of setting errno, hence strerror on
      // the result.
      const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (spawned != 0) {
        failures.push_back(args[0] + " could not be started: " + std::strerror(spawned));
        refused = true;
        done(FromReport(child.run, nullptr));
        break;
      }
      running.emplace(pid, std::move(child));
    }
    if (running.empty())
      break;
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    const auto it = running.find(ended);
    // waitpid(-1) reports any child of this process, so one that was not started here is passed
    // over.
    if (it == running.end())
      continue;
    const Child child = std::move(it->second);
    running.erase(it);
    finish(child, status);
  }
  return !refused;
}

}  // namespace Balance
