/*
 * Holds actions until no popup is open and runs at most one per Update, in the order they were
 * added. Enqueue creates the runner if there is none; its Update waits out the first action's
 * delay, and that count pauses while a popup is open. Runner and callers share one command list.
 */
#include "framework/screens/PopupQueue.h"

#include "framework/screens/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Corvix {
namespace {

struct QueueState {
  QueueState() { commands.reserve(20); }
  std::vector<PopupQueue::Command> commands;
  Platform::Ref<PopupQueue::MonoPopupQueue> runner;
};

QueueState& State() {
  return Platform::EngineState<QueueState>();
}

}  // namespace

void PopupQueue::EnsureRunner() {
  QueueState& s = State();
  if (s.runner)
    return;
  Platform::GameObject& object = Platform::GameObject::Create("PopupQueue");
  Platform::DontDestroyOnLoad(object);
  s.runner = &object.AddComponent<MonoPopupQueue>();
}

void PopupQueue::Enqueue(float delay, std::function<void()> func) {
  EnsureRunner();
  State().commands.push_back({delay, std::move(func)});
}

size_t PopupQueue::count() {
  return State().commands.size();
}

void PopupQueue::MonoPopupQueue::Update() {
  auto& commands = State().commands;
  if (GameManager::CurrentPopup() != nullptr || commands.empty())
    return;
  const Command& first = commands.front();
  // Delays up to 0.001 count as none.
  if (first.delay > 0.001f) {
    delayCounter += Platform::Time::deltaTime();
    if (delayCounter < first.delay)
      return;
    delayCounter = 0.0f;
  }
  // Taken out before it runs, since the action may enqueue more and so move the vector's elements.
  Command command = std::move(commands.front());
  commands.erase(commands.begin());
  if (command.func)
    command.func();
}

}  // namespace Corvix
