// The balance lab's bookkeeping: which runs a sweep and its shards make, rows to CSV and back,
// and the table, the same from one file as from the merged files of shards.
#include "tools/balance/Lab.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

namespace {

using Balance::Mode;
using Balance::Row;

// Builds a row whose totals follow from segmentThrows, so the fields cannot contradict each other:
// {1, 4, 2} gives 3 segments, 7 throws and, by whole-number division, 3 hits. The pickups and ads
// are fixed non-zero numbers, so a field lost on the way through the CSV would show.
Row Made(Mode mode, int level, const std::string& skill, uint32_t seed, const std::string& result,
         double seconds, std::vector<int> segmentThrows) {
  Row row;
  row.run = {mode, level, skill, seed};
  row.result = result;
  row.seconds = seconds;
  row.segmentThrows = std::move(segmentThrows);
  row.segments = static_cast<int>(row.segmentThrows.size());
  for (const int n : row.segmentThrows)
    row.throws += n;
  row.hits = row.throws / 2;
  row.gems = 10;
  row.coins = 3;
  row.chests = 1;
  row.ads = 2;
  return row;
}

TEST(BalanceLab, ListsOfLevelsShardsAndSkillsAreReadOrRefused) {
  EXPECT_EQ(Balance::ParseRange("1-3"), (std::vector<int>{1, 2, 3}));
  // The order of first mention is kept, and the second 2, already covered by 1-2, is dropped.
  EXPECT_EQ(Balance::ParseRange("5,1-2,2"), (std::vector<int>{5, 1, 2}));
  EXPECT_EQ(Balance::ParseRange("30"), (std::vector<int>{30}));
  // These cover numbers below 1, a range that runs backwards, missing ends and leftover text. In
  // "1-2-3" the split is at the first dash, and "2-3" is then not a number.
  for (const char* bad : {"", "0", "3-1", "1-", "-2", "a", "1,,2", "1-2-3", "2.5"})
    EXPECT_FALSE(Balance::ParseRange(bad)) << bad;
  EXPECT_EQ(Balance::ParseShard("2/4"), std::make_pair(2, 4));
  EXPECT_EQ(Balance::ParseShard("1/1"), std::make_pair(1, 1));
  // A shard counts from 1 to the number of shards, so 0/4 and 5/4 are both outside.
  for (const char* bad : {"0/4", "5/4", "2", "2/", "/4", "a/b", "2/4/1"})
    EXPECT_FALSE(Balance::ParseShard(bad)) << bad;
  EXPECT_EQ(Balance::ParseSkillList("perfect,novice,perfect"),
            (std::vector<std::string>{"perfect", "novice"}));
  // The last one splits at its comma into a good name and one with a quote in it, and a single bad
  // name refuses the whole list.
  for (const char* bad : {"", "a,,b", "good,bad name", "comma,in\"quote"})
    EXPECT_FALSE(Balance::ParseSkillList(bad)) << bad;
}

TEST(BalanceLab, ShardsSplitTheSweepIntoDisjointEvenSlicesThatCoverIt) {
  // 3 campaign levels and 2 challenges, each with 2 skills and 5 seeds: (3 + 2) × 2 × 5 = 50 runs.
  const std::vector<Balance::Run> all =
      Balance::Plan({1, 2, 3}, {1, 2}, {"perfect", "novice"}, 5, 1);
  ASSERT_EQ(all.size(), 50u);
  // Later levels first, challenges after the campaign.
  EXPECT_EQ(all.front().level, 3);
  EXPECT_EQ(all.front().mode, Mode::Campaign);
  EXPECT_EQ(all.back().mode, Mode::Challenge);
  // A multiset keeps repeats, so a run dealt to two shards would make seen differ from expected
  // just as a forgotten one would.
  std::multiset<std::string> seen;
  auto key = [](const Balance::Run& r) {
    return std::string(Balance::ModeName(r.mode)) + " " + std::to_string(r.level) + " " + r.skill +
           " " + std::to_string(r.seed);
  };
  for (int k = 1; k <= 4; ++k) {
    const std::vector<Balance::Run> slice = Balance::Shard(all, k, 4);
    // 50 runs over 4 shards cannot be even: shards 1 and 2 get 13, shards 3 and 4 get 12.
    EXPECT_TRUE(slice.size() == 12u || slice.size() == 13u) << k;
    for (const Balance::Run& r : slice)
      seen.insert(key(r));
  }
  std::multiset<std::string> expected;
  for (const Balance::Run& r : all)
    expected.insert(key(r));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Balance::Shard(all, 1, 1).size(), all.size());
}

