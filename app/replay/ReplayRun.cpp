/*
 * Builds the two kinds of run that hook into an engine: one records what happens to it, the other
 * plays a recording back and checks the outcome. Record and Play first fill a Replay, from the
 * options and data folder or from a file, and hand it to a Recorder or Playback that owns it from
 * then on. That object expects AdjustEngine, Attach and Finish in this order, with its run hooks
 * working frame by frame between the last two. Both sides place events by Time::frameCount and
 * hash the world as a frame ends, so their frame numbers can be compared.
 */
#include "app/replay/ReplayRun.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>
#include <vector>

#include "app/replay/ReplayFile.h"
#include "app/replay/WorldHash.h"
#include "framework/core/Core.h"
#include "platform/device/Application.h"
#include "platform/engine/Engine.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/native/desktop/DesktopServices.h"
#include "platform/time/RecordedClocks.h"
#include "platform/time/Time.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"
#include "services/config/Config.h"

namespace App::Replays {
namespace {

namespace fs = std::filesystem;

/// The data folder is taken in whole; a larger one is not a player's progress.
constexpr uintmax_t kLargestDataFolder = 16u << 20;
constexpr uintmax_t kLargestReplayFile = 512u << 20;

/// Every regular file of the data folder but its cache and logs, by relative path.
bool TakeDataFolder(const Platform::Folders& folders, Replay& replay, std::string* error) {
  std::error_code ec;
  uintmax_t total = 0;
  fs::recursive_directory_iterator it(folders.data, fs::directory_options::none, ec);
  // A failed increment leaves the iterator at the end with ec set, so the loop stops and the check
  // after it tells a broken walk from a finished one.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& path = it->path();
    if (it->is_directory(ec) && (path == folders.cache || path == folders.logs)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || it->is_symlink(ec))
      continue;
    // The size is added before the file is read, so the file that goes over the limit is named in
    // the error but not loaded.
    total += it->file_size(ec);
    // Kept relative and with forward slashes, so that Restore can append it to a different folder:
    // data/save/a.json is stored as save/a.json.
    const std::string name = path.lexically_relative(folders.data).generic_string();
    if (total > kLargestDataFolder) {
      *error = "the data folder holds more than 16 MB (" + name + "); record with a smaller one";
      return false;
    }
    std::string why;
    std::optional<std::string> bytes = Platform::Files::ReadFile(path, &why);
    if (!bytes) {
      *error = "cannot read " + name + " of the data folder: " + why;
      return false;
    }
    replay.files[name] = std::move(*bytes);
  }
  if (ec) {
    *error = "cannot read the data folder: " + ec.message();
    return false;
  }
  return true;
}

void SetUpReproducible(Platform::EngineOptions& engine, int64_t wallClockStart) {
  engine.date = wallClockStart;
  engine.reproducible = true;
}

// ---- recording --------------------------------------------------------------------------------

class Recorder final : public Run {
 public:
  // Only a windowed run has its clock recorded. A headless one moves by the fixed step that Record
  // has already put in the replay, so clock_ stays null and times stays empty.
  Recorder(fs::path file, Replay replay, bool headless)
      : file_(std::move(file)), replay_(std::move(replay)) {
    if (!headless)
      clock_ = std::make_shared<Platform::RecordingClock>();
  }

  void AdjustEngine(Platform::EngineOptions& engine) override {
    SetUpReproducible(engine, replay_.wallClockStart);
    if (clock_)
      engine.clock = clock_;
  }

