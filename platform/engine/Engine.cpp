/*
 * Builds everything an engine run needs, drives it frame by frame and takes it down in a fixed
 * order. The constructor publishes the engine and its clock, opens the folders and stores, then
 * tries for a window and falls back to a null renderer and a bare event queue. Run repeats
 * RunFrame until a quit flag is seen between frames. Window and system events come back through
 * callbacks into SetPaused, ReleaseCaches, Terminate and RequestQuit. Preferences are saved at
 * intervals, and at once on pause, termination and shutdown.
 */
#include "platform/engine/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/animation/AnimationComponents.h"
#include "platform/animation/Animations.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Application.h"
#include "platform/device/ProcessClock.h"
#include "platform/engine/FrameProfile.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/native/Native.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/prefab/Prefab.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/World.h"
#include "platform/startup/Startup.h"
#include "platform/time/Date.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiCoreComponents.h"
#include "platform/ui/UiInteractionComponents.h"
#include "platform/video/VideoPlayer.h"
#include "platform/web/WebClient.h"
#include "platform/window/AppEvents.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"

namespace Platform {
namespace {

// The engine constructed last, not owned here. EngineState finds its per-run state through this
// pointer.
Engine* g_engine = nullptr;
constexpr double kPrefsFlushInterval = 1.0;
/// The start-up figure is logged once per engine run that draws.
bool g_firstFrameReported = false;

}  // namespace

/// The engine's own components, available to every prefab by name.
void RegisterBuiltInComponents() {
  RegisterRenderComponents();
  RegisterUiCoreComponents();
  RegisterUiInteractionComponents();
  RegisterAnimationComponents();
  RegisterAudioComponents();
  RegisterPhysicsComponents();
  RegisterVideoComponents();
}

// The pointer is set before anything else, so set-up code that asks for EngineState already
// reaches this engine.
Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  g_engine = this;
  g_firstFrameReported = false;
  RegisterBuiltInComponents();
  Log::BindMainThread();
  Input::Reset();
  Log::SetConsoleEcho(options_.echoLog);

  if (options_.clock) {
    // A supplied clock takes precedence over virtualClock and leaves virtual_ null, so
    // virtualClock() gives nullptr for it.
    clock_ = options_.clock;
  } else if (options_.virtualClock) {
    auto clock = std::make_unique<VirtualClock>(options_.frameTime);
    virtual_ = clock.get();
    clock_ = std::move(clock);
  } else {
    clock_ = std::make_unique<SteadyClock>();
  }
  Time::state() = Time::State{};
  // Time only borrows the clock; the destructor clears this pointer before clock_ is released.
  Time::state().clock = clock_.get();
  // A pinned date follows this run's clock in any mode; a headless run's date always does.
  if (options_.date)
    Date::Follow(clock_.get(), options_.date);
  else
    Date::Follow(virtual_);
  Time::setFixedDeltaTime(options_.physics.fixedStep);
  if (options_.seed)
    Random::InitState(*options_.seed);
  if (options_.reproducible)
    WallClock::Use(clock_.get());

  const Folders folders = Folders::Resolve(options_.dataDir);
  Application::Setup(folders, options_.headless, [this] { RequestQuit(); });
  // Messages name the player's files relative to the data folder.
  Log::ShowFolderAs(folders.data.string(), "");
  Log::ShowFolderAs(folders.cache.string(), "cache/");
  Log::ShowFolderAs(folders.logs.string(), "logs/");
  Log::OpenFile((folders.logs / "kel.log").string());
  // Before anything of this run writes: a game killed mid-save leaves its temporary file.
  Files::RemoveStaleTemporaries(folders.data);

  resources_ = std::make_unique<Resources>(options_.resourceRoots);
  prefs_ = std::make_unique<PreferenceStore>(folders.data / "prefs.json");
  PreferenceStore::SetCurrent(prefs_.get());
  web_ = std::make_unique<WebClient>();
  WebClient::SetCurrent(web_.get());
  Screen::Set(options_.width, options_.height, 160.0f);
  Screen::SetSafeInsets(options_.safeInsetTop, options_.safeInsetBottom);
  if (options_.render)
    OpenDisplay();
  // Also covers a failed OpenDisplay: from here until the destructor renderer_ is set, so frames
  // and captures use it without a null check.
  if (!renderer_)
    renderer_ = std::make_unique<NullRenderer>();
  // Without a window the same four lifecycle events must still arrive, so they are wired to the
  // same methods through SDL's queue.
  if (!window_) {
    AppEventHandlers handlers;
    handlers.onBackground = [this](bool background) { SetPaused(background); };
    handlers.onLowMemory = [this] { ReleaseCaches(); };
    handlers.onTerminate = [this] { Terminate(); };
    handlers.onQuit = [this] { RequestQuit(); };
    std::string error;
    headlessEvents_ = HeadlessEvents::Open(std::move(handlers), &error);
    if (!headlessEvents_)
      Log::Warning("[Engine] No SDL event queue (" + error + "); lifecycle events go unheard");
  }
  Audio::Open(options_.headless);
  world_ = std::make_unique<World>();
}

