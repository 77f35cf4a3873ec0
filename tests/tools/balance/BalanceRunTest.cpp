// kel-balance end to end: two shards of a small sweep through the real game, merged into one
// table with its plot.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "tools/balance/Lab.h"

namespace {

// exitCode is -1 when the command did not end by a normal exit, so a run killed by a signal cannot
// pass for a success with code 0.
struct Result {
  int exitCode = -1;
  std::string output;
};

// Runs the tool with the scratch folder as its working directory, so a relative name such as
// shard1.csv lands there and a later call can read it back.
Result Lab(const std::string& args, const std::filesystem::path& scratch) {
  const auto out = scratch / "output.txt";
  // The redirection to the file has to stand before 2>&1: that way the error stream follows into
  // the same file and output holds both. The single quotes keep a path with spaces in one piece.
  const std::string command = "cd '" + scratch.string() + "' && '" + KEL_BALANCE_BINARY + "' " +
                              args + " > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  Result r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  r.output = text.str();
  return r;
}

TEST(BalanceRun, TwoShardsPlayEveryRunOnceAndMergeIntoTheTableAndThePlot) {
  KelTest::ScratchFolder scratch;
  // ReadCsv appends to rows, so after the loop it holds the rows of both shards.
  std::vector<Balance::Row> rows;
  for (int k = 1; k <= 2; ++k) {
    const Result r = Lab("--levels 1-2 --seeds 2 --jobs 4 --shard " + std::to_string(k) +
                             "/2 --csv shard" + std::to_string(k) + ".csv",
                         scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // With no skills named, 2 levels × 2 seeds × 3 skills make 12 runs, and each of the two shards
    // takes 6.
    EXPECT_NE(r.output.find("6 runs (shard " + std::to_string(k) + "/2 of 12)"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("runs per second"), std::string::npos) << r.output;
    std::string error;
    ASSERT_TRUE(Balance::ReadCsv((scratch.path() / ("shard" + std::to_string(k) + ".csv")).string(),
                                 rows, error))
        << error;
  }
  ASSERT_EQ(rows.size(), 12u);
  std::set<std::string> runs;
  for (const Balance::Row& row : rows) {
    EXPECT_TRUE(row.result == "won" || row.result == "lost") << Balance::ToCsv(row);
    EXPECT_GT(row.seconds, 0.0) << Balance::ToCsv(row);
    EXPECT_GT(row.throws, 0) << Balance::ToCsv(row);
    EXPECT_FALSE(row.segmentThrows.empty()) << Balance::ToCsv(row);
    runs.insert(std::to_string(row.run.level) + " " + row.run.skill + " " +
                std::to_string(row.run.seed));
  }
  // The set drops repeats, so 12 distinct keys out of 12 rows prove that no run was played by both
  // shards.
  EXPECT_EQ(runs.size(), 12u);
  // Level 1 is raced alone: nobody can lose it.
  for (const Balance::Row& row : rows) {
    if (row.run.level == 1) {
      EXPECT_EQ(row.result, "won") << Balance::ToCsv(row);
    }
  }

  const Result merged = Lab("--merge shard1.csv shard2.csv --plot curve.svg", scratch.path());
  ASSERT_EQ(merged.exitCode, 0) << merged.output;
  EXPECT_NE(merged.output.find("Merged 12 runs from 2 files"), std::string::npos) << merged.output;
  // 100 is the win rate in the first skill's column, in step with the level 1 rows checked above.
  EXPECT_NE(merged.output.find("| 1 | 100 |"), std::string::npos) << merged.output;
  EXPECT_NE(merged.output.find("| 2 |"), std::string::npos) << merged.output;
  std::ifstream svg(scratch.path() / "curve.svg");
  std::stringstream text;
  text << svg.rdbuf();
  EXPECT_NE(text.str().find("<svg"), std::string::npos);
  EXPECT_NE(text.str().find("win rate"), std::string::npos);

  // The name is well formed but belongs to no skill, so the refusal has to come from looking it
  // up, not from its spelling.
  const Result refused = Lab("--levels 1 --seeds 1 --skills nobody --csv x.csv", scratch.path());
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.output.find("no skill \"nobody\""), std::string::npos) << refused.output;
}

}  // namespace
