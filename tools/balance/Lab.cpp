/*
 * Plans the runs of a balance sweep, deals them out to shards, turns each run's report into a row,
 * and stores rows as CSV so that files from several shards can be joined. BuildTable then groups
 * the rows by mode and level, and the formatting, curve and plot functions read nothing but that
 * table. A row can come from FromReport or from ReadCsv, and the table does not care which. Two
 * links have to hold: ToCsv and FromCsv agree on the order of the fields, and the cells of a table
 * row stand in the order of the table's skills.
 */
#include "tools/balance/Lab.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace Balance {
namespace {

// Accepts the text only if all of it is one number of type T. from_chars skips no spaces and stops
// at the first odd character, so the check on ptr is what refuses "2.5" or "1x" for an int. An
// overflow is refused too, and so is a minus sign when T is unsigned.
template <class T>
bool Number(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// from_chars also reads "inf" and "nan", which would spoil medians and sorting, so only finite
// values pass.
bool Fraction(std::string_view text, double& out) {
  // from_chars for double is in GCC 12 and in libstdc++ under clang.
  return Number(text, out) && std::isfinite(out);
}

// Keeps empty parts: "1,,2" gives three, and an empty text gives one empty part, never none.
// Callers rely on this to refuse gaps. The parts are views into text, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(by, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos)
      return parts;
    from = at + 1;
  }
}

// A name may hold only letters, digits, - and _. With no commas, quotes or line breaks in it, a
// skill can go into the CSV without quoting.
bool GoodName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

// Takes its own copy because it sorts. An even count gives the mean of the middle two, so 50 and
// 52 give 51; no values give 0.
double Median(std::vector<double> values) {
  if (values.empty())
    return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The outcomes that a report or a CSV line may name; both readers check against this one set.
const std::set<std::string_view>& Results() {
  static const std::set<std::string_view> results = {"won", "lost", "unfinished", "failed"};
  return results;
}

}  // namespace

// Lists the runs by mode, level, skill and seed, in that nesting. The order follows from the
// arguments alone, so separate processes given the same arguments see the same list, and their
// shards fit together.
std::vector<Run> Plan(const std::vector<int>& levels, const std::vector<int>& challenges,
                      const std::vector<std::string>& skills, int seeds, uint32_t firstSeed) {
  std::vector<Run> runs;
  auto add = [&](Mode mode, const std::vector<int>& numbers) {
    // Walks the numbers backwards: levels 1, 2, 3 are planned as 3, 2, 1.
    for (auto level = numbers.rbegin(); level != numbers.rend(); ++level) {
      for (const std::string& skill : skills) {
        for (int s = 0; s < seeds; ++s)
          runs.push_back({mode, *level, skill, firstSeed + static_cast<uint32_t>(s)});
      }
    }
  };
  add(Mode::Campaign, levels);
  add(Mode::Challenge, challenges);
  return runs;
}

// Takes every n-th run starting from the k-th: of 12 runs, shard 2 of 4 gets those at index 1, 5
// and 9. Dealing them in turn spreads each level over the shards and keeps their sizes within one
// of each other. It needs 1 <= k <= n, which ParseShard guarantees; with n at 0 the loop would not
// advance.
std::vector<Run> Shard(const std::vector<Run>& runs, int k, int n) {
  std::vector<Run> slice;
  for (size_t i = static_cast<size_t>(k - 1); i < runs.size(); i += static_cast<size_t>(n))
    slice.push_back(runs[i]);
  return slice;
}

