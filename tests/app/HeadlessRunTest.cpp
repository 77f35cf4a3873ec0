// Runs the real executable headless, as a player's machine or CI would.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "framework/FrameworkModule.h"
#include "game/profile/Profile.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/routines/WhenAll.h"
#include "platform/serialize/Json.h"
#include "services/profile/Profile.h"

namespace {

// Outcome of one finished run, with standard output and standard error together in `output`.
struct RunResult {
  // Stays -1 unless the shell ended normally, so it cannot be mistaken for an exit code.
  int exitCode = -1;
  std::string output;
};

/// `prefix` goes before the binary (an `env` line, say).
RunResult RunKel(const std::string& args, const std::filesystem::path& scratch,
                 const std::string& prefix = "") {
  // The next run in the same folder overwrites this file, so the text is read into the result
  // before returning.
  const auto out = scratch / "output.txt";
  // Changing into the scratch folder makes relative paths such as shot.png land there. `args` goes
  // in unquoted for the shell to split, so callers quote the paths in it themselves. The error
  // stream is redirected last, so that it follows standard output into the file.
  const std::string command = "cd '" + scratch.string() + "' && " + prefix + " '" + KEL_BINARY +
                              "' " + args + " > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  RunResult run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

/// The rest of every line that holds `marker`, after it.
std::vector<std::string> After(const std::string& text, const std::string& marker) {
  std::vector<std::string> found;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const size_t from = at + marker.size();
    // With the marker "using ", the line "[Reward] using Ball12" yields "Ball12". On a last line
    // without a line break the length becomes huge, and substr cuts it to the end of the text.
    found.push_back(text.substr(from, text.find('\n', from) - from));
  }
  return found;
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

TEST(HeadlessRun, StartUpLogsBothVersionsInOrderAndCompletesOnceEveryRun) {
  KelTest::ScratchFolder data;
  // Both runs share one data folder, so the second starts on the files the first one left and must
  // log the same milestones.
  for (int run = 0; run < 2; ++run) {
    const RunResult r =
        RunKel("--headless --frames 300 --data-dir '" + data.path().string() + "'", data.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t corvix = r.output.find("Corvix version 7.1.2");
    const size_t kelvane = r.output.find("Kelvane version 19.5.4");
    ASSERT_NE(corvix, std::string::npos) << r.output;
    ASSERT_NE(kelvane, std::string::npos) << r.output;
    EXPECT_LT(corvix, kelvane);
    // Exactly one, so a start-up that completes twice fails as well as one that never does.
    EXPECT_EQ(Count(r.output, "Start-up complete"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "[E]"), 0u) << r.output;
  }
  EXPECT_TRUE(std::filesystem::exists(data.path() / "logs" / "kel.log"));
}

TEST(HeadlessRun, AFreshStartMakesANewPlayerAndReportsTheStartUpAndTheNextCountsASession) {
  KelTest::ScratchFolder data;
  const std::string args = "--headless --data-dir '" + data.path().string() + "'";
  RunResult r = RunKel(args, data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("[Profile] Loaded player profile. session: 1"), std::string::npos);
  EXPECT_NE(r.output.find("[Profile] Invoked first session"), std::string::npos);
  // The new player's record, as it was saved at the end of the run.
  const auto start = r.output.rfind("[Profile] Saved player profile");
  EXPECT_NE(start, std::string::npos) << r.output;

  std::vector<std::string> events;
  std::ifstream lines(data.path() / "events.jsonl");
  for (std::string line; std::getline(lines, line);) {
    // With exceptions turned off, a malformed line gives a discarded value, which the next check
    // reports together with the line itself.
    const auto json = Platform::Json::parse(line, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << line;
    // Lines recording other calls are skipped; only logged events are compared below.
    if (json.value("call", "") == "logEvent")
      events.push_back(json.value("event", ""));
  }
  // The whole list is compared, so a missing, extra or reordered event fails. It was collected
  // before the second run, whose events therefore cannot mix in.
  EXPECT_EQ(events, (std::vector<std::string>{"app_loading_open", "app_loading_profile",
                                              "app_loading_completed", "app_loading_closed"}));

  // The same data folder again: the saved player must be found, so the session count goes to 2 and
  // the first-session step does not happen again.
  r = RunKel(args + " --frames 300", data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("[Profile] Loaded player profile. session: 2"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("[Profile] Invoked first session"), std::string::npos);
}

TEST(HeadlessRun, TheScriptedPlayerPlaysLevelsThroughTheScreensAndARestartGoesOn) {
  KelTest::ScratchFolder data;
  const std::string args = "--headless --seed 1 --data-dir '" + data.path().string() + "'";
  const RunResult r = RunKel(args + " --autoplay 5", data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // One line per level played; a lost level is played again.
  int level = 1;
  int won = 0;
  // The search position only moves forward, so a replayed level must have a line of its own. If
  // level 1 is lost and then won, "Level 1: " is found twice, the second time after the first, and
  // "Level 2: " is looked for next.
  size_t at = 0;
  for (int played = 0; played < 5; ++played) {
    const std::string line = "Level " + std::to_string(level) + ": ";
    at = r.output.find(line, at);
    ASSERT_NE(at, std::string::npos) << "no line for level " << level << "\n" << r.output;
    // Now at the result, right behind the colon and space, where the next comparison expects
    // "won".
    at += line.size();
    if (r.output.compare(at, 3, "won") == 0) {
      ++level;
      ++won;
    }
  }
  // Keeps the test from passing on losses alone, which would never show the move to a next level.
  EXPECT_GE(won, 3) << r.output;
  // The program's own summary must agree with the wins counted from its lines.
  EXPECT_NE(r.output.find("Autoplay: 5 levels, " + std::to_string(won) + " won"), std::string::npos)
      << r.output;

  // The progress was saved: the next run starts where this one stopped.
  const RunResult again = RunKel(args + " --autoplay 1", data.path());
  ASSERT_EQ(again.exitCode, 0) << again.output;
  // `level` is the first one not yet won: after four wins in five it is 5, so the new run must
  // play level 5.
  EXPECT_NE(again.output.find("Level " + std::to_string(level) + ": "), std::string::npos)
      << again.output;
}

TEST(HeadlessRun, TheScriptedPlayerWatchesDrawnAdsToTheEndAndClosesThem) {
  // Ad cards drawn as in a window: nothing ends them but their close control.
  KelTest::ScratchFolder data;
  const auto services = data.path() / "services.json";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the game reads it.
  std::ofstream(services) << R"({"ads": {"overlay": "always", "seconds": 5}})";
  const RunResult r = RunKel("--headless --seed 1 --autoplay 2 --autoplay-ads --services '" +
                                 services.string() + "' --data-dir '" + data.path().string() + "'",
                             data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Both levels are reported only if the player got past the ads between them.
  EXPECT_NE(r.output.find("Autoplay: 2 levels"), std::string::npos) << r.output;
  // Watched to the end: the claim ad paid.
  EXPECT_NE(r.output.find(", reward earned"), std::string::npos) << r.output;
}

TEST(HeadlessRun, WithoutADisplayTheGameSaysSoAndRunsHeadlessOrStops) {
  struct Case {
    const char* args;
    int exitCode;
    const char* said;
  };
  // Without a display a plain run falls back to headless and succeeds. Asking for a window size or
  // a screenshot turns the same lack into exit code 2.
  const Case cases[] = {
      {"--frames 200", 0, "no display found; running headless"},
      {"--frames 200 --size 400x700", 2, "no display found"},
      {"--frames 200 --screenshot shot.png", 2, "no display found"},
  };
  for (const Case& c : cases) {
    KelTest::ScratchFolder data;
    // The display variables are removed from the environment, so the test behaves the same on a
    // desktop as on a machine without a screen.
    const RunResult r = RunKel(std::string(c.args) + " --data-dir '" + data.path().string() + "'",
                               data.path(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << c.args << "\n" << r.output;
    // The fallback message holds this phrase too, so one count fits all three cases: said once,
    // not repeated.
    EXPECT_EQ(Count(r.output, "no display found"), 1u) << r.output;
  }
}

TEST(HeadlessRun, AResourceFolderWithoutContentIsOneErrorNamingWhatIsMissing) {
  KelTest::ScratchFolder data;
  std::filesystem::create_directories(data.path() / "empty" / "Configs");
  // One file is present, so the folder exists and is not bare. The message must still name the
  // files that are lacking.
  std::ofstream(data.path() / "empty" / "Configs" / "Core.json") << "{}";
  const RunResult r =
      RunKel("--headless --frames 10 --resources '" + (data.path() / "empty").string() +
                 "' --data-dir '" + data.path().string() + "'",
             data.path());
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(
      r.output.find("cannot be played from: it has no Scenes/Main.scene, Configs/Config.json"),
      std::string::npos)
      << r.output;
}

TEST(HeadlessRun, ALevelCutShortByTheFrameLimitIsUnfinishedNotLost) {
  KelTest::ScratchFolder data;
  // 400 frames are enough to start the level but not to finish it, which the event checks below
  // confirm.
  const RunResult r = RunKel(
      "--headless --seed 1 --autoplay 1 --frames 400 --data-dir '" + data.path().string() + "'",
      data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The cut level still counts as played, but in a column of its own: 0 won, 0 lost and 1
  // unfinished add up to 1.
  EXPECT_NE(r.output.find("Autoplay: 1 levels, 0 won, 0 lost, 1 unfinished"), std::string::npos)
      << r.output;
  // The time played before the cut must be reported, not left at zero.
  EXPECT_EQ(r.output.find(", 0.0 game seconds"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("level_start"), std::string::npos) << r.output;
  // A start without an end is the expected record here; an end event would claim a result the
  // level never had.
  EXPECT_EQ(r.output.find("level_end"), std::string::npos) << r.output;
}

TEST(HeadlessRun, WithNoAdToShowTheScriptedPlayerTakesTheOtherWayOutOfEveryOffer) {
  // Level 3 ends a block (its chest's claim is an ad); level 10 brings the lucky spin, whose
  // second spin is an ad. Told "no ad", a person closes the offer; so does the scripted player.
  for (const char* level : {"3", "10"}) {
    // A fresh folder for each level, so progress from the level 3 run cannot change what the level
    // 10 run meets.
    KelTest::ScratchFolder data;
    const auto services = data.path() / "services.json";
    std::ofstream(services) << R"({"ads": {"rewarded": {"ready": false}}})";
    const RunResult r = RunKel(std::string("--headless --seed 4 --level ") + level +
                                   " --autoplay 2 --autoplay-ads --services '" + services.string() +
                                   "' --data-dir '" + data.path().string() + "'",
                               data.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Autoplay: 2 levels"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("given up"), std::string::npos) << r.output;
    // Proves that an ad was really asked for and refused. Without this the test could pass on a
    // run that met no offer at all.
    EXPECT_NE(r.output.find("No rewarded ready"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("kel_error"), std::string::npos) << r.output;
  }
}

/// The game profile a run left in `dataDir`, loaded as the next start would.
class SavedProfile : public KelTest::SceneFixture {
 protected:
  // Call this after the game process has ended, so the file is final. A failed assertion in here
  // leaves only this function; the test that called it goes on.
  void Load(const std::filesystem::path& dataDir) {
    // The game's own settings name and encipher the file.
    ASSERT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    Platform::EngineOptions options = DefaultOptions();
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    options.dataDir = dataDir;
    Restart(options);
    Corvix::RegisterModule();
    // The data type is set before loading, so that the saved file is read as the game's own
    // profile model.
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
    Platform::RunTask(Infrastructure::Profile::Load());
    Step(1);
  }

 private:
  // A member, not a local of Load, so the folder outlasts that call while the restarted engine
  // still has it as a resource root.
  KelTest::ScratchFolder catalogue_;
};

TEST_F(SavedProfile, ScriptedChestsOpenAndTheirItemsAreOwnedAndUsed) {
  // From level 3 every third level ends a block: its chest opens on the menu.
  KelTest::ScratchFolder data;
  const RunResult r = RunKel(
      "--headless --seed 2 --level 3 --autoplay 4 --autoplay-ads "
      "--data-dir '" +
          data.path().string() + "'",
      data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Count(r.output, "[E]"), 0u) << r.output;
  // START, tapped after the chest's popup closed, answers the first tap.
  EXPECT_EQ(Count(r.output, "did not answer"), 0u) << r.output;
  const std::vector<std::string> won = After(r.output, "[Reward] chest opened: ");
  const std::vector<std::string> used = After(r.output, "[Reward] using ");
  // Two empty lists would compare equal below, and the test would then prove nothing.
  ASSERT_FALSE(won.empty()) << r.output;
  // Compares order as well as content: items must be used in the order their chests gave them.
  EXPECT_EQ(used, won) << "every item won was put to use";

  Load(data.path());
  for (const std::string& sku : won)
    EXPECT_TRUE(Kel::Profile::Items::Exist(sku)) << sku;
  // The last one used is the one the player races with.
  const std::string& last = used.back();
  // The number starts at the first digit of the name: "Ball12" gives 12.
  const int value = std::stoi(last.substr(last.find_first_of("0123456789")));
  // The prefix decides which selection is compared; a name that starts with neither word is taken
  // for a trampoline.
  const int selected = last.starts_with("Ball")        ? Kel::Profile::BallId()
                       : last.starts_with("Character") ? Kel::Profile::CharacterId()
                                                       : Kel::Profile::TrampolineId();
  EXPECT_EQ(selected, value) << last;
}

TEST_F(SavedProfile, ScriptedChallengesAreEnteredFromTheMenuAndTheirProgressIsKept) {
  KelTest::ScratchFolder data;
  const RunResult r = RunKel(
      "--headless --seed 3 --level 12 --autoplay 2 --challenges "
      "--autoplay-ads --data-dir '" +
          data.path().string() + "'",
      data.path());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Count(r.output, "[E]"), 0u) << r.output;
  const std::vector<std::string> played = After(r.output, "[AutoPlay] Challenge ");
  ASSERT_EQ(played.size(), 2u) << r.output;
  // A new profile begins with the first challenge.
  EXPECT_TRUE(played[0].starts_with("1: ")) << played[0];
  EXPECT_NE(r.output.find("Autoplay: 2 challenges, "), std::string::npos) << r.output;
  int won = 0;
  // Counts the lines that report a win, for comparison with the saved profile.
  for (const std::string& line : played)
    won += line.find(": won in") != std::string::npos ? 1 : 0;
  Load(data.path());
  // The saved value moves on by one per win and not per try: one win and one loss leave it at 1.
  EXPECT_EQ(Kel::Profile::Challenge(), won) << r.output;
}

TEST(HeadlessRun, BadOptionsPrintTheReasonAndTheUsageAndExitWithTwo) {
  KelTest::ScratchFolder scratch;
  // A value that is no number, an unknown option and a folder that does not exist. The last has
  // valid syntax, yet must be refused in the same way.
  for (const char* args : {"--frames lots", "--no-such-option", "--resources /no/such/folder"}) {
    const RunResult r = RunKel(args, scratch.path());
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.output.find("kel: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Usage: kel"), std::string::npos) << r.output;
  }
  const RunResult help = RunKel("--help", scratch.path());
  // Help that was asked for is a success, unlike the same usage text printed after a mistake.
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--data-dir DIR"), std::string::npos);
}

}  // namespace
