/*
 * Turns a controller's JSON into tables in which states and parameters are referred to by index.
 * LoadFile reads the file and hands its shape to Build, which checks parameters, then states, then
 * transitions; that order matters because transitions look up the other two. A bad entry is logged
 * and dropped while the rest loads, so only an unreadable file gives null. Animator relies on the
 * result: the indices in transitions and conditions are used there without a range check.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cctype>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

namespace Platform {
namespace {

// Takes unsigned char because tolower is undefined for negative char values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::optional<AnimatorController::ConditionMode> ModeNamed(const std::string& text) {
  using M = AnimatorController::ConditionMode;
  const std::string m = Lower(text);
  if (m == "trigger" || m == "if")
    return M::Trigger;
  if (m == "equals")
    return M::Equals;
  if (m == "notequal" || m == "notequals")
    return M::NotEqual;
  if (m == "greater")
    return M::Greater;
  if (m == "less")
    return M::Less;
  return std::nullopt;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file,
                                                                 const std::string& resourcePath) {
  auto json = ReadJsonFile(file, "Animator controller \"" + resourcePath + "\"");
  if (!json)
    return nullptr;
  File shape;
  if (!FromJson(*json, shape, "controller " + resourcePath)) {
    Log::Warning("[Animation] controller \"" + resourcePath +
                 "\" has fields of the wrong shape; they keep their defaults");
  }
  // The last part of the resource path becomes the name: "ui/door" gives "door".
  return Build(shape, std::filesystem::path(resourcePath).filename().string());
}

// Clips come from loadClip when one is given, otherwise from Resources, so a controller can be
// built without resource files.
std::shared_ptr<AnimatorController> AnimatorController::Build(const File& file, std::string name,
                                                              const ClipLoader& loadClip) {
  auto c = std::make_shared<AnimatorController>();
  c->name = std::move(name);
  const std::string where = "[Animation] controller \"" + c->name + "\": ";

  for (const ParameterEntry& p : file.parameters) {
    const std::string type = Lower(p.type);
    // Looking the name up among those already kept means the first of two equal names wins. Names
    // are case-sensitive, types are not.
    if (p.name.empty() || c->FindParameter(p.name) >= 0) {
      Log::Warning(where + "parameter without a name or named twice (\"" + p.name + "\") dropped");
      continue;
    }
    if (type != "trigger" && type != "int") {
      Log::Warning(where + "parameter \"" + p.name + "\" has unknown type \"" + p.type +
                   "\" (trigger or int); dropped");
      continue;
    }
    // A trigger starts unset, whatever default the file gives it.
    c->parameters.push_back(
        Parameter{p.name, type == "trigger" ? ParameterType::Trigger : ParameterType::Int,
                  type == "trigger" ? 0 : p.defaultValue});
  }

  for (const StateEntry& s : file.states) {
    // "any" is reserved: as a transition's source it stands for every state, so a state of that
    // name could not be told apart.
    if (s.name.empty() || s.name == "any" || c->FindState(s.name) >= 0) {
      Log::Warning(where + "state without a name, named \"any\" or named twice (\"" + s.name +
                   "\") dropped");
      continue;
    }
    State state{s.name, nullptr, s.speed, s.loop};
    if (!s.clip.empty()) {
      // A missing clip does not drop the state, so transitions to and from it keep working; it
      // just plays nothing.
      state.clip = loadClip ? loadClip(s.clip) : Resources::Load<AnimationClip>(s.clip);
      if (!state.clip)
        Log::Warning(where + "state \"" + s.name + "\": no clip \"" + s.clip + "\"");
    }
    c->states.push_back(std::move(state));
  }
  if (c->states.empty()) {
    Log::Warning(where + "no states; its animators do nothing");
  } else {
    // Without a named default the first state kept is used, which may not be the first in the file
    // if that one was dropped.
    c->defaultState = file.defaultState.empty() ? 0 : c->FindState(file.defaultState);
    if (c->defaultState < 0) {
      Log::Warning(where + "no default state \"" + file.defaultState + "\"; \"" +
                   c->states.front().name + "\" is used");
      c->defaultState = 0;
    }
  }

  for (size_t i = 0; i < file.transitions.size(); ++i) {
    const TransitionEntry& t = file.transitions[i];
    const std::string which =
        where + "transition " + std::to_string(i) + " (" + t.from + " -> " + t.to + ")";
    Transition out;
    out.from = t.from == "any" ? kAnyState : c->FindState(t.from);
    out.to = c->FindState(t.to);
    // Tests the text for "any" as well as the index, so that kAnyState is not mistaken for a
    // failed lookup.
    if ((t.from != "any" && out.from < 0) || out.to < 0) {
      Log::Warning(which + " names an unknown state; dropped");
      continue;
    }
    bool ok = true;
    for (const ConditionEntry& ce : t.conditions) {
      const int p = c->FindParameter(ce.parameter);
      const auto mode = ModeNamed(ce.mode);
      // One bad condition drops the whole transition. Skipping just the condition would let the
      // transition fire more easily than the file asks.
      if (p < 0 || !mode) {
        Log::Warning(which + ": unknown parameter \"" + ce.parameter + "\" or mode \"" + ce.mode +
                     "\"; dropped");
        ok = false;
        break;
      }
      const bool trigger = c->parameters[static_cast<size_t>(p)].type == ParameterType::Trigger;
      // Trigger mode and trigger parameters must go together: "if" on an int or "greater" on a
      // trigger is refused. Animator clears a trigger only through a Trigger condition, so one
      // tested in another mode would stay set after the switch.
      if (trigger != (*mode == ConditionMode::Trigger)) {
        Log::Warning(which + ": mode \"" + ce.mode + "\" does not fit parameter \"" + ce.parameter +
                     "\"; dropped");
        ok = false;
        break;
      }
      out.conditions.push_back(Condition{p, *mode, ce.threshold});
    }
    if (!ok)
      continue;
    if (out.conditions.empty() && !t.exitTime) {
      // It would fire every frame.
      Log::Warning(which + " has neither conditions nor an exit time; dropped");
      continue;
    }
    out.exitTime = t.exitTime;
    out.duration = t.duration;
    out.canTransitionToSelf = t.canTransitionToSelf;
    // File order is kept because Animator takes the first transition that holds.
    c->transitions.push_back(std::move(out));
  }
  return c;
}

// Returns -1 when there is no such state, which Build also uses as its test for duplicates.
int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName)
      return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameterName)
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace Platform
