// The executable's options. Parsing never exits: it returns what to do, or an error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  double frameTime = 1.0 / 60.0;
  std::optional<int64_t> frames;
  std::optional<uint32_t> seed;
  std::string dataDir;
  std::string resourcesDir;
  /// Window size in screen units.
  int width = 540;
  int height = 960;
  /// --size was given: a window of that size is wanted (not a headless run by default).
  bool windowAsked = false;
  /// Pixels a phone's cutout and gesture bar take off the top and the bottom of the screen.
  int safeTop = 0;
  int safeBottom = 0;
  /// A PNG of the last frame is written here before exit.
  std::string screenshot;
  /// Draw on an OpenGL ES 3.0 context (as phones have) instead of desktop GL 3.3.
  bool gles = false;
  /// The campaign goes on from level N (saved as the player's progress).
  std::optional<int> level;
  /// A scripted person plays this many campaign levels through the screens, then the run ends.
  std::optional<int> autoplay;
  /// The language to play in (as the settings choose it, so it is remembered).
  std::optional<int> language;
  /// With autoplay: the scripted person watches the offered rewarded ads.
  bool autoplayAds = false;
  /// With autoplay: challenges from the menu's challenge popup instead of campaign levels.
  bool autoplayChallenges = false;
  /// With autoplay: the scripted person's skill, by its name in Configs/Skills.json.
  std::string skill;
  /// With autoplay: each level's outcome and counts are written here, a JSON object a line.
  std::string report;
  /// The challenges go on from challenge N, numbered from 1 as on their cards.
  std::optional<int> challenge;
  /// Settings of the desktop services stand-in (ads, remote values, purchases).
  std::string servicesFile;
  /// The widget gallery opens over the game once loading completes.
  bool gallery = false;
  /// Start as if the earliest local notification that is due had been tapped.
  bool openedFromNotification = false;
  /// Console command lines, run in order once loading has completed; the lines they log are
  /// printed to standard output.
  std::vector<std::string> consoleCommands;
  /// Switch debug mode on at start (remembered, as the settings' code does): the console shows.
  bool debugMode = false;
  /// Go to this screen once loading completes, let it settle and end the run (ScreenShow.h).
  std::string show;
  /// The device's date at start, in seconds since 1970 UTC; then it runs with the game's clock.
  std::optional<int64_t> date;
  /// The run is recorded to this file when it ends (docs/replays.md).
  std::string recordFile;
  /// A recorded run is played back from this file instead of taking input; it is then
  /// compared with the recording.
  std::string replayFile;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace App
