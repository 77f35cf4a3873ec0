/*
 * Keeps one ordered list of named hooks per start-up phase and runs a phase's list on request.
 * Hooks stay registered after a run, so the same phase can run again.
 */
#include "platform/startup/Startup.h"

#include <array>
#include <exception>
#include <vector>

#include "platform/log/Log.h"

namespace Platform {
namespace {

struct Hook {
  std::string name;
  std::function<void()> fn;
};

// Built on first use, so registration works however early it happens. The phase's enum value is
// the index; a fifth phase needs a larger array.
std::array<std::vector<Hook>, 4>& hooks() {
  static std::array<std::vector<Hook>, 4> h;
  return h;
}

}  // namespace

void Startup::Register(StartupPhase phase, std::string name, std::function<void()> hook) {
  std::vector<Hook>& list = hooks()[static_cast<size_t>(phase)];
  for (Hook& known : list) {
    if (known.name == name) {
      known.fn = std::move(hook);
      return;
    }
  }
  list.push_back({std::move(name), std::move(hook)});
}

// A hook added to the phase now running waits for that phase's next run.
void Startup::RunPhase(StartupPhase phase) {
  // Copied: a hook may register more hooks for a later phase.
  const std::vector<Hook> list = hooks()[static_cast<size_t>(phase)];
  for (const Hook& hook : list) {
    try {
      // A std::exception is logged and the next hook still runs.
      hook.fn();
    } catch (const std::exception& e) {
      Log::Exception("Start-up hook " + hook.name + ": " + e.what());
    }
  }
}

void Startup::Clear() {
  for (auto& list : hooks())
    list.clear();
}

size_t Startup::count(StartupPhase phase) {
  return hooks()[static_cast<size_t>(phase)].size();
}

}  // namespace Platform