// Reads a list such as "5,1-2,2" into 5, 1, 2. One bad part refuses the whole text, so a typing
// error cannot quietly shrink a sweep.
std::optional<std::vector<int>> ParseRange(std::string_view text) {
  std::vector<int> numbers;
  for (std::string_view part : Split(text, ',')) {
    // A leading dash leaves nothing in front of it, and an empty text is no number, so "-2" is
    // refused here instead of being read as minus two.
    const size_t dash = part.find('-');
    int lo = 0;
    int hi = 0;
    if (dash == std::string_view::npos) {
      if (!Number(part, lo))
        return std::nullopt;
      hi = lo;
    } else if (!Number(part.substr(0, dash), lo) || !Number(part.substr(dash + 1), hi)) {
      return std::nullopt;
    }
    // lo is known to be at least 1 and hi not below it before they are subtracted, so the
    // difference cannot overflow. The limit stops a slip in typing from filling memory.
    if (lo < 1 || hi < lo || hi - lo > 100000)
      return std::nullopt;
    for (int i = lo; i <= hi; ++i) {
      if (std::find(numbers.begin(), numbers.end(), i) == numbers.end())
        numbers.push_back(i);
    }
  }
  return numbers;
}

// Everything after the first slash must be a single number, so "2/4/1" fails on "4/1".
std::optional<std::pair<int, int>> ParseShard(std::string_view text) {
  const size_t slash = text.find('/');
  int k = 0;
  int n = 0;
  if (slash == std::string_view::npos || !Number(text.substr(0, slash), k) ||
      !Number(text.substr(slash + 1), n) || k < 1 || n < 1 || k > n)
    return std::nullopt;
  return std::make_pair(k, n);
}

// Checks only how the names are written and drops repeats; whether a skill of that name exists is
// not decided here.
std::optional<std::vector<std::string>> ParseSkillList(std::string_view text) {
  std::vector<std::string> names;
  for (std::string_view part : Split(text, ',')) {
    if (!GoodName(part))
      return std::nullopt;
    if (std::find(names.begin(), names.end(), part) == names.end())
      names.emplace_back(part);
  }
  return names;
}

const char* ModeName(Mode mode) {
  return mode == Mode::Campaign ? "campaign" : "challenge";
}

// The C keeps challenge 1 apart from campaign level 1 in the table.
std::string LevelName(Mode mode, int level) {
  return (mode == Mode::Challenge ? "C" : "") + std::to_string(level);
}

// Never refuses: a run whose report is absent or does not fit still gives a row, marked failed, so
// it is counted instead of vanishing from the sweep.
Row FromReport(const Run& run, const nlohmann::json* line) {
  Row row;
  row.run = run;
  row.result = "failed";
  if (line == nullptr || !line->is_object())
    return row;
  const nlohmann::json& l = *line;
  // A missing or non-integer value reads as 0. For the level this also means a mismatch, since
  // levels start at 1.
  auto integer = [&l](const char* key) {
    const auto at = l.find(key);
    return at != l.end() && at->is_number_integer() ? at->get<int>() : 0;
  };
  const auto result = l.find("result");
  const auto mode = l.find("mode");
  if (result == l.end() || !result->is_string() || !Results().contains(result->get<std::string>()))
    return row;
  // A report about another level than asked for is the lab's fault to show, not a result.
  if (mode == l.end() || *mode != ModeName(run.mode) || integer("level") != run.level)
    return row;
  // Set only after the checks above, so each early return leaves the row as failed with its
  // figures untouched.
  row.result = result->get<std::string>();
  const auto seconds = l.find("seconds");
  row.seconds = seconds != l.end() && seconds->is_number() ? seconds->get<double>() : 0.0;
  row.throws = integer("throws");
  row.hits = integer("hits");
  row.gems = integer("gems");
  row.coins = integer("coins");
  row.chests = integer("chests");
  row.ads = integer("ads");
  row.segments = integer("segments");
  if (const auto list = l.find("segmentThrows"); list != l.end() && list->is_array()) {
    // An entry that is not an integer becomes 0 instead of being skipped, because a number's place
    // in the list says which segment it belongs to.
    for (const auto& n : *list)
      row.segmentThrows.push_back(n.is_number_integer() ? n.get<int>() : 0);
  }
  return row;
}