// On failure both window_ and renderer_ are left empty, which is what makes the constructor choose
// its fallbacks.
void Engine::OpenDisplay() {
  WindowOptions w;
  w.width = options_.width;
  w.height = options_.height;
  w.vsync = false;  // the loop keeps the frame rate itself
  w.gl = options_.gles ? GlApi::Es : GlApi::Desktop;
  static constexpr std::string_view kPng[] = {".png"};
  if (auto icon = resources_->Locate(options_.windowIcon, kPng))
    w.icon = *icon;
  if (options_.offscreen) {
    w.videoDriver = "offscreen";
    w.hidden = true;
  }
  std::string error;
  window_ = Window::Create(w, &error);
  if (!window_) {
    Log::Error("No window (" + error + "); nothing will be drawn");
    return;
  }
  window_->onPause = [this](bool paused) { SetPaused(paused); };
  window_->onQuit = [this] { RequestQuit(); };
  window_->onLowMemory = [this] { ReleaseCaches(); };
  window_->onTerminate = [this] { Terminate(); };
  renderer_ = CreateGlRenderer(*window_, &error);
  if (!renderer_) {
    Log::Error("No renderer (" + error + "); nothing will be drawn");
    window_.reset();
  }
}

// The world goes first, while the audio, renderer, resources and run state its components may use
// still exist.
Engine::~Engine() {
  world_.reset();
  captures_.reset();  // finishes the pictures still being written
  Audio::Close();     // after the sources have stopped, before the window goes
  renderer_.reset();  // before the window whose context it draws with
  window_.reset();
  headlessEvents_.reset();
  // Each state is held by both the map and the vector. It leaves both before it dies at the end of
  // the pass, so its destructor can still reach older states; one it creates is picked up by the
  // next pass.
  while (!stateOrder_.empty()) {
    const auto owned = std::move(stateOrder_.back());
    stateOrder_.pop_back();
    std::erase_if(states_, [&](const auto& entry) { return entry.second == owned; });
  }
  // Comes after the states are gone, so preferences changed by their destructors are saved as
  // well.
  FlushPreferences(true);
  WebClient::SetCurrent(nullptr);
  web_.reset();
  PreferenceStore::SetCurrent(nullptr);
  prefs_.reset();
  resources_.reset();
  Time::state().clock = nullptr;
  Date::Follow(nullptr);
  if (options_.reproducible)
    WallClock::Use(nullptr);
  Application::Reset();
  Input::Reset();
  Log::Reset();
  // A newer engine may have taken the pointer since; only this engine's own entry is cleared.
  if (g_engine == this)
    g_engine = nullptr;
}

Engine* Engine::Current() {
  return g_engine;
}

void Detail::NoEngineFor(const char* mangledType) {
  int status = 0;
  // The demangler returns a malloc'ed buffer, hence free as the deleter. If it fails, the mangled
  // name is used.
  const std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(mangledType, nullptr, nullptr, &status), std::free);
  const std::string type = status == 0 && readable ? readable.get() : mangledType;
  const std::string text = "[Engine] " + type +
                           " was asked for with no engine running: make a Platform::Engine "
                           "first (a test: derive from the scene fixture)";
#ifndef NDEBUG
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
#else
  static std::atomic<bool> told{false};
  // The atomic exchange lets just one caller see false, even when several threads arrive together.
  if (!told.exchange(true))
    Log::Error(text + "; using a process-wide one");
#endif
}

// An empty scene name skips the loading, but all four phases still run.
void Engine::Boot(const std::string& firstScene) {
  Startup::RunPhase(StartupPhase::AfterAssembliesLoaded);
  Startup::RunPhase(StartupPhase::BeforeSplashScreen);
  Startup::RunPhase(StartupPhase::BeforeSceneLoad);
  if (!firstScene.empty())
    LoadScene(firstScene);
  Startup::RunPhase(StartupPhase::AfterSceneLoad);
}