  // Record runs before there is an engine, so the starting screen is taken here. The callbacks
  // installed below refer to this object and the engine, so both must outlive the frames.
  void Attach(Platform::Engine& engine) override {
    replay_.width = Platform::Screen::width();
    replay_.height = Platform::Screen::height();
    replay_.dpi = Platform::Screen::dpi();
    screen_ = {replay_.width, replay_.height, replay_.dpi};
    Platform::Input::SetObserver([this](const Platform::InputEvent& event) {
      Happening h;
      h.frame = Platform::Time::frameCount();
      h.input = event;
      replay_.happenings.push_back(std::move(h));
    });
    if (Platform::Window* window = engine.window()) {
      // This takes the place of the window's pause handler, so it has to pause the engine as well
      // as note the event.
      window->onPause = [this, &engine](bool paused) {
        Happening h;
        h.kind = Happening::Kind::Pause;
        h.frame = Platform::Time::frameCount();
        h.paused = paused;
        replay_.happenings.push_back(h);
        engine.SetPaused(paused);
      };
    }
    Platform::RunHooks hooks;
    hooks.afterWindowEvents = [this] {
      const Screen now{Platform::Screen::width(), Platform::Screen::height(),
                       Platform::Screen::dpi()};
      // An event is added only when the screen differs from the last one kept: a window that stays
      // at 540 by 960 adds none, a single resize adds one.
      if (now.width == screen_.width && now.height == screen_.height && now.dpi == screen_.dpi)
        return;
      screen_ = now;
      Happening h;
      h.kind = Happening::Kind::Screen;
      h.frame = Platform::Time::frameCount();
      h.width = now.width;
      h.height = now.height;
      h.dpi = now.dpi;
      replay_.happenings.push_back(h);
    };
    hooks.frameEnded = [this, &engine] {
      const int64_t frame = Platform::Time::frameCount();
      // With 30 frames between checkpoints, frame 60 is hashed and frame 61 is not (61 % 30 is 1).
      // Frames after the last multiple are covered by the final hash in Finish.
      if (frame % kCheckpointEvery == 0)
        replay_.checkpoints.push_back({frame, HashWorld(engine.world()).hash});
    };
    engine.SetRunHooks(std::move(hooks));
  }

  // Detaches the hooks and the observer, then takes the final state while the world still exists.
  // A non-zero code of the run itself is passed on; a recording that cannot be kept turns a zero
  // into 1, so the process fails either way.
  int Finish(Platform::Engine& engine, int code) override {
    engine.SetRunHooks({});
    Platform::Input::SetObserver(nullptr);
    const WorldState end = HashWorld(engine.world());
    replay_.frames = end.frame;
    replay_.hash = end.hash;
    replay_.summary = end.summary;
    if (clock_)
      replay_.times = clock_->times();
    if (const Platform::DesktopServices* services = Platform::DesktopServices::Current()) {
      replay_.adCards = services->adCards();
      replay_.bannerCards = services->bannerCards();
    }
    if (replay_.frames < 1) {
      std::fprintf(stderr, "kel: no frame ran, so nothing was recorded to %s\n", file_.c_str());
      return code != 0 ? code : 1;
    }
    std::string error;
    if (!Platform::Files::WriteFileAtomically(file_, Write(replay_), &error)) {
      std::fprintf(stderr, "kel: could not write the replay %s: %s\n", file_.c_str(),
                   error.c_str());
      return code != 0 ? code : 1;
    }
    std::printf("Recorded %lld frames to %s; final state hash %s (%s)\n",
                static_cast<long long>(replay_.frames), file_.c_str(),
                HexHash(replay_.hash).c_str(), replay_.summary.c_str());
    std::fflush(stdout);
    return code;
  }

 private:
  struct Screen {
    int width = 0;
    int height = 0;
    float dpi = 0.0f;
  };

