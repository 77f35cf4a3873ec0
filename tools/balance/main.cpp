// kel-balance: plays campaign levels and challenges many times headless with scripted players
// of several skills, one `kel` child per run spread over the cores, and writes a CSV row per
// run, the per-level table and, with --plot, the difficulty curve.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/InstalledResources.h"
#include "tools/balance/Lab.h"
#include "tools/balance/Runner.h"

extern char** environ;

namespace {

// Shown on stdout by --help and on stderr after every complaint from Fail. The defaults quoted
// here are written out again in Args and main, so the two must be changed together.
const char* kUsage =
    "Usage: kel-balance [options]\n"
    "\n"
    "  --levels LIST       campaign levels to play, e.g. 1-30 or 1-5,9 (default: every level\n"
    "                      file, unless only --challenges is given)\n"
    "  --challenges LIST   challenges to play, numbered from 1 (default: every challenge file,\n"
    "                      unless only --levels is given)\n"
    "  --seeds N           runs per level and skill, seeds 1..N (default 20)\n"
    "  --first-seed N      the first seed (default 1)\n"
    "  --skills LIST       skills of Configs/Skills.json (default perfect,regular,novice)\n"
    "  --jobs N            games at once (default: the cores)\n"
    "  --csv FILE          one row per run (default balance.csv; with --merge only if given)\n"
    "  --plot FILE         draw the difficulty curve, .svg or .png (python3-matplotlib)\n"
    "  --shard K/N         run only the K-th of N slices of the runs\n"
    "  --merge CSV...      no runs: build the table (and plot) from the files of shards\n"
    "  --ads               the scripted players watch the ads they are offered\n"
    "  --kel PATH          the game (default: kel next to this program)\n"
    "  --resources DIR     the game's resources (passed on to every run)\n"
    "  --keep-runs         keep every run's folder, not only those of failed runs\n"
    "  --help              show this help\n";

// The command line once parsed. Unset lists, empty strings and a `jobs` of 0 mean "not given";
// main fills in those defaults later, because some of them depend on the mode or on the level
// files found.
struct Args {
  std::optional<std::vector<int>> levels;
  std::optional<std::vector<int>> challenges;
  int seeds = 20;
  uint32_t firstSeed = 1;
  std::vector<std::string> skills = {"perfect", "regular", "novice"};
  int jobs = 0;
  std::string csv;
  std::string plot;
  int shardK = 1;
  int shardN = 1;
  std::vector<std::string> merge;
  bool ads = false;
  bool keepRuns = false;
  std::string kel;
  std::string resources;
};

// Returns 2 so that main can write `return Fail(...)`; 2 stands for a bad command line, while 1 is
// used for work that failed.
int Fail(const std::string& why) {
  std::fprintf(stderr, "kel-balance: %s\n\n%s", why.c_str(), kUsage);
  return 2;
}

// strtol stops at the first character it cannot use, so the text is a whole number only if it
// stopped at the terminator: "12" passes and "12x" does not. Empty text would read as 0 and is
// refused by its own test. `out` is written even when the answer is false, so callers use it only
// after true.
bool Whole(const std::string& text, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && out >= lo && out <= hi;
}

/// How many files of `stem`_<n>.level a folder holds.
int CountLevels(const std::filesystem::path& folder, const std::string& stem) {
  int count = 0;
  std::error_code error;
  // A folder that cannot be opened gives an empty iteration through the error_code overload, and
  // so a count of 0.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    count += name.starts_with(stem + "_") && name.ends_with(".level") ? 1 : 0;
  }
  return count;
}

// Used only to count level files. The children get the --resources text as it was given, or no
// such option when it is empty.
std::filesystem::path ResourceFolder(const std::string& given) {
  if (!given.empty())
    return given;
  return App::DefaultResourceRoots(App::ExecutablePath(), KEL_GENERATED_RESOURCES,
                                   KEL_DEFAULT_RESOURCES)
      .back();
}

// Looks for the script relative to this program first and falls back to the path compiled in. With
// the error_code a missing file is simply not a regular file, and nothing is thrown.
std::filesystem::path PlotScript() {
  const std::filesystem::path installed =
      App::ExecutablePath().parent_path() / KEL_INSTALLED_DATA / "balance-plot.py";
  std::error_code error;
  if (std::filesystem::is_regular_file(installed, error))
    return installed;
  return KEL_BALANCE_PLOT;
}

