#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using App::ParseCommandLine;

TEST(CommandLine, ReadsEveryOptionInBothSpellings) {
  const auto r = ParseCommandLine({"--headless", "--frames", "300", "--frame-time=0.02", "--seed",
                                   "42", "--data-dir", "/tmp/d", "--resources=/tmp/r"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 300);
  EXPECT_DOUBLE_EQ(r.options.frameTime, 0.02);
  EXPECT_EQ(r.options.seed, 42u);
  EXPECT_EQ(r.options.dataDir, "/tmp/d");
  EXPECT_EQ(r.options.resourcesDir, "/tmp/r");
  const auto sized = ParseCommandLine({"--size", "720x1280", "--screenshot", "shot.png"});
  ASSERT_EQ(sized.error, "");
  EXPECT_EQ(sized.options.width, 720);
  EXPECT_EQ(sized.options.height, 1280);
  EXPECT_EQ(sized.options.screenshot, "shot.png");
  EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).options.version);
  EXPECT_TRUE(ParseCommandLine({"--opened-from-notification"}).options.openedFromNotification);
  EXPECT_FALSE(ParseCommandLine({}).options.openedFromNotification);
  EXPECT_TRUE(ParseCommandLine({"--gallery"}).options.gallery);
  EXPECT_FALSE(ParseCommandLine({}).options.gallery);
  EXPECT_DOUBLE_EQ(ParseCommandLine({}).options.frameTime, 1.0 / 60.0);
  const auto scripted =
      ParseCommandLine({"--console", "help", "--debug-mode", "--console=profile display"});
  ASSERT_EQ(scripted.error, "");
  EXPECT_EQ(scripted.options.consoleCommands,
            (std::vector<std::string>{"help", "profile display"}));
  EXPECT_TRUE(scripted.options.debugMode);
  const auto replayed = ParseCommandLine({"--replay=run.replay", "--headless", "--screenshot=x"});
  ASSERT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.options.replayFile, "run.replay");
  const auto recorded = ParseCommandLine({"--record", "run.replay", "--autoplay", "2"});
  ASSERT_EQ(recorded.error, "");
  EXPECT_EQ(recorded.options.recordFile, "run.replay");
  EXPECT_FALSE(ParseCommandLine({}).options.debugMode);
}

TEST(CommandLine, RefusesBadInputWithAClearReason) {
  struct Case {
    std::vector<std::string> args;
    const char* mention;
  };
  const std::vector<Case> cases = {
      {{"--fly"}, "unknown option \"--fly\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--frame-time", "0"}, "--frame-time"},
      {{"--frame-time", "nan"}, "--frame-time"},
      {{"--frame-time", "5"}, "--frame-time"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--headless=yes"}, "takes no value"},
      {{"--opened-from-notification=1"}, "takes no value"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--console"}, "--console needs a value"},
      {{"--console", ""}, "--console needs a command line"},
      {{"--debug-mode=1"}, "takes no value"},
      {{"--gallery=1"}, "takes no value"},
      {{"--record"}, "--record needs a value"},
      {{"--replay", ""}, "--replay needs a file"},
      {{"--replay", "a", "--record", "b"}, "do not go together"},
      {{"--record", "a", "--resources", "r"}, "leave out --resources"},
      {{"--replay", "a", "--seed", "3"}, "--replay takes only --headless"},
      {{"--replay", "a", "--autoplay", "1"}, "--replay takes only --headless"},
      {{"--replay", "a", "--data-dir", "d"}, "--replay takes only --headless"},
      {{"--replay", "a", "--size", "100x100"}, "--replay takes only --headless"},
  };
  for (const Case& c : cases) {
    const auto r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.mention), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

}  // namespace
