// The one start-up of every program that runs the game: the executable, the benchmarks and the
// prefab viewer describe their run in a BootOptions and get a started Session back (modules
// registered, the engine made on the chosen content, the first scene booted, the run's options
// armed for when loading completes). A new run option is handled here once; what a player may
// type for it belongs to CommandLine.
#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "game/gameplay/Skill.h"
#include "platform/object/Ref.h"

namespace Platform {
class Engine;
}

namespace App {

class AutoPlayer;
struct BootResult;
namespace Replays {
class Run;
}

struct BootOptions {
  /// What a command line can ask for; help and version are the caller's to answer.
  Options run;
  /// Made between the last two start-up phases. Empty: no scene and no start-up phases, for a
  /// program that builds its own scene.
  std::string firstScene = "Scenes/Main";
  /// Log lines go to the console as well as to the log file.
  bool echoLog = true;
  /// A headless run draws off-screen (it does anyway when a screenshot is asked for).
  bool drawHeadless = false;
  /// Logs when the main menu first takes taps; a plain headless run (no frame count, no
  /// scripted player) then ends.
  bool watchStartUp = true;
};

/// A started run of the game. Its engine lives as long as the session.
class Session {
 public:
  /// Only Boot makes sessions: it checks the options first.
  class Key {
    Key() = default;
    friend BootResult Boot(const BootOptions& options);
  };
  /// `replay` records the run or plays one back; none for a plain run.
  Session(Key, const BootOptions& options, std::unique_ptr<Replays::Run> replay = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Platform::Engine& engine() { return *engine_; }
  const BootOptions& options() const { return options_; }
  /// The scripted player, once loading has completed in a run that asked for one; else none.
  AutoPlayer* autoPlayer() const;

  /// Runs the frames asked for (all of them, or until quit), prints the scripted player's
  /// summary and writes the screenshot; returns the process exit code.
  int Run();

 private:
  friend BootResult Boot(const BootOptions& options);
  void OnLoadCompleted();
  /// Picks the scripted player's skill from Configs/Skills; the reason when it cannot.
  std::string ChooseSkill();

  enum class ShowState { Going, Reached, Failed };

  BootOptions options_;
  Kel::Skill skill_;
  uint32_t handSeed_ = 0;
  // Before the engine: a playback's scratch data folder outlives the engine that writes to it.
  std::unique_ptr<Replays::Run> replay_;
  std::unique_ptr<Platform::Engine> engine_;
  ShowState show_ = ShowState::Going;
  Platform::Ref<AutoPlayer> autoPlayer_;
};

struct BootResult {
  std::unique_ptr<Session> session;
  std::string error;  // why there is no session, e.g. "--resources: "x" is not a folder"
  /// The error is about the command line, so the usage helps; not for a bad replay file.
  bool showUsage = true;
};

/// Registers the game's modules, makes the engine and boots the first scene.
BootResult Boot(const BootOptions& options);

}  // namespace App
