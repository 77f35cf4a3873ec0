// An event a scene wires up: a list of calls, each naming an object of the same prefab and an
// operation its widgets know ("Play", "Shake", "InstantiateObject" …), plus listeners code adds.
// Stored as {"calls": [{"target": {"ref": "Path"}, "call": "Shake", "argument": 1.5}]}.
#pragma once

#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

/// A component whose public operations a scene event can call by name.
class ISceneCallable {
 public:
  virtual ~ISceneCallable() = default;
  /// True when this component knows the operation (and ran it).
  virtual bool OnSceneCall(const std::string& call, float argument) = 0;
};

struct SceneCall {
  Platform::Ref<Platform::GameObject> target;
  std::string call;
  float argument = 0.0f;
  KEL_FIELDS(target, call, argument)
};

class SceneEvent {
 public:
  std::vector<SceneCall> calls;
  /// Listeners added by code; they run before the scene's calls.
  Platform::Event<> listeners;
  KEL_FIELDS(calls)

  /// Runs the listeners, then every call on the components of its target that know it (disabled
  /// widgets too: playing a stopped one enables it);
  /// a call nobody knows is logged once per event.
  void Invoke();

 private:
  bool warned_ = false;
};

}  // namespace Corvix
