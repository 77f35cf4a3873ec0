// What a replay file holds and how it is read and written (docs/replays.md): the build that
// recorded it, everything the run started from (seed, options, the data folder, the services'
// settings, the screen, the calendar), the clock of every frame when it was not a fixed step,
// every input event with the frame that applied it, and state hashes along the way and at the
// end. A file is outside input: reading checks every field and says what is wrong.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace App::Replays {

/// Something that happened to the run at the start of a frame.
struct Happening {
  enum class Kind { Input, Pause, Screen };
  Kind kind = Kind::Input;
  int64_t frame = 0;
  Platform::InputEvent input;  // Input
  bool paused = false;         // Pause: the application went to the background (or back)
  int width = 0;               // Screen: the drawable's new size and density
  int height = 0;
  float dpi = 0.0f;

  bool operator==(const Happening&) const = default;
};

struct Checkpoint {
  int64_t frame = 0;
  uint64_t hash = 0;
  bool operator==(const Checkpoint&) const = default;
};

struct Replay {
  /// The recording build, as `kel --version` names it.
  std::string version;
  uint32_t seed = 0;
  // The run's options that change play.
  std::optional<int> level;
  std::optional<int> language;
  bool debugMode = false;
  bool gallery = false;
  bool openedFromNotification = false;
  std::vector<std::string> consoleCommands;
  /// The calendar at the first frame (Unix seconds).
  int64_t wallClockStart = 0;
  /// The screen at the first frame.
  int width = 540;
  int height = 960;
  float dpi = 160.0f;
  /// A fixed frame step (a headless recording), or else `times`.
  std::optional<double> frameTime;
  /// The clock's reading at each frame, from the first (0) on.
  std::vector<double> times;
  /// How the desktop services drew their ads and banners.
  bool adCards = false;
  bool bannerCards = false;
  /// The text of the services' settings file; none for their defaults.
  std::optional<std::string> services;
  /// The data folder's files (player's progress, preferences) at the start: relative path to
  /// content.
  std::map<std::string, std::string> files;
  int64_t frames = 0;
  std::vector<Happening> happenings;
  std::vector<Checkpoint> checkpoints;
  uint64_t hash = 0;
  /// What the final hash was taken over, readable.
  std::string summary;
};

/// The frames between two checkpoints.
constexpr int64_t kCheckpointEvery = 30;

std::string Write(const Replay& replay);

struct ReadResult {
  std::optional<Replay> replay;
  /// Why there is none: one line.
  std::string error;
  /// The file was recorded by another build (`replay` is then none).
  bool otherVersion = false;
};

/// Reads a replay's text; `currentVersion` must match the one it was recorded with.
ReadResult Read(const std::string& text, const std::string& currentVersion);

/// Standard Base64 with padding, and back (none on anything else).
std::string ToBase64(const std::string& bytes);
std::optional<std::string> FromBase64(const std::string& text);

}  // namespace App::Replays