  fs::path file_;
  Replay replay_;
  std::shared_ptr<Platform::RecordingClock> clock_;
  Screen screen_;
};

// ---- playing back -----------------------------------------------------------------------------

/// A folder of the playback's own, removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    // mkdtemp replaces the six X's in place, so after success pattern holds the real folder name.
    // On failure path_ stays empty, which Restore reports and the destructor skips.
    std::string pattern = (fs::temp_directory_path(ec) / "kel-replay-XXXXXX").string();
    if (ec)
      pattern = "/tmp/kel-replay-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  // The error_code form keeps a failed removal from raising a filesystem error in a destructor,
  // where an escaping exception would end the program.
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty())
      fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Playback final : public Run {
 public:
  Playback(fs::path file, Replay replay, bool headless)
      : file_(std::move(file)), replay_(std::move(replay)), headless_(headless) {}

  /// Lays the recorded data folder and services file out in the scratch folder.
  bool Restore(Options& run, std::string* error) {
    if (scratch_.path().empty()) {
      *error = "cannot make a scratch folder for the playback";
      return false;
    }
    const fs::path data = scratch_.path() / "data";
    std::error_code ec;
    fs::create_directories(data, ec);
    for (const auto& [name, bytes] : replay_.files) {
      const fs::path target = data / fs::path(name);
      fs::create_directories(target.parent_path(), ec);
      std::string why;
      if (!Platform::Files::WriteFileAtomically(target, bytes, &why)) {
        *error = "cannot restore the recorded " + name + ": " + why;
        return false;
      }
    }
    run.dataDir = data.string();
    if (replay_.services) {
      const fs::path services = scratch_.path() / "services.json";
      std::string why;
      if (!Platform::Files::WriteFileAtomically(services, *replay_.services, &why)) {
        *error = "cannot restore the recorded services settings: " + why;
        return false;
      }
      run.servicesFile = services.string();
    }
    run.seed = replay_.seed;
    run.level = replay_.level;
    run.language = replay_.language;
    run.debugMode = replay_.debugMode;
    run.gallery = replay_.gallery;
    run.openedFromNotification = replay_.openedFromNotification;
    run.consoleCommands = replay_.consoleCommands;
    run.frames = replay_.frames;
    run.width = replay_.width;
    run.height = replay_.height;
    if (replay_.frameTime)
      run.frameTime = *replay_.frameTime;
    return true;
  }

  void AdjustEngine(Platform::EngineOptions& engine) override {
    SetUpReproducible(engine, replay_.wallClockStart);
    engine.adCards = replay_.adCards;
    engine.bannerCards = replay_.bannerCards;
    // Three cases: a windowed recording plays from its frame times; a fixed-step one shown in a
    // window gets a VirtualClock with that step; a fixed-step one played headless gets no clock
    // here, as Restore has put the step into run.frameTime.
    if (!replay_.frameTime) {
      engine.clock = std::make_shared<Platform::ReplayingClock>(replay_.times, !headless_);
    } else if (!headless_) {
      engine.clock = std::make_shared<Platform::VirtualClock>(*replay_.frameTime);
    }
  }

  void Attach(Platform::Engine& engine) override {
    Platform::Screen::Set(replay_.width, replay_.height, replay_.dpi);
    // Only the recording plays: the window's own input, focus and size are not the run's.
    Platform::Input::SetLiveInputBlocked(true);
    if (Platform::Window* window = engine.window()) {
      window->onPause = nullptr;
      window->onResize = nullptr;
    }
    Platform::RunHooks hooks;
    hooks.afterWindowEvents = [this, &engine] {
      const int64_t frame = Platform::Time::frameCount();
      const auto& all = replay_.happenings;
      // Relies on happenings being in frame order, as the recorder appends them. With events at
      // frames 3, 3 and 7, frame 3 applies the first two in their recorded order, frames 4 to 6
      // apply none and frame 7 applies the last.
      for (; next_ < all.size() && all[next_].frame <= frame; ++next_) {
        const Happening& h = all[next_];
        switch (h.kind) {
          case Happening::Kind::Input:
            Platform::Input::Play(h.input);
            break;
          case Happening::Kind::Pause:
            engine.SetPaused(h.paused);
            break;
          case Happening::Kind::Screen:
            Platform::Screen::Set(h.width, h.height, h.dpi);
            break;
        }
      }
    };
    hooks.frameEnded = [this, &engine] {
      const int64_t frame = Platform::Time::frameCount();
      const auto& all = replay_.checkpoints;
      // Steps past the checkpoints of earlier frames, including one just matched, which is why a
      // match below need not advance checkpoint_.
      while (checkpoint_ < all.size() && all[checkpoint_].frame < frame)
        ++checkpoint_;
      // The world is hashed only on a frame that has a checkpoint, and no longer once a difference
      // is kept, so differs_ stays at the earliest one.
      if (checkpoint_ >= all.size() || all[checkpoint_].frame != frame || differs_)
        return;
      const uint64_t now = HashWorld(engine.world()).hash;
      if (now == all[checkpoint_].hash) {
        lastMatch_ = frame;
        return;
      }
      differs_ = Mismatch{frame, all[checkpoint_].hash, now};
    };
    engine.SetRunHooks(std::move(hooks));
  }

  int Finish(Platform::Engine& engine, int code) override {
    engine.SetRunHooks({});
    Platform::Input::SetLiveInputBlocked(false);
    const WorldState end = HashWorld(engine.world());
    std::printf("Replay %s: %lld frames played; final state hash %s (%s)\n", file_.c_str(),
                static_cast<long long>(end.frame), HexHash(end.hash).c_str(), end.summary.c_str());
    std::fflush(stdout);
    // The end alone does not decide: a run can drift at a checkpoint and still end on the same
    // hash, and one that matched each checkpoint can differ in the frames after the last.
    const bool sameEnd = end.frame == replay_.frames && end.hash == replay_.hash;
    if (!differs_ && sameEnd) {
      std::printf("Replay %s matches the recording\n", file_.c_str());
      std::fflush(stdout);
      return code;
    }
    std::string where;
    // Narrows down where to look. If frame 60 matched and frame 90 did not, the difference was
    // first seen within frames 61 to 90; a lastMatch_ of 0 means that no checkpoint has matched.
    if (differs_) {
      where = "the state first differs by frame " + std::to_string(differs_->frame) + " (" +
              HexHash(differs_->played) + " instead of " + HexHash(differs_->recorded) + "; " +
              (lastMatch_ > 0 ? "it matched at frame " + std::to_string(lastMatch_)
                              : std::string("no checkpoint before it matched")) +
              ")";
    } else if (end.frame != replay_.frames) {
      where = "the run ended at frame " + std::to_string(end.frame) + ", the recording at " +
              std::to_string(replay_.frames);
    } else {
      where = "the state first differs after frame " + std::to_string(lastMatch_) +
              ", the last checkpoint, by the end at frame " + std::to_string(end.frame);
    }
    std::fprintf(stderr,
                 "kel: replay %s does not match the recording: %s; final state hash %s instead "
                 "of %s (recorded: %s)\n",
                 file_.c_str(), where.c_str(), HexHash(end.hash).c_str(),
                 HexHash(replay_.hash).c_str(), replay_.summary.c_str());
    return code != 0 ? code : 1;
  }

 private:
  fs::path file_;
  Replay replay_;
  bool headless_;
  ScratchFolder scratch_;
  size_t next_ = 0;
  size_t checkpoint_ = 0;
  int64_t lastMatch_ = 0;
  struct Mismatch {
    int64_t frame = 0;
    uint64_t recorded = 0;
    uint64_t played = 0;
  };
  std::optional<Mismatch> differs_;
};

}  // namespace

