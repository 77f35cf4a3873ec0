// The balance lab's bookkeeping, apart from running anything: which runs a sweep (or one shard
// of it) makes, one CSV row per run and back, and the per-level table built from any number of
// rows, so that shards run on other machines merge into the same table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Balance {

enum class Mode { Campaign, Challenge };

/// One run: a scripted player of one skill plays one level with one seed.
struct Run {
  Mode mode = Mode::Campaign;
  int level = 1;  // campaign level, or challenge number from 1
  std::string skill;
  uint32_t seed = 1;
};

/// What a run came to: "won", "lost", "unfinished" or "failed" (the game did not report).
struct Row {
  Run run;
  std::string result;
  double seconds = 0.0;
  int throws = 0;
  int hits = 0;
  int gems = 0;
  int coins = 0;
  int chests = 0;
  int ads = 0;
  int segments = 0;
  std::vector<int> segmentThrows;
};

/// Every run of a sweep, longest first (later levels before earlier ones, challenges last), so
/// the slowest runs start while others fill the cores.
std::vector<Run> Plan(const std::vector<int>& levels, const std::vector<int>& challenges,
                      const std::vector<std::string>& skills, int seeds, uint32_t firstSeed);
/// The K-th (from 1) of N slices: every N-th run from the K-th on.
std::vector<Run> Shard(const std::vector<Run>& runs, int k, int n);

/// "1-30", "3", "1-5,8,10-12": the numbers in order, each once; none on a bad list.
std::optional<std::vector<int>> ParseRange(std::string_view text);
/// "2/4" gives {2, 4}; none unless 1 <= K <= N.
std::optional<std::pair<int, int>> ParseShard(std::string_view text);
/// "perfect,regular": names of letters, digits, '-' and '_'; none on a bad list.
std::optional<std::vector<std::string>> ParseSkillList(std::string_view text);

const char* ModeName(Mode mode);
/// "3" for a campaign level, "C2" for a challenge.
std::string LevelName(Mode mode, int level);

/// The row of a run from the game's report line, or a "failed" row when the line is missing or
/// is not about this run.
Row FromReport(const Run& run, const nlohmann::json* line);

std::string CsvHeader();
std::string ToCsv(const Row& row);
/// One data line back to a row; none (and why) when it is not one.
std::optional<Row> FromCsv(std::string_view line, std::string* error = nullptr);
/// Every row of a CSV written by ToCsv after CsvHeader; false (and why) on a bad file.
bool ReadCsv(const std::string& path, std::vector<Row>& rows, std::string& error);

/// One skill on one level.
struct Cell {
  int runs = 0;  // failed runs left out
  int wins = 0;
  int failed = 0;
  double medianSeconds = 0.0;
  /// Throws per segment the racer cleared.
  double throwsPerSegment = 0.0;
  /// The segment (from 1) that took most throws on average, and that average.
  int hardestSegment = 0;
  double hardestThrows = 0.0;
  double WinRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0.0; }
};

struct TableRow {
  Mode mode = Mode::Campaign;
  int level = 0;
  std::vector<Cell> cells;  // one per skill, in the table's order
};

struct Table {
  std::vector<std::string> skills;
  std::vector<TableRow> rows;  // campaign levels in order, then challenges
};

/// The table of the rows; skills in `order` first, then any others in the order met.
Table BuildTable(const std::vector<Row>& rows, const std::vector<std::string>& order = {});
/// A Markdown table: per level, each skill's win rate, median game seconds and throws per
/// segment, and the hardest segment of the last skill listed.
std::string FormatTable(const Table& table);
/// Per skill over the campaign levels: the mean win rate and how often the win rate falls by
/// more than `dropPoints` from one level to the next.
struct Curve {
  std::string skill;
  int levels = 0;
  double meanWinRate = 0.0;
  int drops = 0;
};
std::vector<Curve> Curves(const Table& table, double dropPoints = 15.0);
std::string FormatCurves(const std::vector<Curve>& curves, double dropPoints = 15.0);
/// What the plot script reads: mode, level, skill, runs, win rate, median seconds.
std::string PlotCsv(const Table& table);

}  // namespace Balance