TEST(BalanceLab, ARowSurvivesTheCsvAndABadLineSaysWhatIsWrong) {
  // The three rows sit at the edges of the format: a seed too large for a signed 32-bit integer,
  // an empty segment list, which is written as an empty last field, and a list holding a single 0,
  // which must not be mistaken for an empty one.
  for (const Row& row : {Made(Mode::Campaign, 12, "regular", 7, "won", 61.25, {1, 4, 2}),
                         Made(Mode::Challenge, 3, "novice", 4000000000u, "lost", 0.0, {}),
                         Made(Mode::Campaign, 1, "perfect", 0, "failed", 0.0, {0})}) {
    const std::string line = Balance::ToCsv(row);
    std::string why;
    const auto back = Balance::FromCsv(line, &why);
    ASSERT_TRUE(back) << line << ": " << why;
    // Writing the row that was read must give the same text again, which covers the fields not
    // compared one by one below.
    EXPECT_EQ(Balance::ToCsv(*back), line);
    EXPECT_EQ(back->run.level, row.run.level);
    EXPECT_EQ(back->run.mode, row.run.mode);
    EXPECT_EQ(back->run.seed, row.run.seed);
    EXPECT_EQ(back->segmentThrows, row.segmentThrows);
    EXPECT_EQ(back->ads, row.ads);
  }
  struct Bad {
    const char* line;
    const char* mention;
  };
  // Apart from the first, which is one field short, each line has all 14 fields and spoils just
  // one, so the error can only come from that field. Fields are counted from 1 in the message: the
  // x is the eighth, the hits.
  const Bad cases[] = {
      {"campaign,1,perfect,1,won,1.0,1,1,0,0,0,0,1", "13 fields"},
      {"bonus,1,perfect,1,won,1.0,1,1,0,0,0,0,1,1", "mode"},
      {"campaign,0,perfect,1,won,1.0,1,1,0,0,0,0,1,1", "level"},
      {"campaign,1,per fect,1,won,1.0,1,1,0,0,0,0,1,1", "skill"},
      {"campaign,1,perfect,-1,won,1.0,1,1,0,0,0,0,1,1", "seed"},
      {"campaign,1,perfect,1,draw,1.0,1,1,0,0,0,0,1,1", "result"},
      {"campaign,1,perfect,1,won,soon,1,1,0,0,0,0,1,1", "seconds"},
      {"campaign,1,perfect,1,won,1.0,1,x,0,0,0,0,1,1", "field 8"},
      {"campaign,1,perfect,1,won,1.0,1,1,0,0,0,0,1,1 -2", "segment throws"},
  };
  for (const Bad& c : cases) {
    std::string why;
    EXPECT_FALSE(Balance::FromCsv(c.line, &why)) << c.line;
    EXPECT_NE(why.find(c.mention), std::string::npos) << c.line << ": " << why;
  }
}

