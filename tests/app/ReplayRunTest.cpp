// Recorded runs play back exactly: the replays kept with the tests end in their stored hashes
// (so a change that alters play names the replay it changed), input of every kind comes back in
// the frame it took effect, a run recorded in a window plays back headless, and a tampered,
// foreign or damaged file is told apart and reported in one line.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "app/Boot.h"
#include "app/replay/ReplayFile.h"
#include "app/replay/ReplayRun.h"
#include "platform/engine/Engine.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string output;
};

/// The executable with `args`, standard output and error together; `prefix` goes before it.
RunResult RunKel(const std::string& args, const fs::path& scratch, const std::string& prefix = "") {
  const fs::path out = scratch / "output.txt";
  const std::string command = "cd '" + scratch.string() + "' && " + prefix + " '" + KEL_BINARY +
                              "' " + args + " > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  RunResult run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = Platform::Files::ReadFile(out).value_or("");
  return run;
}

std::string Text(const fs::path& file) {
  return Platform::Files::ReadFile(file).value_or("");
}

void Save(const fs::path& file, const std::string& text) {
  ASSERT_TRUE(Platform::Files::WriteFileAtomically(file, text));
}

std::vector<fs::path> StoredReplays() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(KEL_REPLAYS, ec)) {
    if (entry.path().extension() == ".replay")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty())
      lines.push_back(line);
  }
  return lines;
}

TEST(ReplayRun, TheStoredReplaysPlayBackToTheirRecordedHashes) {
  const std::vector<fs::path> replays = StoredReplays();
  ASSERT_GE(replays.size(), 3u) << "the replays kept in " << KEL_REPLAYS << " are missing";
  bool window = false;
  for (const fs::path& replay : replays) {
    KelTest::ScratchFolder scratch;
    const RunResult run = RunKel("--replay '" + replay.string() + "' --headless", scratch.path());
    EXPECT_EQ(run.exitCode, 0)
        << "Play has changed: the replay " << replay.filename().string()
        << " no longer plays back as it was recorded. If the change is meant to alter play, "
           "record the replays again with tests/replays/record (docs/replays.md); if not, find "
           "what changed play. The playback said:\n"
        << run.output;
    EXPECT_NE(run.output.find("matches the recording"), std::string::npos);
    window = window || Text(replay).find("\"frameTime\": null") != std::string::npos;
  }
  EXPECT_TRUE(window) << "none of the stored replays was recorded in a window";
}

/// The frame of the `n`-th pointer press (from 0) in a replay's text, and where it stands.
struct Press {
  int64_t frame = 0;
  size_t at = std::string::npos;
  size_t length = 0;
};

Press NthPress(const std::string& text, int n) {
  const std::string marker = ",\"down\",0,";
  size_t found = text.find(marker);
  for (int i = 0; i < n && found != std::string::npos; ++i)
    found = text.find(marker, found + 1);
  if (found == std::string::npos)
    return {};
  const size_t at = text.rfind('[', found) + 1;
  return {std::stoll(text.substr(at, found - at)), at, found - at};
}

/// The whole number right after `marker` in `text`, or -1.
int64_t NumberAfter(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  if (at == std::string::npos)
    return -1;
  const size_t from = at + marker.size();
  const size_t end = text.find_first_not_of("0123456789", from);
  if (end == from)
    return -1;
  return std::stoll(text.substr(from, end - from));
}

/// The "0x" and 16 digits right after `marker`, or empty.
std::string HashAfter(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size(), 18);
}

std::string NegativeFrames(std::string text) {
  const std::string marker = "\"frames\": ";
  const size_t from = text.find(marker) + marker.size();
  text.replace(from, text.find(',', from) - from, "-4");
  return text;
}

