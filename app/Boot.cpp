/*
 * Turns the command-line options into a running game and its outcome into an exit code. Boot
 * checks the options, opens a replay or recording if asked, and builds a Session, whose
 * constructor sets up the engine and boots the first scene. The rest waits for the load-completed
 * event, when OnLoadCompleted sets the profile and starts the show or the scripted player.
 * ChooseSkill has to come before that event, since the handler copies the skill and hand seed into
 * the player. Run then drives the engine and combines the results of show, autoplay, report,
 * replay and screenshot.
 */
#include "app/Boot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/InstalledResources.h"
#include "app/RunReport.h"
#include "app/ScreenShow.h"
#include "app/replay/ReplayRun.h"
#include "framework/FrameworkModule.h"
#include "framework/console/Console.h"
#include "framework/gallery/Gallery.h"
#include "game/GameModule.h"
#include "game/config/ABTest.h"
#include "game/config/Languages.h"
#include "game/profile/Profile.h"
#include "platform/device/Application.h"
#include "platform/device/ProcessClock.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/resources/Resources.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"
#include "services/config/Config.h"
#include "services/loader/Loader.h"
#include "services/ui/Popup_Loading.h"

namespace App {
namespace {

std::vector<std::filesystem::path> ResourceRoots(const Options& run) {
  if (run.resourcesDir.empty())
    return DefaultResourceRoots(ExecutablePath(), KEL_GENERATED_RESOURCES, KEL_DEFAULT_RESOURCES);
  // Another resource folder gets its catalogue now, as the build does for ours.
  const std::filesystem::path generated =
      Platform::Folders::Resolve(run.dataDir).cache / "resource-index";
  // Written again on each start with a chosen folder, into the cache under the run's data folder;
  // both places then serve as roots.
  Platform::WriteResourceIndex(run.resourcesDir, generated);
  return {generated, run.resourcesDir};
}

Platform::EngineOptions EngineOptionsFor(const BootOptions& options) {
  const Options& run = options.run;
  Platform::EngineOptions engine;
  // Boot may have switched headless on itself when it found no display, so this has to be read
  // from the options the session holds, not from those the caller gave.
  engine.headless = run.headless;
  engine.virtualClock = run.headless;
  engine.frameTime = run.frameTime;
  engine.seed = run.seed;
  engine.dataDir = run.dataDir;
  engine.servicesFile = run.servicesFile;
  engine.openedFromNotification = run.openedFromNotification;
  engine.date = run.date;
  engine.width = run.width;
  engine.height = run.height;
  engine.safeInsetTop = static_cast<float>(run.safeTop);
  engine.safeInsetBottom = static_cast<float>(run.safeBottom);
  engine.echoLog = options.echoLog;
  // A screenshot needs something drawn: headless runs then draw off-screen.
  engine.render = !run.headless || !run.screenshot.empty() || options.drawHeadless;
  // Set for every headless run, even one that draws nothing: whether anything is drawn is decided
  // by render alone.
  engine.offscreen = run.headless;
  engine.gles = run.gles;
  engine.resourceRoots = ResourceRoots(run);
  return engine;
}

/// The start-up figures, once the main menu takes taps: the wall time since the process
/// started, and the same without the time the loading cover held the menu back after loading
/// had completed (its minimum time on screen).
void WatchStartUp(Platform::Engine& engine, bool quitWhenUp) {
  // The values come in as parameters because a coroutine keeps copies of those in its frame, while
  // captures would sit in a lambda object that is gone after this statement. The engine is only
  // referenced, so it has to outlive the task. The load time is taken here, at the call, before
  // the first wait.
  Platform::RunTask([](Platform::Engine& e, bool quit, double loaded) -> Platform::Task<> {
    co_await Platform::WaitUntil([] { return Popup_Loading::instance() == nullptr; });
    const double coverGone = Platform::ProcessClock::SecondsSinceStart();
    co_await Platform::WaitUntil(MainMenuTakesTaps);
    const double up = Platform::ProcessClock::SecondsSinceStart();
    // With loading done at 2.0 s, the cover gone at 3.5 s and the menu up at 4.0 s, held is 1.5
    // and the line reports 4.000, 2.500 and 1.500.
    const double held = std::max(0.0, coverGone - loaded);
    char text[160];
    std::snprintf(text, sizeof text,
                  "Main menu up at level %d: interactive %.3f s after the process started, "
                  "%.3f s without the %.3f s the loading cover held it",
                  Kel::Profile::Level(), up, up - held, held);
    Platform::Log::Info(text);
    if (quit)
      e.RequestQuit();
  }(engine, quitWhenUp, Platform::ProcessClock::SecondsSinceStart()));
}

/// Runs the command lines as a tester would type them, printing what each logs (on any thread
/// while it runs) to standard output.
void RunConsoleCommands(const std::vector<std::string>& lines) {
  if (lines.empty())
    return;
  const int listener = Platform::Log::AddThreadedListener([](const Platform::LogEntry& entry) {
    std::fwrite(entry.message.data(), 1, entry.message.size(), stdout);
    std::fputc('\n', stdout);
  });
  for (const std::string& line : lines)
    Corvix::Console::RunCommand(line);
  // Only what is logged before this point is printed; a command that goes on working in later
  // frames logs without the echo.
  Platform::Log::RemoveListener(listener);
  std::fflush(stdout);
}

}  // namespace

Session::Session(Key, const BootOptions& options, std::unique_ptr<Replays::Run> replay)
    : options_(options), replay_(std::move(replay)) {
  Corvix::RegisterModule();
  Infrastructure::RegisterModule();
  Kel::RegisterModule();
  Platform::EngineOptions engine = EngineOptionsFor(options_);
  // The replay changes the options before they are moved into the engine, and attaches only once
  // the engine exists.
  if (replay_)
    replay_->AdjustEngine(engine);
  engine_ = std::make_unique<Platform::Engine>(std::move(engine));
  if (replay_)
    replay_->Attach(*engine_);
  // Without a first scene there is no load to wait for, so the options handled in OnLoadCompleted
  // have no effect.
  if (options_.firstScene.empty())
    return;
  engine_->Boot(options_.firstScene);
  // As the settings would: remembered, and every text already up redrawn.
  if (options_.run.language)
    Kel::Languages::Choose(*options_.run.language);
  if (options_.run.debugMode)
    Infrastructure::Config::SetDebugMode(true);
  // After the Game component's own handler, which has opened the main menu; the menu starts on
  // the next frame and reads the level then. The subscription ends with the engine.
  Infrastructure::Loader::OnLoadCompleted().Subscribe([this] { OnLoadCompleted(); });
}

// Defined where the engine and replay types are complete, which their unique_ptrs need to delete
// them.
Session::~Session() = default;

// Null until loading has completed, and for the whole run when autoplay was not asked for.
AutoPlayer* Session::autoPlayer() const {
  return autoPlayer_.get();
}

void Session::OnLoadCompleted() {
  const Options& run = options_.run;
  if (run.level)
    Kel::Profile::SetLevel(*run.level);
  // Comes after the level option, so a level below the challenge threshold is raised to it and a
  // higher one is kept.
  if (run.challenge) {
    // Challenges open at a campaign level: a player going on with them has reached it.
    if (Kel::Profile::Level() < KelConfig::ABTest::ChallengeLevel())
      Kel::Profile::SetLevel(KelConfig::ABTest::ChallengeLevel());
    // The option counts challenges from 1 and the profile from 0: 3 is stored as 2.
    Kel::Profile::SetChallenge(*run.challenge - 1);
  }
  Platform::Log::Info("Start-up complete: the campaign is at level " +
                      std::to_string(Kel::Profile::Level()));
  // A headless run with no frame count, autoplay or show quits once the figures are logged; other
  // runs only log them.
  if (options_.watchStartUp)
    WatchStartUp(*engine_, run.headless && !run.frames && !run.autoplay && run.show.empty());
  if (run.gallery)
    Corvix::Gallery::Open();
  // The commands see the level and challenge set above, and run before the show or the scripted
  // player starts.
  RunConsoleCommands(run.consoleCommands);
  if (!run.show.empty()) {
    StartShow(run.show, *engine_, [this](bool reached) {
      // Stored before the quit request, because Run reads it after the engine stops to choose the
      // exit code.
      show_ = reached ? ShowState::Reached : ShowState::Failed;
      engine_->RequestQuit();
    });
  }
  if (run.autoplay) {
    auto& player = Platform::GameObject::Create("AutoPlayer").AddComponent<AutoPlayer>();
    player.Setup(*run.autoplay, run.autoplayAds, run.autoplayChallenges);
    player.SetSkill(skill_, handSeed_);
    // Without a seed the dice keep the fixed default of AutoPlayer, although the hand seed is then
    // random.
    if (run.seed)
      player.SeedDice(*run.seed);
    autoPlayer_ = &player;
  }
}

// Returns an error text, or an empty string when the player can go on.
std::string Session::ChooseSkill() {
  const Options& run = options_.run;
  // Drawn before any return, so the perfect player gets a seed too, and kept because the report
  // records it.
  handSeed_ = run.seed ? *run.seed : std::random_device()();
  const Kel::SkillsResult& skills = Kel::Skills();
  // An unreadable skills file is an error only when a skill was asked for by name.
  if (!skills.error.empty()) {
    // Without the file the scripted player is the perfect one.
    return run.skill.empty() ? std::string() : "Configs/Skills.json: " + skills.error;
  }
  const std::string name = run.skill.empty() ? skill_.name : run.skill;
  const Kel::Skill* found = Kel::FindSkill(skills.skills, name);
  if (found == nullptr)
    return "--skill: no skill \"" + name + "\" in Configs/Skills.json (" +
           Kel::SkillNames(skills.skills) + ")";
  skill_ = *found;
  return {};
}

int Session::Run() {
  int code = engine_->Run(options_.run.frames);
  // A show that was not reached ends with 1 at once, skipping the report, the replay's finish and
  // the screenshot.
  if (!options_.run.show.empty() && show_ != ShowState::Reached) {
    if (show_ == ShowState::Going)
      Platform::Log::Error("[Show] the run ended before " + options_.run.show + " was up");
    return 1;
  }
  if (autoPlayer_) {
    std::printf("%s\n", autoPlayer_->Summary().c_str());
    // A run that was given up turns success into 1 but leaves an engine error code as it is.
    if (code == 0 && !autoPlayer_->ok())
      code = 1;
  }
  if (!options_.run.report.empty()) {
    static const std::vector<AutoPlayer::Level> kNone;
    const auto& levels = autoPlayer_ ? autoPlayer_->levels() : kNone;
    // WriteReport stands first in the condition so that the report is written even when the code
    // is already non-zero.
    if (!WriteReport(options_.run.report, levels, skill_.name, handSeed_) && code == 0)
      code = 1;
  }
  // The replay receives the code so far, and its answer replaces it.
  if (replay_)
    code = replay_->Finish(*engine_, code);
  if (!options_.run.screenshot.empty() && !engine_->SaveScreenshot(options_.run.screenshot))
    return 1;
  return code;
}

namespace {

/// What a resource folder lacks for the game to start from it: its first scene and the
/// configurations every start reads. Empty when nothing is missing.
std::string MissingContent(const std::filesystem::path& folder, const std::string& firstScene) {
  std::vector<std::string> needed = {"Configs/Core.json", "Configs/Config.json"};
  if (!firstScene.empty())
    needed.insert(needed.begin(), firstScene + ".scene");
  std::string missing;
  for (const std::string& name : needed) {
    std::error_code error;
    // The error_code overload does not throw, so a file that cannot be examined counts as missing.
    if (std::filesystem::is_regular_file(folder / name, error))
      continue;
    missing += missing.empty() ? name : ", " + name;
  }
  return missing;
}

// A variable that is set but empty counts as no display.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return true;
  }
  return false;
}

}  // namespace