TEST(BalanceLab, TheGamesReportBecomesARowOnlyWhenItIsAboutTheRunAsked) {
  const Balance::Run run{Mode::Challenge, 2, "novice", 9};
  // The report carries neither skill nor seed; the row takes those from the run that was asked
  // for.
  const nlohmann::json good = {
      {"mode", "challenge"}, {"level", 2}, {"result", "lost"}, {"seconds", 33.5},
      {"throws", 7},         {"hits", 3},  {"gems", 0},        {"coins", 0},
      {"chests", 0},         {"ads", 1},   {"segments", 4},    {"segmentThrows", {2, 5}}};
  const Row row = Balance::FromReport(run, &good);
  EXPECT_EQ(row.result, "lost");
  EXPECT_DOUBLE_EQ(row.seconds, 33.5);
  EXPECT_EQ(row.throws, 7);
  EXPECT_EQ(row.ads, 1);
  EXPECT_EQ(row.segmentThrows, (std::vector<int>{2, 5}));
  EXPECT_EQ(row.run.skill, "novice");
  // Each copy spoils one thing: the wrong level, the wrong mode, or no result at all. All three
  // must end as failed instead of being booked under the run asked for.
  nlohmann::json otherLevel = good;
  otherLevel["level"] = 3;
  nlohmann::json campaign = good;
  campaign["mode"] = "campaign";
  nlohmann::json noResult = good;
  noResult.erase("result");
  for (const nlohmann::json* bad : {&otherLevel, &campaign, &noResult})
    EXPECT_EQ(Balance::FromReport(run, bad).result, "failed") << bad->dump();
  // A null pointer stands for a run that left no report.
  EXPECT_EQ(Balance::FromReport(run, nullptr).result, "failed");
}

// A small sweep whose figures can be worked out by hand. It has a failed run, an odd and an even
// number of times for a median, a skill that played only one level, and a challenge sharing its
// number with a campaign level.
std::vector<Row> Sweep() {
  return {
      Made(Mode::Campaign, 1, "regular", 1, "won", 10.0, {1, 1}),
      Made(Mode::Campaign, 1, "regular", 2, "won", 12.0, {1, 3}),
      Made(Mode::Campaign, 1, "regular", 3, "lost", 30.0, {2, 9}),
      Made(Mode::Campaign, 1, "regular", 4, "failed", 0.0, {}),
      Made(Mode::Campaign, 1, "novice", 1, "lost", 40.0, {4}),
      Made(Mode::Campaign, 2, "regular", 1, "lost", 50.0, {3, 3, 3}),
      Made(Mode::Campaign, 2, "regular", 2, "lost", 52.0, {3, 3, 3}),
      Made(Mode::Campaign, 3, "regular", 1, "won", 20.0, {1}),
      Made(Mode::Challenge, 1, "regular", 1, "won", 15.0, {2, 2}),
  };
}

