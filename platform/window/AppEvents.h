// The phone's lifecycle as SDL reports it: going to the background and coming back, low
// memory, the system ending the app. The window's event pump and the headless one both read
// SDL's queue through this; what each event does to the run is the engine's business.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

enum class AppEvent {
  None,
  EnterBackground,  // will or did: the system may give no more time after either
  EnterForeground,  // will or did
  LowMemory,
  Terminating,
};

/// The lifecycle event an SDL event type stands for; None for every other event.
AppEvent AppEventOf(uint32_t sdlEventType);

/// What the pumps call, each at once, as the event is taken from the queue.
struct AppEventHandlers {
  std::function<void(bool background)> onBackground;
  std::function<void()> onLowMemory;
  std::function<void()> onTerminate;
  /// SDL_QUIT: the user or the system asked the app to close.
  std::function<void()> onQuit;
};

/// SDL's event queue in a run without a window (tests, balance runs): only the lifecycle
/// events and quit mean anything here, the rest is dropped. SDL installs no signal handlers
/// for it, so a headless run still dies of Ctrl-C as before.
class HeadlessEvents {
 public:
  /// None, with the reason in `error`, when SDL's event queue cannot be started.
  static std::unique_ptr<HeadlessEvents> Open(AppEventHandlers handlers,
                                              std::string* error = nullptr);
  ~HeadlessEvents();
  HeadlessEvents(const HeadlessEvents&) = delete;
  HeadlessEvents& operator=(const HeadlessEvents&) = delete;

  /// Handles every pending event; first thing each frame.
  void Pump();

 private:
  explicit HeadlessEvents(AppEventHandlers handlers);
  AppEventHandlers handlers_;
};

}  // namespace Platform
