// Runs the real executable headless, as a player's machine or CI would.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunKel(const std::string& args, const std::filesystem::path& scratch) {
  const auto out = scratch / "output.txt";
  const std::string command =
      std::string("'") + KEL_BINARY + "' " + args + " > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  RunResult run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

TEST(HeadlessRun, StartUpLogsBothVersionsInOrderAndCompletesOnceEveryRun) {
  KelTest::ScratchFolder data;
  for (int run = 0; run < 2; ++run) {
    const RunResult r =
        RunKel("--headless --frames 300 --data-dir '" + data.path().string() + "'", data.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t corvix = r.output.find("Corvix version 7.1.2");
    const size_t kelvane = r.output.find("Kelvane version 19.5.4");
    ASSERT_NE(corvix, std::string::npos) << r.output;
    ASSERT_NE(kelvane, std::string::npos) << r.output;
    EXPECT_LT(corvix, kelvane);
    EXPECT_EQ(Count(r.output, "Start-up complete"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "[E]"), 0u) << r.output;
  }
  EXPECT_TRUE(std::filesystem::exists(data.path() / "logs" / "kel.log"));
}

TEST(HeadlessRun, BadOptionsPrintTheReasonAndTheUsageAndExitWithTwo) {
  KelTest::ScratchFolder scratch;
  for (const char* args : {"--frames lots", "--no-such-option", "--resources /no/such/folder"}) {
    const RunResult r = RunKel(args, scratch.path());
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.output.find("kel: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Usage: kel"), std::string::npos) << r.output;
  }
  const RunResult help = RunKel("--help", scratch.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--data-dir DIR"), std::string::npos);
}

}  // namespace