TEST(BalanceLab, TheTableGivesWinRatesMediansAndThrowsPerClearedSegment) {
  const Balance::Table table = Balance::BuildTable(Sweep(), {"perfect", "regular", "novice"});
  // A skill that played nothing gets no column.
  EXPECT_EQ(table.skills, (std::vector<std::string>{"regular", "novice"}));
  // Campaign levels 1, 2 and 3, then challenge 1 in a row of its own although level 1 exists in
  // the campaign too.
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows.back().mode, Mode::Challenge);
  const Balance::Cell& one = table.rows[0].cells[0];
  EXPECT_EQ(one.runs, 3);  // the failed run is left out
  EXPECT_EQ(one.failed, 1);
  EXPECT_EQ(one.wins, 2);
  EXPECT_DOUBLE_EQ(one.medianSeconds, 12.0);
  // Cleared: 1+1, 1+3 and the lost run's first segment (2); its last, 9, was not cleared.
  EXPECT_DOUBLE_EQ(one.throwsPerSegment, 8.0 / 5.0);
  // Here the lost run's last segment does count: segment 2 averages (1 + 3 + 9) / 3 = 4.33 throws
  // against (1 + 1 + 2) / 3 = 1.33 for segment 1.
  EXPECT_EQ(one.hardestSegment, 2);
  EXPECT_DOUBLE_EQ(one.hardestThrows, 13.0 / 3.0);
  EXPECT_DOUBLE_EQ(table.rows[1].cells[0].medianSeconds, 51.0);  // an even count: the middle two
  // Novice never played level 2, but its cell is still there, so that cells and skills keep the
  // same index.
  EXPECT_EQ(table.rows[1].cells[1].runs, 0);
  const std::vector<Balance::Curve> curves = Balance::Curves(table);
  ASSERT_EQ(curves.size(), 2u);
  // Regular: 2/3, 0, 1 over the campaign; one fall (67 to 0), challenges left out.
  EXPECT_EQ(curves[0].levels, 3);
  EXPECT_NEAR(curves[0].meanWinRate, (2.0 / 3.0 + 0.0 + 1.0) / 3.0, 1e-9);
  EXPECT_EQ(curves[0].drops, 1);
  // The fall from level 1 to level 2 is 66.7 points, which is not more than 70.
  EXPECT_EQ(Balance::Curves(table, 70.0)[0].drops, 0);
  const std::string text = Balance::FormatTable(table);
  // After regular's three columns come novice's: no wins, a median of 40 s, and 0.00 throws
  // because its only segment was not cleared. The last column is about novice too, the last skill
  // in the order, whose single segment took 4 throws.
  EXPECT_NE(text.find("| 1 | 67 | 12.0 | 1.60 | 0 | 40.0 | 0.00 | 1: 4.0 throws |"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("| C1 |"), std::string::npos) << text;
  EXPECT_NE(Balance::PlotCsv(table).find("campaign,1,regular,3,0.6667,12.00"), std::string::npos)
      << Balance::PlotCsv(table);
}

TEST(BalanceLab, ShardFilesMergeIntoTheSameTableAsOneFile) {
  KelTest::ScratchFolder scratch;
  const std::vector<Row> rows = Sweep();
  std::vector<std::string> files;
  for (int k = 1; k <= 3; ++k) {
    const std::string path = (scratch.path() / ("shard-" + std::to_string(k) + ".csv")).string();
    std::ofstream out(path);
    out << Balance::CsvHeader() << '\n';
    // Deals the rows out in turn: 0, 3, 6 to the first file, 1, 4, 7 to the second and 2, 5, 8 to
    // the third. The merged rows therefore come back in another order than the sweep's, and the
    // table must not depend on it.
    for (size_t i = static_cast<size_t>(k - 1); i < rows.size(); i += 3)
      out << Balance::ToCsv(rows[i]) << '\n';
    files.push_back(path);
  }
  std::vector<Row> merged;
  std::string error;
  for (const std::string& file : files)
    ASSERT_TRUE(Balance::ReadCsv(file, merged, error)) << error;
  ASSERT_EQ(merged.size(), rows.size());
  // The skills' order is given, so the columns do not follow from which file is read first.
  const std::vector<std::string> order = {"regular", "novice"};
  EXPECT_EQ(Balance::FormatTable(Balance::BuildTable(merged, order)),
            Balance::FormatTable(Balance::BuildTable(rows, order)));

  const std::string headless = (scratch.path() / "headless.csv").string();
  // The unnamed stream closes at the end of this statement, so the row is on disk before ReadCsv
  // opens the file.
  std::ofstream(headless) << Balance::ToCsv(rows[0]) << '\n';
  std::vector<Row> none;
  EXPECT_FALSE(Balance::ReadCsv(headless, none, error));
  EXPECT_NE(error.find("header"), std::string::npos) << error;
  const std::string broken = (scratch.path() / "broken.csv").string();
  std::ofstream(broken) << Balance::CsvHeader() << "\ncampaign,1\n";
  EXPECT_FALSE(Balance::ReadCsv(broken, none, error));
  EXPECT_NE(error.find("broken.csv:2"), std::string::npos) << error;
  EXPECT_FALSE(Balance::ReadCsv((scratch.path() / "missing.csv").string(), none, error));
}

}  // namespace