// On failure the result carries an error and no session.
BootResult Boot(const BootOptions& given) {
  BootResult result;
  BootOptions options = given;
  const std::string& resources = options.run.resourcesDir;
  if (const std::string& show = options.run.show; !show.empty() && !IsShowName(show)) {
    result.error = "--show: no screen is called \"" + show + "\" (--show list names them)";
    return result;
  }
  if (!resources.empty() && !std::filesystem::is_directory(resources)) {
    result.error = "--resources: \"" + resources + "\" is not a folder";
    return result;
  }
  if (!resources.empty()) {
    if (const std::string missing = MissingContent(resources, options.firstScene);
        !missing.empty()) {
      result.error =
          "--resources: \"" + resources + "\" cannot be played from: it has no " + missing;
      return result;
    }
  }
  // A chosen video driver (SDL_VIDEODRIVER=offscreen for screenshots) is the caller's word.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!options.run.headless && !HasDisplay() && (driver == nullptr || *driver == '\0')) {
    // A window or screenshot that was asked for is refused here rather than quietly replaced by a
    // headless run.
    if (!options.run.screenshot.empty() || options.run.windowAsked) {
      result.error =
          "no display found (DISPLAY and WAYLAND_DISPLAY are not set); a window or a "
          "screenshot needs one, or --headless";
      return result;
    }
    std::fprintf(stderr, "kel: no display found; running headless\n");
    options.run.headless = true;
  }
  std::unique_ptr<Replays::Run> replay;
  std::string error;
  // A replay file wins over a record file when both are given.
  if (!options.run.replayFile.empty()) {
    Replays::PlaybackResult playback = Replays::Play(options.run);
    if (!playback.run) {
      result.error = playback.error;
      result.showUsage = false;
      return result;
    }
    replay = std::move(playback.run);
  } else if (!options.run.recordFile.empty()) {
    replay = Replays::Record(options.run, &error);
    if (!replay) {
      result.error = "--record: " + error;
      result.showUsage = false;
      return result;
    }
  }
  result.session = std::make_unique<Session>(Session::Key(), options, std::move(replay));
  if (options.run.autoplay) {
    if (std::string skillError = result.session->ChooseSkill(); !skillError.empty()) {
      // Drops the session already built, and its engine with it, so the caller gets only the
      // error.
      result.session.reset();
      result.error = skillError;
    }
  }
  return result;
}

}  // namespace App