void Engine::RunFrame() {
  Time::State& time = Time::state();
  time.BeginFrame();
  FrameProfile& profile = FrameProfile::Get();
  PhaseTimer phase(profile);

  // Input: window events, then web transfers, so their answers land before the update.
  if (window_)
    window_->PumpEvents();
  if (headlessEvents_)
    headlessEvents_->Pump();
  if (hooks_.afterWindowEvents)
    hooks_.afterWindowEvents();
  Native::DeliverMessages();
  Input::BeginFrame();
  web_->Poll();
  world_->RunStarts();
  phase.Into(profile.input);

  int steps = 0;
  // Runs the fixed steps that are due. With time at 0.0333, fixedTime at 0 and a step of 0.02, one
  // step runs, since 0.04 is past 0.0333. The small tolerance keeps a step from slipping a frame
  // when rounding leaves the sum a hair too high.
  while (time.fixedTime + time.fixedDeltaTime <= time.time + 1e-9) {
    // With a limit of 8 and a step of 0.02, a stall of 1 s simulates 0.16 s and skips the other
    // 0.84 s.
    if (steps == options_.maxFixedStepsPerFrame) {
      time.fixedTime = time.time;  // drop the rest of a stall instead of spiralling
      break;
    }
    time.fixedTime += time.fixedDeltaTime;
    // Stays set through Physics::Simulate too, so code called from the simulation also sees a
    // fixed step.
    time.inFixedStep = true;
    world_->RunFixedUpdate();
    phase.Into(profile.logic);
    Physics::Simulate(time.fixedDeltaTime);
    phase.Into(profile.physics);
    time.inFixedStep = false;
    ++steps;
  }

  world_->RunStarts();
  world_->RunUpdate();
  world_->RunRoutines();
  world_->RunLateUpdate();
  Animations::Tick();
  Audio::Update();
  phase.Into(profile.logic);
  // Layout follows late update and animation, so the frame is drawn with the changes they made.
  Canvas::UpdateAllLayouts();
  phase.Into(profile.ui);
  if (drawing_) {
    renderer_->Render(*world_);
    if (window_)
      window_->SwapBuffers();
  }
  phase.Into(profile.render);
  if (options_.render && drawing_ && !g_firstFrameReported) {
    g_firstFrameReported = true;
    char text[96];
    std::snprintf(text, sizeof text, "First frame drawn %.3f s after the process started",
                  ProcessClock::SecondsSinceStart());
    Log::Info(text);
  }
  world_->RunEndOfFrame(time.time);
  Log::DeliverPending();
  FlushPreferences(false);
  clock_->FrameAdvanced();
  if (hooks_.frameEnded)
    hooks_.frameEnded();
  phase.Into(profile.other);
  if (profile.enabled)
    ++profile.frames;
}

// A quit requested beforehand means no frame runs, yet the quit message and the final save still
// happen.
int Engine::Run(std::optional<int64_t> frames) {
  int64_t ran = 0;
  while (!quitRequested_ && (!frames || ran < *frames)) {
    const double started = clock_->Now();
    RunFrame();
    ++ran;
    const int target = Time::targetFrameRate();
    if (clock_->real() && target > 0) {
      // Sleeps for what is left of the frame: at a target of 50, a frame that took 5 ms waits 15
      // ms. A clock that is not real never waits, so such runs go as fast as they can.
      const double wait = 1.0 / target - (clock_->Now() - started);
      if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  SendQuitOnce();
  FlushPreferences(true);
  return 0;
}

void Engine::RequestQuit() {
  quitRequested_ = true;
}

void Engine::SendQuitOnce() {
  if (quitSent_)
    return;
  // Set before the message goes out, so a component that causes another quit while handling it
  // does not start a second round.
  quitSent_ = true;
  world_->SendApplicationQuit();
}

void Engine::Terminate() {
  Log::Info("[Engine] The system is ending the app");
  // Components hear the quit before the save, so preferences they write in response are included.
  SendQuitOnce();
  FlushPreferences(true);
  RequestQuit();
}

size_t Engine::ReleaseCaches() {
  const size_t before = resources_->cachedCount();
  resources_->UnloadUnusedAssets();
  const size_t released = before - resources_->cachedCount();
  Log::Info("[Engine] Low memory: " + std::to_string(released) + " cached asset(s) released");
  return released;
}

bool Engine::SaveScreenshot(const std::filesystem::path& path) {
  return renderer_->SaveScreenshot(path);
}

std::shared_ptr<const CaptureStatus> Engine::CaptureScreenshot(const std::filesystem::path& path,
                                                               int superSize) {
  if (captureHandler_)
    return captureHandler_(path, superSize);
  auto status = std::make_shared<CaptureStatus>(path);
  std::string error;
  // The picture is taken now, on the calling thread; only the writing is left to the
  // CaptureWriter, which is made on the first capture.
  PixelBuffer frame = renderer_->Capture(*world_, superSize, &error);
  if (frame.empty()) {
    Log::Warning("[Render] No capture at " + path.string() + ": " + error);
    status->MarkFailed(error);
    return status;
  }
  if (!captures_)
    captures_ = std::make_unique<CaptureWriter>();
  captures_->Write(std::move(frame), status);
  return status;
}

void Engine::SetPaused(bool paused) {
  // Repeated events for the same state, such as losing focus and then being minimised, reach the
  // components once.
  if (paused_ == paused)
    return;
  paused_ = paused;
  // As a phone does in the background: nothing is heard, music included, until it is back.
  AudioListener::setMuted(paused);
  world_->SendApplicationPause(paused);
  // Saved after the components have been told, so what they store when pausing is kept.
  if (paused)
    FlushPreferences(true);
}

void Engine::FlushPreferences(bool force) {
  if (!prefs_ || !prefs_->dirty())
    return;
  const double now = clock_->Now();
  // Unforced saves are at least a second apart on the engine's clock: after a save at 10.0, a
  // change at 10.4 waits for the first frame at 11.0 or later.
  if (!force && now - lastPrefsFlush_ < kPrefsFlushInterval)
    return;
  lastPrefsFlush_ = now;
  prefs_->Save();
}

}  // namespace Platform