TEST(ReplayRun, AThrowMovedToAnotherFrameIsReportedByTheFirstFrameThatDiffers) {
  const fs::path level = fs::path(KEL_REPLAYS) / "level-3.replay";
  std::string text = Text(level);
  ASSERT_FALSE(text.empty()) << level;
  // The first press starts the level from the menu; the second is the first throw.
  const Press start = NthPress(text, 0);
  const Press throwPress = NthPress(text, 1);
  ASSERT_NE(throwPress.at, std::string::npos) << "no throw in " << level;
  ASSERT_GT(throwPress.frame, start.frame);
  // Pressed 20 frames later (the release follows on its own, as the press waits).
  text.replace(throwPress.at, throwPress.length, std::to_string(throwPress.frame + 20));
  const size_t release = text.find("\"up\"", throwPress.at);
  ASSERT_NE(release, std::string::npos);
  const size_t releaseFrame = text.rfind('[', release) + 1;
  text.replace(releaseFrame, text.find(',', releaseFrame) - releaseFrame,
               std::to_string(throwPress.frame + 21));

  KelTest::ScratchFolder scratch;
  Save(scratch.path() / "tampered.replay", text);
  const RunResult run = RunKel("--replay tampered.replay --headless", scratch.path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const int64_t frame = NumberAfter(run.output, "the state first differs by frame ");
  ASSERT_GT(frame, 0) << run.output;
  // Not before the throw that moved, and at the first checkpoint or the one after it.
  EXPECT_GT(frame, throwPress.frame) << run.output;
  EXPECT_LE(frame, throwPress.frame + 2 * App::Replays::kCheckpointEvery) << run.output;
  EXPECT_NE(run.output.find("does not match the recording"), std::string::npos) << run.output;
}

TEST(ReplayRun, AFileThatCannotBePlayedIsOneLineAndExitTwo) {
  const std::string good = Text(fs::path(KEL_REPLAYS) / "level-3.replay");
  ASSERT_FALSE(good.empty());
  const std::string version = App::Replays::BuildVersion();
  std::string foreign = good;
  foreign.replace(foreign.find(version), version.size(), "kel 0.0.1 (Corvix 1, Kelvane 1)");
  struct Case {
    const char* what;
    std::string text;  // none: the file is not there
    const char* mention;
  };
  const std::vector<Case> cases = {
      {"another build's", foreign, "recorded by kel 0.0.1 (Corvix 1, Kelvane 1), but this is"},
      {"cut in half", good.substr(0, good.size() / 2), "not a JSON object"},
      {"garbage", std::string("\0\x01\xfe{{[[\"", 9), "not a JSON object"},
      {"empty", "", "not a JSON object"},
      {"with a negative frame count", NegativeFrames(good), "\"frames\" is out of range"},
      {"missing", "", "cannot read the replay"},
  };
  for (const Case& c : cases) {
    KelTest::ScratchFolder scratch;
    if (std::string(c.what) != "missing")
      Save(scratch.path() / "bad.replay", c.text);
    const RunResult run = RunKel("--replay bad.replay --headless", scratch.path());
    EXPECT_EQ(run.exitCode, 2) << c.what << ":\n" << run.output;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 1u) << c.what << ":\n" << run.output;
    EXPECT_TRUE(lines[0].starts_with("kel: ")) << lines[0];
    EXPECT_NE(lines[0].find("bad.replay"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.mention), std::string::npos) << c.what << ": " << lines[0];
  }
}

