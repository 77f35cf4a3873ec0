// A state machine resource (".controller") for the Animator: states playing one clip each,
// trigger and integer parameters, and transitions taken when their conditions hold.
//
//   {"parameters": [{"name": "Show", "type": "trigger"},
//                   {"name": "Stars", "type": "int", "defaultValue": 0}],
//    "defaultState": "Hidden",
//    "states": [{"name": "Hidden", "clip": "UI/Anim/Hidden"},
//               {"name": "Idle", "clip": "UI/Anim/Idle", "loop": true, "speed": 1}],
//    "transitions": [{"from": "any", "to": "Idle",
//                     "conditions": [{"parameter": "Show", "mode": "trigger"}]},
//                    {"from": "Idle", "to": "Hidden", "exitTime": 2.0,
//                     "conditions": [{"parameter": "Stars", "mode": "greater", "threshold": 2}]}]}
//
// Condition modes: "trigger" (set), "equals", "notEqual", "greater", "less" (against
// `threshold`). "exitTime" (optional) is in passes of the state's clip: the transition also waits
// for that much of the clip to have played. Transitions switch at once; "duration" is read
// and kept for later blending. Entries that name unknown states or parameters are logged and
// dropped when the file loads.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/serialize/Json.h"

namespace Platform {

class AnimatorController {
 public:
  static constexpr std::string_view kExtensions[] = {".controller"};

  // ---- the file's shape ----
  struct ParameterEntry {
    std::string name;
    std::string type = "trigger";
    int defaultValue = 0;
    KEL_FIELDS(name, type, defaultValue)
  };
  struct StateEntry {
    std::string name;
    /// Resource path of the clip; empty for a state that changes nothing.
    std::string clip;
    float speed = 1.0f;
    bool loop = false;
    KEL_FIELDS(name, clip, speed, loop)
  };
  struct ConditionEntry {
    std::string parameter;
    std::string mode = "trigger";
    int threshold = 0;
    KEL_FIELDS(parameter, mode, threshold)
  };
  struct TransitionEntry {
    /// A state name, or "any" for every state.
    std::string from = "any";
    std::string to;
    std::vector<ConditionEntry> conditions;
    std::optional<float> exitTime;
    float duration = 0.0f;
    /// For "any" transitions: whether they may restart the state they lead to.
    bool canTransitionToSelf = true;
    KEL_FIELDS(from, to, conditions, exitTime, duration, canTransitionToSelf)
  };
  struct File {
    std::vector<ParameterEntry> parameters;
    std::string defaultState;
    std::vector<StateEntry> states;
    std::vector<TransitionEntry> transitions;
    KEL_FIELDS(parameters, defaultState, states, transitions)
  };

  // ---- the checked machine ----
  enum class ParameterType { Trigger, Int };
  enum class ConditionMode { Trigger, Equals, NotEqual, Greater, Less };
  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Trigger;
    int defaultValue = 0;
  };
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
    bool loop = false;
  };
  struct Condition {
    int parameter = 0;
    ConditionMode mode = ConditionMode::Trigger;
    int threshold = 0;
  };
  /// The "from" of a transition from any state.
  static constexpr int kAnyState = -1;
  struct Transition {
    int from = kAnyState;
    int to = 0;
    std::vector<Condition> conditions;
    std::optional<float> exitTime;
    float duration = 0.0f;
    bool canTransitionToSelf = true;
  };

  std::string name;
  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  /// Index into `states`; -1 when there are none.
  int defaultState = -1;

  static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& file,
                                                      const std::string& resourcePath);
  using ClipLoader =
      std::function<std::shared_ptr<const AnimationClip>(const std::string& resourcePath)>;
  /// Builds the machine from the file's shape; clips load through `loadClip` (Resources when
  /// none is given).
  static std::shared_ptr<AnimatorController> Build(const File& file, std::string name,
                                                   const ClipLoader& loadClip = {});

  int FindState(std::string_view stateName) const;
  int FindParameter(std::string_view parameterName) const;
};

}  // namespace Platform