std::string CsvHeader() {
  return "mode,level,skill,seed,result,seconds,throws,hits,gems,coins,chests,ads,segments,"
         "segment_throws";
}

// Writes the fields in the order of CsvHeader, which FromCsv reads by position; a new field has to
// be added in all three. The time is rounded to two decimals, so 33.333 comes back as 33.33.
std::string ToCsv(const Row& row) {
  std::string throws;
  // Spaces separate the segments because commas already separate the fields: {1, 4, 2} becomes "1
  // 4 2", and an empty list an empty last field.
  for (const int n : row.segmentThrows)
    throws += (throws.empty() ? "" : " ") + std::to_string(n);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", row.seconds);
  std::string line = ModeName(row.run.mode);
  for (const std::string& field :
       {std::to_string(row.run.level), row.run.skill, std::to_string(row.run.seed), row.result,
        std::string(seconds), std::to_string(row.throws), std::to_string(row.hits),
        std::to_string(row.gems), std::to_string(row.coins), std::to_string(row.chests),
        std::to_string(row.ads), std::to_string(row.segments), throws}) {
    line += ',';
    line += field;
  }
  return line;
}

// Checks the fields from left to right and stops at the first bad one, so error names one problem
// at a time. error may be null when the caller does not need the reason.
std::optional<Row> FromCsv(std::string_view line, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr)
      *error = why;
    return std::nullopt;
  };
  // A file saved with Windows line ends leaves a carriage return here, which would otherwise stick
  // to the last segment number and make it unreadable.
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  const std::vector<std::string_view> f = Split(line, ',');
  if (f.size() != 14)
    return fail("has " + std::to_string(f.size()) + " fields, not 14");
  Row row;
  if (f[0] == "campaign")
    row.run.mode = Mode::Campaign;
  else if (f[0] == "challenge")
    row.run.mode = Mode::Challenge;
  else
    return fail("mode \"" + std::string(f[0]) + "\" is neither campaign nor challenge");
  if (!Number(f[1], row.run.level) || row.run.level < 1)
    return fail("level \"" + std::string(f[1]) + "\" is not a number from 1");
  if (!GoodName(f[2]))
    return fail("skill \"" + std::string(f[2]) + "\" is not a name");
  row.run.skill = f[2];
  if (!Number(f[3], row.run.seed))
    return fail("seed \"" + std::string(f[3]) + "\" is not a number");
  if (!Results().contains(f[4]))
    return fail("result \"" + std::string(f[4]) + "\" is unknown");
  row.result = f[4];
  if (!Fraction(f[5], row.seconds) || row.seconds < 0.0)
    return fail("seconds \"" + std::string(f[5]) + "\" is not a time");
  // The seven counts stand in the order of the CSV fields from index 6 on. Messages count from 1,
  // so a bad value in f[7], the hits, is reported as field 8.
  int* counts[] = {&row.throws, &row.hits, &row.gems,    &row.coins,
                   &row.chests, &row.ads,  &row.segments};
  for (size_t i = 0; i < std::size(counts); ++i) {
    if (!Number(f[6 + i], *counts[i]))
      return fail("field " + std::to_string(7 + i) + " \"" + std::string(f[6 + i]) +
                  "\" is not a whole number");
  }
  // Splitting an empty field would give one empty part, which is no number, so a row without
  // segments has to skip the loop.
  if (!f[13].empty()) {
    for (std::string_view n : Split(f[13], ' ')) {
      int throws = 0;
      if (!Number(n, throws) || throws < 0)
        return fail("segment throws \"" + std::string(f[13]) + "\" are not whole numbers");
      row.segmentThrows.push_back(throws);
    }
  }
  return row;
}

