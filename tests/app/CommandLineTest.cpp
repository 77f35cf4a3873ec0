/*
 * Hands argument lists without a program name to the command-line parser and checks the options or
 * the error text that come back. One test covers accepted input: separate and joined values,
 * options that may repeat, and the defaults an empty list leaves. The other walks a table of
 * refused lists and looks for a fragment of the message. An empty error means success, so lists
 * that carry values are checked for that before their options are read.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using App::ParseCommandLine;

TEST(CommandLine, ReadsEveryOptionInBothSpellings) {
  // Both spellings are mixed in one list, so an option that takes its value from the next argument
  // must consume exactly that one: 300 belongs to --frames, and --frame-time=0.02 is then read as
  // a new option.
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
  // The order is top, then bottom: "60,34" must give safeTop 60 and safeBottom 34.
  const auto notched = ParseCommandLine({"--safe-area", "60,34"});
  ASSERT_EQ(notched.error, "");
  EXPECT_EQ(notched.options.safeTop, 60);
  EXPECT_EQ(notched.options.safeBottom, 34);
  EXPECT_EQ(ParseCommandLine({}).options.safeTop, 0);
  EXPECT_TRUE(ParseCommandLine({"--help"}).options.help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).options.version);
  EXPECT_TRUE(ParseCommandLine({"--opened-from-notification"}).options.openedFromNotification);
  // The empty list proves the flag starts false; without it, a field that is simply true would
  // pass the line above.
  EXPECT_FALSE(ParseCommandLine({}).options.openedFromNotification);
  EXPECT_TRUE(ParseCommandLine({"--gallery"}).options.gallery);
  EXPECT_FALSE(ParseCommandLine({}).options.gallery);
  EXPECT_TRUE(ParseCommandLine({"--gles"}).options.gles);
  EXPECT_FALSE(ParseCommandLine({}).options.gles);
  EXPECT_DOUBLE_EQ(ParseCommandLine({}).options.frameTime, 1.0 / 60.0);
  // Repeated --console values are appended in the order given, in either spelling and with another
  // option in between. "profile display" stays one command, as the parser gets it as one argument.
  const auto scripted =
      ParseCommandLine({"--console", "help", "--debug-mode", "--console=profile display"});
  ASSERT_EQ(scripted.error, "");
  EXPECT_EQ(scripted.options.consoleCommands,
            (std::vector<std::string>{"help", "profile display"}));
  EXPECT_TRUE(scripted.options.debugMode);
  // The allowed counterpart of the --replay refusals in the table below: --headless and
  // --screenshot may go with it.
  const auto replayed = ParseCommandLine({"--replay=run.replay", "--headless", "--screenshot=x"});
  ASSERT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.options.replayFile, "run.replay");
  const auto recorded = ParseCommandLine({"--record", "run.replay", "--autoplay", "2"});
  ASSERT_EQ(recorded.error, "");
  EXPECT_EQ(recorded.options.recordFile, "run.replay");
  EXPECT_FALSE(ParseCommandLine({}).options.debugMode);
  const auto lab = ParseCommandLine(
      {"--autoplay", "1", "--skill", "novice", "--report=r.jsonl", "--challenge", "3"});
  ASSERT_EQ(lab.error, "");
  EXPECT_EQ(lab.options.skill, "novice");
  EXPECT_EQ(lab.options.report, "r.jsonl");
  EXPECT_EQ(lab.options.challenge, 3);
  const auto shown = ParseCommandLine({"--show", "win", "--date=1767268800"});
  ASSERT_EQ(shown.error, "");
  EXPECT_EQ(shown.options.show, "win");
  EXPECT_EQ(shown.options.date, 1767268800);
  // The date is optional, so "not given" stays distinct from a date of 0.
  EXPECT_FALSE(ParseCommandLine({}).options.date.has_value());
}

TEST(CommandLine, RefusesBadInputWithAClearReason) {
  struct Case {
    std::vector<std::string> args;
    // A fragment that must occur somewhere in the error, not the whole message.
    const char* mention;
  };
  // Rows that mention just the option's name accept any wording that names it. 4294967296 is one
  // more than a 32-bit unsigned number holds, so it must be refused, not wrapped to 0. The first
  // bad --date has a letter O among its digits, and "12x" starts as a valid number, so reading
  // only the leading digits is not enough.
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
      {{"--gles=1"}, "takes no value"},
      {{"--safe-area", "60"}, "--safe-area needs TOP,BOTTOM"},
      {{"--safe-area", "-1,0"}, "--safe-area"},
      {{"--safe-area", "60,x"}, "--safe-area"},
      {{"--skill", "novice"}, "--skill needs --autoplay"},
      {{"--autoplay", "1", "--skill", ""}, "--skill needs a skill name"},
      {{"--report", "r.jsonl"}, "--report needs --autoplay"},
      {{"--challenge", "0"}, "--challenge needs a challenge number from 1"},
      {{"--show", ""}, "--show needs a screen's name"},
      {{"--show", "menu", "--autoplay", "1"}, "does not go with --autoplay"},
      {{"--date", "17672688O0"}, "--date"},
      {{"--date", "-5"}, "--date"},
      {{"--date", "99999999999999"}, "--date"},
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
    // An accepted list leaves the error empty, where no fragment can be found, so wrongly accepted
    // input fails here too.
    EXPECT_NE(r.error.find(c.mention), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

}  // namespace
