// Recording a run and playing one back, hooked into one engine at three places: the options it
// is made with (clock, calendar, services), the start of each frame (input as the loop applies
// it, going to the background, the screen) and the end of each frame (state checkpoints). The
// recording writes its file when the run ends; the playback then compares its state with it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace Platform {
class Engine;
struct EngineOptions;
}  // namespace Platform

namespace App::Replays {

class Run {
 public:
  virtual ~Run() = default;
  /// Before the engine is made.
  virtual void AdjustEngine(Platform::EngineOptions& engine) = 0;
  /// Once the engine is made, before its first scene.
  virtual void Attach(Platform::Engine& engine) = 0;
  /// After the last frame, the engine still up; `code` is the run's own exit code, and the
  /// result the process's.
  virtual int Finish(Platform::Engine& engine, int code) = 0;
};

/// The build, as `kel --version` names it; a replay plays only on the build that recorded it.
std::string BuildVersion();

/// A recording of the run `run` describes, to be written to `run.recordFile`: chooses a seed
/// when none was given and takes in the data folder and the services' settings as they are now.
/// None, with one line in `error`, when they cannot be read.
std::unique_ptr<Run> Record(Options& run, std::string* error);

struct PlaybackResult {
  std::unique_ptr<Run> run;
  /// Why there is none: one line naming the file.
  std::string error;
};

/// The playback of `run.replayFile`: `run` becomes what the recording started from, with the
/// recorded data folder restored into a scratch folder of its own.
PlaybackResult Play(Options& run);

}  // namespace App::Replays