// Adds to rows instead of replacing them, which is how several shard files are merged. After a
// failure, rows still holds the lines read before the bad one.
bool ReadCsv(const std::string& path, std::vector<Row>& rows, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      // Compares only the start of the line, so a carriage return after the header does no harm.
      if (line.starts_with(CsvHeader()))
        continue;
      error = path + ": the first line is not the lab's header";
      return false;
    }
    // Empty lines are passed over but still counted, so the number in an error matches what an
    // editor shows.
    if (line.empty())
      continue;
    std::string why;
    const std::optional<Row> row = FromCsv(line, &why);
    if (!row) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    rows.push_back(*row);
  }
  if (number == 0) {
    error = path + ": empty";
    return false;
  }
  return true;
}

// Groups the rows into one table row per mode and level, with one cell per skill. Skills named in
// order come first, if they played at all; others follow as they first appear in rows. A skill
// that skipped a level still gets an empty cell there, so cells[s] belongs to skills[s] in each
// row.
Table BuildTable(const std::vector<Row>& rows, const std::vector<std::string>& order) {
  Table table;
  for (const std::string& skill : order) {
    if (std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.run.skill == skill; }))
      table.skills.push_back(skill);
  }
  for (const Row& row : rows) {
    if (std::find(table.skills.begin(), table.skills.end(), row.run.skill) == table.skills.end())
      table.skills.push_back(row.run.skill);
  }
  // The map sorts by mode and then by level, so the table's order does not depend on the order of
  // the rows. It holds pointers into rows, which stay good because rows is not changed here.
  std::map<std::pair<int, int>, std::vector<const Row*>> byLevel;
  for (const Row& row : rows)
    byLevel[{static_cast<int>(row.run.mode), row.run.level}].push_back(&row);
  for (const auto& [key, levelRows] : byLevel) {
    TableRow out;
    out.mode = static_cast<Mode>(key.first);
    out.level = key.second;
    for (const std::string& skill : table.skills) {
      Cell cell;
      std::vector<double> seconds;
      long cleared = 0;
      long clearedThrows = 0;
      std::vector<double> perSegment;
      std::vector<int> reached;
      for (const Row* row : levelRows) {
        if (row->run.skill != skill)
          continue;
        // A failed run says nothing about the level's difficulty, so it stays out of the runs, the
        // median and the throws and is only counted.
        if (row->result == "failed") {
          ++cell.failed;
          continue;
        }
        ++cell.runs;
        cell.wins += row->result == "won" ? 1 : 0;
        seconds.push_back(row->seconds);
        // The segment a lost run ended on was not cleared.
        const size_t done = row->result == "won" || row->segmentThrows.empty()
                                ? row->segmentThrows.size()
                                : row->segmentThrows.size() - 1;
        // The sums per segment take in uncleared ones as well, since a segment that ends runs may
        // be the hardest. Only the cleared figures stop at done.
        for (size_t i = 0; i < row->segmentThrows.size(); ++i) {
          if (perSegment.size() <= i) {
            perSegment.resize(i + 1, 0.0);
            reached.resize(i + 1, 0);
          }
          perSegment[i] += row->segmentThrows[i];
          reached[i] += 1;
          if (i < done) {
            ++cleared;
            clearedThrows += row->segmentThrows[i];
          }
        }
      }
      cell.medianSeconds = Median(seconds);
      cell.throwsPerSegment = cleared > 0 ? static_cast<double>(clearedThrows) / cleared : 0.0;
      for (size_t i = 0; i < perSegment.size(); ++i) {
        // reached[i] is at least 1, because the lists grow only when a row has a value at that
        // index. Dividing by it keeps late segments, which fewer runs reach, from looking easy.
        const double mean = perSegment[i] / reached[i];
        // On a tie the earlier segment stays.
        if (mean > cell.hardestThrows) {
          cell.hardestThrows = mean;
          cell.hardestSegment = static_cast<int>(i) + 1;
        }
      }
      out.cells.push_back(cell);
    }
    table.rows.push_back(out);
  }
  return table;
}