// Hands the script a summary CSV and the output name, then waits for it. The summary is written
// into `scratch`, so that folder must still exist when this is called.
bool Plot(const Balance::Table& table, const std::string& out,
          const std::filesystem::path& scratch) {
  const std::filesystem::path summary = scratch / "curve.csv";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the script opens it.
  std::ofstream(summary) << Balance::PlotCsv(table);
  const std::string script = PlotScript().string();
  // Debian's own interpreter, which python3-matplotlib installs for, before any other on the path.
  std::error_code missing;
  const std::string python =
      std::filesystem::exists("/usr/bin/python3", missing) ? "/usr/bin/python3" : "python3";
  std::vector<std::string> args = {python, script, summary.string(), out};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The "p" variant searches PATH when the name has no slash, which the plain "python3" fallback
  // needs.
  if (posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "kel-balance: python3 could not be started for the plot\n");
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "kel-balance: the plot script failed (%s)\n", script.c_str());
    return false;
  }
  std::printf("Plot written to %s\n", out.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  bool mergeMode = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so that the loop does
    // not read it as an option. False when the option comes last.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc)
        return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    long n = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--levels" || arg == "--challenges") {
      if (!value(text))
        return Fail(arg + " needs a list");
      const auto list = Balance::ParseRange(text);
      if (!list)
        return Fail(arg + " needs numbers from 1 such as 1-30 or 1-5,9, not \"" + text + "\"");
      (arg == "--levels" ? a.levels : a.challenges) = *list;
    } else if (arg == "--seeds") {
      if (!value(text) || !Whole(text, 1, 1000000, n))
        return Fail("--seeds needs a number of runs from 1");
      a.seeds = static_cast<int>(n);
    } else if (arg == "--first-seed") {
      // The upper bound keeps the cast to 32 bits exact and leaves room to count up: 4000000000
      // plus the 1000000 seeds allowed above is still below 4294967295.
      if (!value(text) || !Whole(text, 0, 4000000000L, n))
        return Fail("--first-seed needs a whole number");
      a.firstSeed = static_cast<uint32_t>(n);
    } else if (arg == "--skills") {
      const auto list = value(text) ? Balance::ParseSkillList(text) : std::nullopt;
      if (!list)
        return Fail("--skills needs names separated by commas");
      a.skills = *list;
    } else if (arg == "--jobs") {
      // 0 is refused because in Args it means that no number was given.
      if (!value(text) || !Whole(text, 1, 4096, n))
        return Fail("--jobs needs a number from 1");
      a.jobs = static_cast<int>(n);
    } else if (arg == "--csv") {
      if (!value(a.csv) || a.csv.empty())
        return Fail("--csv needs a file");
    } else if (arg == "--plot") {
      if (!value(a.plot) || !(a.plot.ends_with(".svg") || a.plot.ends_with(".png")))
        return Fail("--plot needs a file ending in .svg or .png");
    } else if (arg == "--shard") {
      const auto shard = value(text) ? Balance::ParseShard(text) : std::nullopt;
      if (!shard)
        return Fail("--shard needs K/N with 1 <= K <= N, such as 2/4");
      a.shardK = shard->first;
      a.shardN = shard->second;
    } else if (arg == "--merge") {
      mergeMode = true;
      // Takes every argument up to the next one starting with "--": `--merge a.csv b.csv --plot
      // c.svg` gives two files.
      while (i + 1 < argc && !std::string(argv[i + 1]).starts_with("--"))
        a.merge.emplace_back(argv[++i]);
      if (a.merge.empty())
        return Fail("--merge needs CSV files");
    } else if (arg == "--ads") {
      a.ads = true;
    } else if (arg == "--keep-runs") {
      a.keepRuns = true;
    } else if (arg == "--kel") {
      if (!value(a.kel) || a.kel.empty())
        return Fail("--kel needs the game's program");
    } else if (arg == "--resources") {
      if (!value(a.resources) || a.resources.empty())
        return Fail("--resources needs a folder");
    } else {
      return Fail("unknown option \"" + arg + "\"");
    }
  }

  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = (base / "kel-balance-XXXXXX").string();
  // mkdtemp replaces the X's inside the buffer, so `pattern` must be writable and holds the real
  // folder name afterwards. A new folder per call keeps the run-1, run-2 folders of sweeps running
  // at the same time apart.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "kel-balance: no scratch folder under %s\n", base.c_str());
    return 1;
  }
  const std::filesystem::path scratch = pattern;

  std::vector<Balance::Row> rows;
  int code = 0;
  bool keepScratch = false;
  if (mergeMode) {
    for (const std::string& file : a.merge) {
      std::string why;
      // One unreadable file ends the merge before any table or CSV is written, so a table never
      // silently lacks a shard.
      if (!Balance::ReadCsv(file, rows, why)) {
        std::fprintf(stderr, "kel-balance: %s\n", why.c_str());
        std::filesystem::remove_all(scratch, error);
        return 1;
      }
    }
    std::printf("Merged %zu runs from %zu files\n", rows.size(), a.merge.size());
  } else {
    const std::filesystem::path resources = ResourceFolder(a.resources);
    // The defaults belong to both lists together. Naming one leaves the other unset, and value_or
    // then makes it empty: `--levels 1-3` alone plays no challenges.
    if (!a.levels && !a.challenges) {
      // The number of files serves as the last level number, which relies on levels being numbered
      // from 1 without gaps: files 1, 2 and 4 would count as 3 and ask for 1-3.
      a.levels = Balance::ParseRange(
          "1-" + std::to_string(CountLevels(resources / "Game" / "Levels", "Level")));
      a.challenges = Balance::ParseRange(
          "1-" + std::to_string(CountLevels(resources / "Game" / "Challenges", "Challenge")));
    }
    const std::vector<Balance::Run> all =
        Balance::Plan(a.levels.value_or(std::vector<int>{}),
                      a.challenges.value_or(std::vector<int>{}), a.skills, a.seeds, a.firstSeed);
    // Every machine builds the full plan and cuts its own slice from it, so shards fit together
    // only when all of them get the same levels, challenges, skills and seeds. Of 10 runs, --shard
    // 2/4 takes the 2nd, 6th and 10th.
    const std::vector<Balance::Run> runs = Balance::Shard(all, a.shardK, a.shardN);
    Balance::RunnerOptions options;
    options.kel =
        a.kel.empty() ? App::ExecutablePath().parent_path() / "kel" : std::filesystem::path(a.kel);
    options.resources = a.resources;
    options.jobs = a.jobs > 0 ? a.jobs : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown, and with 0 jobs RunAll would
    // start nothing.
    options.jobs = std::max(options.jobs, 1);
    options.watchAds = a.ads;
    options.keepRuns = a.keepRuns;
    options.scratch = scratch;
    // Filled in only on this branch, so a merge without --csv keeps the name empty and skips the
    // writing of rows below.
    if (a.csv.empty())
      a.csv = "balance.csv";
    std::printf("%zu runs (shard %d/%d of %zu) on %d cores with %s\n", runs.size(), a.shardK,
                a.shardN, all.size(), options.jobs, options.kel.c_str());
    // stdout may be buffered when it goes to a file or pipe; the flush shows this line before the
    // long wait.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> failures;
    size_t shown = 0;
    const bool ok = Balance::RunAll(
        options, runs,
        [&](const Balance::Row& row) {
          rows.push_back(row);
          // Prints once for each new tenth reached. With 200 runs the 19th row gives 190 / 200 = 0
          // and stays quiet, the 20th gives 1 and prints. With fewer than ten runs every row
          // prints.
          if (rows.size() * 10 / std::max<size_t>(runs.size(), 1) > shown) {
            shown = rows.size() * 10 / std::max<size_t>(runs.size(), 1);
            std::fprintf(stderr, "  %zu of %zu runs\n", rows.size(), runs.size());
          }
        },
        failures);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& failure : failures)
      std::fprintf(stderr, "kel-balance: %s\n", failure.c_str());
    // The sweep was stopped, so this leaves before the CSV is opened: an earlier file of that name
    // stays as it was, and the scratch folder stays for the messages that point into it.
    if (!ok)
      return 1;
    // The games' own processor time says what the sweep costs on an idle machine of these cores.
    rusage games{};
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, as RunAll has done
    // by now. Asking after Plot would add the script's time to that of the games.
    getrusage(RUSAGE_CHILDREN, &games);
    const double cpu = static_cast<double>(games.ru_utime.tv_sec + games.ru_stime.tv_sec) +
                       static_cast<double>(games.ru_utime.tv_usec + games.ru_stime.tv_usec) * 1e-6;
    // The time per core divides by the jobs: 400 s of processor time with 8 jobs is 50 s per core,
    // to be held against the wall time.
    std::printf(
        "%zu runs in %.1f s of wall time: %.1f runs per second (the games used %.0f s of "
        "processor time, %.1f s per core of %d)\n",
        rows.size(), wall, wall > 0.0 ? static_cast<double>(rows.size()) / wall : 0.0, cpu,
        cpu / options.jobs, options.jobs);
    // Runs that ended without a report do not stop the sweep: the CSV and the table still come
    // out, but the exit code is 1 and the folders stay.
    code = failures.empty() ? 0 : 1;
    keepScratch = !failures.empty() || a.keepRuns;
  }
  if (!a.csv.empty()) {
    std::ofstream out(a.csv, std::ios::trunc);
    out << Balance::CsvHeader() << '\n';
    for (const Balance::Row& row : rows)
      out << Balance::ToCsv(row) << '\n';
    // Flushed before the test, because a full disk may show only when the buffered rows are really
    // written.
    out.flush();
    if (!out) {
      std::fprintf(stderr, "kel-balance: %s could not be written\n", a.csv.c_str());
      code = 1;
    } else {
      std::printf("Rows written to %s\n", a.csv.c_str());
    }
  }
  // After a merge the skills still come from --skills or its default, and here they only set the
  // order; other skills found in the files follow.
  const Balance::Table table = Balance::BuildTable(rows, a.skills);
  std::printf("\n%s\n%s", Balance::FormatTable(table).c_str(),
              Balance::FormatCurves(Balance::Curves(table)).c_str());
  // Has to come before the scratch folder is removed. A failed plot changes only the exit code,
  // since rows and table are already out.
  if (!a.plot.empty() && !Plot(table, a.plot, scratch))
    code = 1;
  // A merge never sets this flag, so its scratch folder, with the plot's summary in it, always
  // goes.
  if (keepScratch)
    std::printf("Run folders kept in %s\n", scratch.c_str());
  else
    std::filesystem::remove_all(scratch, error);
  return code;
}
