// Parameterless hooks run at the four start-up phases, in this order: after the code loads,
// before the splash, before the first scene loads, after it has loaded. The first scene's
// objects are created between the last two. Each layer registers its hooks from its module
// registration function, so nothing depends on static initialisation order.
#pragma once

#include <functional>
#include <string>

namespace Platform {

enum class StartupPhase {
  AfterAssembliesLoaded,
  BeforeSplashScreen,
  BeforeSceneLoad,
  AfterSceneLoad
};

class Startup {
 public:
  /// Adds a hook; hooks of one phase run in registration order. A hook registered again under
  /// the same name in the same phase replaces the earlier one and keeps its place, so a program
  /// that starts the game more than once runs each hook once per start.
  static void Register(StartupPhase phase, std::string name, std::function<void()> hook);
  static void RunPhase(StartupPhase phase);
  /// Forgets every hook (a test that registers its own).
  static void Clear();
  static size_t count(StartupPhase phase);
};

}  // namespace Platform