// Writes a Markdown table with three columns for each skill and one more for the hardest segment
// of the last skill. The header, the rule under it and each row must have the same number of
// columns.
std::string FormatTable(const Table& table) {
  std::string text = "| level |";
  std::string rule = "|---|";
  for (const std::string& skill : table.skills) {
    text += " " + skill + " win % | " + skill + " median s | " + skill + " throws/seg |";
    rule += "---:|---:|---:|";
  }
  if (!table.skills.empty()) {
    text += " hardest segment (" + table.skills.back() + ") |";
    rule += "---|";
  }
  text += "\n" + rule + "\n";
  char cell[96];
  for (const TableRow& row : table.rows) {
    text += "| " + LevelName(row.mode, row.level) + " |";
    for (const Cell& c : row.cells) {
      // Dashes set a level that was not played apart from one that was never won, which shows 0.
      if (c.runs == 0) {
        text += " – | – | – |";
        continue;
      }
      std::snprintf(cell, sizeof cell, " %.0f | %.1f | %.2f |", 100.0 * c.WinRate(),
                    c.medianSeconds, c.throwsPerSegment);
      text += cell;
    }
    if (!row.cells.empty()) {
      const Cell& last = row.cells.back();
      if (last.hardestSegment > 0)
        std::snprintf(cell, sizeof cell, " %d: %.1f throws |", last.hardestSegment,
                      last.hardestThrows);
      else
        std::snprintf(cell, sizeof cell, " – |");
      text += cell;
    }
    text += "\n";
  }
  return text;
}

// Sums up each skill over the campaign. A drop is counted when the win rate falls by more than
// dropPoints percentage points from one played level to the next: 67 % followed by 0 % is a drop
// at 50 points but not at 70.
std::vector<Curve> Curves(const Table& table, double dropPoints) {
  std::vector<Curve> curves;
  for (size_t s = 0; s < table.skills.size(); ++s) {
    Curve curve;
    curve.skill = table.skills[s];
    double sum = 0.0;
    std::optional<double> previous;
    for (const TableRow& row : table.rows) {
      const Cell& c = row.cells[s];
      if (row.mode != Mode::Campaign || c.runs == 0)
        continue;
      ++curve.levels;
      sum += c.WinRate();
      if (previous && 100.0 * (*previous - c.WinRate()) > dropPoints)
        ++curve.drops;
      // Levels without runs do not get this far, so the next level is compared with the last one
      // that was played.
      previous = c.WinRate();
    }
    curve.meanWinRate = curve.levels > 0 ? sum / curve.levels : 0.0;
    curves.push_back(curve);
  }
  return curves;
}

// dropPoints is only printed here, so it must be the value Curves was called with, or the sentence
// would not match the count.
std::string FormatCurves(const std::vector<Curve>& curves, double dropPoints) {
  std::string text;
  char line[160];
  for (const Curve& c : curves) {
    std::snprintf(line, sizeof line,
                  "%s: %.1f %% won on average over %d campaign levels; the win rate falls by "
                  "more than %.0f points %d times\n",
                  c.skill.c_str(), 100.0 * c.meanWinRate, c.levels, dropPoints, c.drops);
    text += line;
  }
  return text;
}

// Gives one line per skill and level that was played, challenges included. The win rate is a share
// from 0 to 1, not a percentage: 2 wins in 3 runs are written as 0.6667.
std::string PlotCsv(const Table& table) {
  std::string text = "mode,level,skill,runs,win_rate,median_seconds\n";
  char line[160];
  for (const TableRow& row : table.rows) {
    for (size_t s = 0; s < table.skills.size(); ++s) {
      const Cell& c = row.cells[s];
      if (c.runs == 0)
        continue;
      std::snprintf(line, sizeof line, "%s,%d,%s,%d,%.4f,%.2f\n", ModeName(row.mode), row.level,
                    table.skills[s].c_str(), c.runs, c.WinRate(), c.medianSeconds);
      text += line;
    }
  }
  return text;
}

}  // namespace Balance