// Record stores this text and Play passes it to Read as the version to match, so a change to any
// of the three version parts shuts out replays made before it.
std::string BuildVersion() {
  return std::string("kel ") + KEL_VERSION + " (Corvix " + Corvix::Core::Version + ", Kelvane " +
         Infrastructure::Config::Version + ")";
}

std::unique_ptr<Run> Record(Options& run, std::string* error) {
  Replay replay;
  replay.version = BuildVersion();
  // A seed chosen here is written back to run as well as to the replay, so the recorded run itself
  // plays with it.
  if (!run.seed)
    run.seed = std::random_device{}();
  replay.seed = *run.seed;
  replay.level = run.level;
  replay.language = run.language;
  replay.debugMode = run.debugMode;
  replay.gallery = run.gallery;
  replay.openedFromNotification = run.openedFromNotification;
  replay.consoleCommands = run.consoleCommands;
  replay.wallClockStart = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  // Left unset for a windowed run, which is how Playback::AdjustEngine knows to play from times
  // instead.
  if (run.headless)
    replay.frameTime = run.frameTime;
  // Taken before the run starts, as play may change these files and a playback must begin from
  // their first state.
  if (!TakeDataFolder(Platform::Folders::Resolve(run.dataDir), replay, error))
    return nullptr;
  if (!run.servicesFile.empty()) {
    std::string why;
    std::optional<std::string> text = Platform::Files::ReadFile(run.servicesFile, &why);
    if (!text) {
      *error = "--services: cannot read " + run.servicesFile + ": " + why;
      return nullptr;
    }
    replay.services = std::move(*text);
  }
  return std::make_unique<Recorder>(run.recordFile, std::move(replay), run.headless);
}

PlaybackResult Play(Options& run) {
  PlaybackResult result;
  const std::string& file = run.replayFile;
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (!ec && size > kLargestReplayFile) {
    result.error = "replay " + file + " is larger than 512 MB; not a replay";
    return result;
  }
  std::string why;
  std::optional<std::string> text = Platform::Files::ReadFile(file, &why);
  if (!text) {
    result.error = "cannot read the replay " + file + ": " + why;
    return result;
  }
  ReadResult read = Read(*text, BuildVersion());
  if (!read.replay) {
    result.error = "replay " + file + ": " + read.error;
    return result;
  }
  auto playback = std::make_unique<Playback>(file, std::move(*read.replay), run.headless);
  // Restore fills in run but leaves run.replayFile alone, so file, a reference to it, still names
  // the replay in the message. On failure the playback is destroyed on return and its scratch
  // folder is removed with it.
  if (!playback->Restore(run, &why)) {
    result.error = "replay " + file + ": " + why;
    return result;
  }
  result.run = std::move(playback);
  return result;
}

}  // namespace App::Replays