TEST(ReplayRun, ARunRecordedInAWindowPlaysBackHeadlessToTheSameHash) {
  KelTest::ScratchFolder scratch;
  const RunResult recorded = RunKel(
      "--size 270x480 --seed 5 --level 3 --autoplay 1 --frames 240 --data-dir data "
      "--record window.replay",
      scratch.path(), "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
  EXPECT_NE(recorded.output.find("Recorded 240 frames to "), std::string::npos) << recorded.output;
  const std::string hash = HashAfter(recorded.output, "final state hash ");
  ASSERT_EQ(hash.size(), 18u) << recorded.output;
  const std::string text = Text(scratch.path() / "window.replay");
  // A window's frames take what they take: the clock of each is written down.
  EXPECT_NE(text.find("\"frameTime\": null"), std::string::npos);
  EXPECT_NE(text.find("\"clock\": [0.0,"), std::string::npos);

  const RunResult played = RunKel("--replay window.replay --headless", scratch.path());
  EXPECT_EQ(played.exitCode, 0) << played.output;
  EXPECT_NE(played.output.find("final state hash " + hash), std::string::npos) << played.output;
  EXPECT_NE(played.output.find("matches the recording"), std::string::npos) << played.output;
}

/// Boots the game as the executable does, headless, with `run`'s options.
App::BootResult BootHeadless(App::Options run) {
  App::BootOptions boot;
  boot.run = std::move(run);
  boot.run.headless = true;
  boot.echoLog = false;
  return App::Boot(boot);
}

using Applied = std::vector<std::pair<int64_t, Platform::InputEvent>>;

TEST(ReplayRun, InputOfEveryKindComesBackInTheFrameItTookEffect) {
  KelTest::ScratchFolder scratch;
  const fs::path file = scratch.path() / "inputs.replay";
  Applied script;
  {
    App::Options run;
    run.seed = 11;
    run.dataDir = (scratch.path() / "data").string();
    run.recordFile = file.string();
    run.frames = 0;  // the frames are run here, then the run ends
    const App::BootResult booted = BootHeadless(run);
    ASSERT_TRUE(booted.session) << booted.error;
    Platform::Engine& engine = booted.session->engine();
    using Platform::Input;
    for (int frame = 1; frame <= 200; ++frame) {
      // Queued before the frame, as the window queues them.
      switch (frame) {
        case 40:
          Input::InjectPointerDown(0, {100.0f, 200.0f});
          Input::InjectPointerMove(0, {110.5f, 190.25f});
          Input::InjectPointerUp(0, {120.0f, 180.0f});  // waits a frame: the press changed
          break;
        case 60:
          Input::OnPointerDown(1, {300.0f, 400.0f});
          Input::OnMouseButtonDown(1);
          Input::OnScroll({0.0f, -2.0f});
          Input::OnText("a\xd8\xb3");
          break;
        case 61:
          Input::OnPointerCancel(1);
          Input::OnMouseButtonUp(1);
          Input::OnKeyDown(Platform::KeyCode::A);
          break;
        case 90:
          Input::InjectKey(Platform::KeyCode::Escape);  // the back key
          break;
        case 120:
          Input::OnKeyDown(Platform::KeyCode::LeftShift);
          Input::OnFocusLost();  // waits a frame: the key went down in this one
          break;
        default:
          break;
      }
      engine.RunFrame();
    }
    EXPECT_EQ(booted.session->Run(), 0);
  }
  const App::Replays::ReadResult read =
      App::Replays::Read(Text(file), App::Replays::BuildVersion());
  ASSERT_TRUE(read.replay) << read.error;
  EXPECT_EQ(read.replay->frames, 200);
  Applied recorded;
  for (const App::Replays::Happening& h : read.replay->happenings) {
    if (h.kind == App::Replays::Happening::Kind::Input)
      recorded.emplace_back(h.frame, h.input);
  }
  // Every kind, each in the frame the input applied it.
  using K = Platform::InputEventKind;
  auto at = [&](int64_t frame, K kind) {
    return std::any_of(recorded.begin(), recorded.end(),
                       [&](const auto& e) { return e.first == frame && e.second.kind == kind; });
  };
  EXPECT_TRUE(at(40, K::PointerDown) && at(40, K::PointerMove) && at(41, K::PointerUp));
  EXPECT_TRUE(at(60, K::ButtonDown) && at(60, K::Scroll) && at(60, K::Text));
  EXPECT_TRUE(at(61, K::PointerCancel) && at(61, K::ButtonUp) && at(61, K::KeyDown));
  EXPECT_TRUE(at(90, K::KeyDown) && at(91, K::KeyUp));
  EXPECT_TRUE(at(120, K::KeyDown) && at(121, K::FocusLost));

  Applied played;
  {
    App::Options run;
    run.replayFile = file.string();
    const App::BootResult booted = BootHeadless(run);
    ASSERT_TRUE(booted.session) << booted.error;
    Platform::Input::SetObserver([&played](const Platform::InputEvent& event) {
      played.emplace_back(Platform::Time::frameCount(), event);
    });
    // Live input is not the recording's: it is dropped while a replay plays.
    Platform::Input::InjectTap({5.0f, 5.0f});
    EXPECT_EQ(booted.session->Run(), 0);
  }
  EXPECT_EQ(played, recorded);
}

}  // namespace
