// The engine run: owns the world, time, resources, preferences and web client, boots through
// the start-up phases and runs frames in the loop's order: input, fixed steps, update,
// routines, late update, render, end of frame. Headless runs use a virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/time/Clock.h"

namespace Platform {

class World;
class Resources;
class PreferenceStore;
class WebClient;
class Window;
class HeadlessEvents;
class Renderer;
class CaptureStatus;
class CaptureWriter;

struct EngineOptions {
  bool headless = true;
  /// With a virtual clock each frame advances time by exactly `frameTime`.
  bool virtualClock = true;
  double frameTime = 1.0 / 60.0;
  std::optional<uint32_t> seed;
  /// Preferences, saved files, logs and caches; empty for the user's XDG folders.
  std::filesystem::path dataDir;
  std::vector<std::filesystem::path> resourceRoots;
  bool echoLog = true;
  /// Draw: into a desktop window, or (headless) into an off-screen context. Without it the
  /// null renderer draws nothing.
  bool render = false;
  /// With `render`: no window on the desktop, an off-screen context instead.
  bool offscreen = false;
  /// With `render`: an OpenGL ES 3.0 context, as phones have, instead of desktop GL 3.3.
  bool gles = false;
  /// Window size in screen units; the screen size of runs that do not draw.
  int width = 540;
  int height = 960;
  /// Pixels the device cuts off the top and bottom of the screen (Screen::safeArea()); a phone
  /// reports its own, the desktop takes these.
  float safeInsetTop = 0.0f;
  float safeInsetBottom = 0.0f;
  /// The window's icon: a PNG resource path, looked up in the resource roots.
  std::string windowIcon = "Icons/Kel_128";
  /// Catch-up fixed steps per frame at most; the rest of a long stall is dropped.
  int maxFixedStepsPerFrame = 8;
  /// The physics world's tuning; its fixed step is the loop's.
  PhysicsSettings physics;
  /// How the desktop stand-in of the native services behaves (docs/services-sdk.md); empty
  /// for its defaults.
  std::filesystem::path servicesFile;
  /// The run starts as if the earliest due local notification had been tapped.
  bool openedFromNotification = false;
  /// The device's date starts here (seconds since 1970 UTC) and follows the engine's clock
  /// (time/Date.h); none: the system's date, moved on by the virtual clock in a headless run.
  std::optional<int64_t> date;

  // ---- runs that must play the same again (recorded or replayed) --------------------------
  /// Replaces the steady or virtual clock.
  std::shared_ptr<Clock> clock;
  /// The desktop services answer each call before it returns, as on the virtual clock, and
  /// limits on outside work are measured on the engine clock: every answer and every time-out
  /// lands in the same frame each time.
  bool reproducible = false;
  /// The desktop services' ad and banner cards show as given instead of as the window decides.
  std::optional<bool> adCards;
  std::optional<bool> bannerCards;
};

/// Calls into the loop for recording and playing back a run; empty ones are skipped.
struct RunHooks {
  /// Each frame once the window's events are in, before input applies them.
  std::function<void()> afterWindowEvents;
  /// Each frame after everything else, the clock advanced.
  std::function<void()> frameEnded;
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  /// Runs the start-up phases and creates the first scene between the last two.
  void Boot(const std::string& firstScene);
  void RunFrame();
  /// Runs frames until quit is asked, or `frames` have run; returns the process exit code.
  int Run(std::optional<int64_t> frames);
  void RequestQuit();
  void SetRunHooks(RunHooks hooks) { hooks_ = std::move(hooks); }
  bool quitRequested() const { return quitRequested_; }
  /// Whether frames are drawn (they are by default). A run that only wants a picture of its
  /// last frame leaves the others undrawn, which changes nothing else: drawing reads the world.
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  bool drawing() const { return drawing_; }
  /// The application went to the background (true) or came back (the window's focus and
  /// minimising, the phone's background events): mutes the audio and tells every component;
  /// saves the preferences on the way.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  /// The system is short of memory: drops what can be loaded again (cached assets nobody
  /// holds). Returns how many were dropped.
  size_t ReleaseCaches();
  /// The system is ending the app and may not wait for the frame to finish: every component
  /// hears the quit now and the preferences are saved, then the loop stops. The quit is told
  /// once per run, whichever way the run ends.
  void Terminate();

  World& world() { return *world_; }
  Resources& resources() { return *resources_; }
  PreferenceStore& prefs() { return *prefs_; }
  WebClient& web() { return *web_; }
  Renderer& renderer() { return *renderer_; }
  /// The desktop window, or nullptr.
  Window* window() { return window_.get(); }
  /// A PNG of the last frame drawn; false (logged) when nothing was drawn or it cannot be written.
  bool SaveScreenshot(const std::filesystem::path& path);
  /// Draws the world again at `superSize` times the screen's size and writes it as a PNG at
  /// `path` in the background (render/ScreenCapture.h): the status says when the complete file
  /// is in place. Failed at once, with the reason, when nothing can be drawn (a headless run).
  /// Call it when the frame is complete, at the end of the frame.
  std::shared_ptr<const CaptureStatus> CaptureScreenshot(const std::filesystem::path& path,
                                                         int superSize);
  using CaptureHandler = std::function<std::shared_ptr<const CaptureStatus>(
      const std::filesystem::path& path, int superSize)>;
  /// Replaces how CaptureScreenshot is carried out (tests); an empty function restores it.
  void SetCaptureHandler(CaptureHandler handler) { captureHandler_ = std::move(handler); }
  Clock& clock() { return *clock_; }
  /// The virtual clock, or nullptr on a real clock.
  VirtualClock* virtualClock() { return virtual_; }
  const EngineOptions& options() const { return options_; }

  /// State that upper layers keep "for the life of the process": one T per engine run, created
  /// on first use and destroyed with the engine, newest first.
  template <class T>
  T& State() {
    const std::type_index key(typeid(T));
    if (auto it = states_.find(key); it != states_.end())
      return *static_cast<T*>(it->second.get());
    auto owned = std::make_shared<T>();
    T& ref = *owned;
    states_.emplace(key, owned);
    stateOrder_.push_back(std::move(owned));
    return ref;
  }

 private:
  void FlushPreferences(bool force);
  void OpenDisplay();
  void SendQuitOnce();

  EngineOptions options_;
  std::shared_ptr<Clock> clock_;
  VirtualClock* virtual_ = nullptr;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<WebClient> web_;
  std::unique_ptr<Window> window_;
  /// SDL's queue when there is no window, for the lifecycle events.
  std::unique_ptr<HeadlessEvents> headlessEvents_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<World> world_;
  std::unique_ptr<CaptureWriter> captures_;
  CaptureHandler captureHandler_;
  RunHooks hooks_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<std::shared_ptr<void>> stateOrder_;
  double lastPrefsFlush_ = 0.0;
  bool quitRequested_ = false;
  bool quitSent_ = false;
  bool drawing_ = true;
  bool paused_ = false;
};

namespace Detail {
/// Run state asked for with no engine running is a set-up mistake of our own: debug builds
/// stop with a message naming the state; release builds log it once and go on.
void NoEngineFor(const char* mangledType);
}  // namespace Detail

/// The engine run's instance of T (see Engine::State). With no engine, debug builds abort;
/// release builds fall back to one process-wide T, so a player's game keeps going.
template <class T>
T& EngineState() {
  if (Engine* engine = Engine::Current())
    return engine->State<T>();
  Detail::NoEngineFor(typeid(T).name());
  static T fallback;
  return fallback;
}

}  // namespace Platform
