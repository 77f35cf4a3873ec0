/*
 * Maps a component type and property name to the setter that writes a curve value, and runs the
 * per-frame pass over the registered players. The property table is one static shared by the whole
 * process, while the player list and the Euler hints belong to the running engine's state. Players
 * join through AddPlayer and leave through RemovePlayer; Tick calls those still alive and enabled,
 * then drops dead entries. The built-in rotation setters go through SetLocalEulerAxis, which keeps
 * its hints in that same state.
 */
#include "platform/animation/Animations.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {

using PropertyTable = std::map<std::string, std::map<std::string, AnimationSetter>>;

// Wraps a typed setter as an AnimationSetter. A component of another type fails the cast and is
// left untouched.
template <class T, class Fn>
AnimationSetter On(Fn fn) {
  return [fn](Component& c, float v) {
    if (auto* t = dynamic_cast<T*>(&c))
      fn(*t, v);
  };
}

// Runs once for each type name, because FindProperty matches names exactly and knows nothing of
// RectTransform being a Transform.
void AddTransformProperties(PropertyTable& table, const std::string& type) {
  static constexpr const char* kAxes[] = {"x", "y", "z"};
  auto& props = table[type];
  for (int axis = 0; axis < 3; ++axis) {
    const std::string a = kAxes[axis];
    auto position = On<Transform>([axis](Transform& t, float v) { t.localPosition[axis] = v; });
    auto scale = On<Transform>([axis](Transform& t, float v) { t.localScale[axis] = v; });
    auto euler = [axis](Component& c, float v) { Animations::SetLocalEulerAxis(c, axis, v); };
    props["localPosition." + a] = position;
    props["m_LocalPosition." + a] = position;
    props["localScale." + a] = scale;
    props["m_LocalScale." + a] = scale;
    props["localEulerAngles." + a] = euler;
    props["localEulerAnglesRaw." + a] = euler;
  }
}

void AddRectProperties(PropertyTable& table) {
  static constexpr const char* kAxes[] = {"x", "y"};
  auto& props = table["RectTransform"];
  for (int axis = 0; axis < 2; ++axis) {
    const std::string a = kAxes[axis];
    auto anchored = On<RectTransform>([axis](RectTransform& r, float v) {
      // The setter takes the whole vector, so the other two components are read first and written
      // back unchanged.
      glm::vec3 p = r.anchoredPosition3D();
      p[axis] = v;
      r.setAnchoredPosition3D(p);
    });
    auto size = On<RectTransform>([axis](RectTransform& r, float v) { r.sizeDelta[axis] = v; });
    props["anchoredPosition." + a] = anchored;
    props["m_AnchoredPosition." + a] = anchored;
    props["sizeDelta." + a] = size;
    props["m_SizeDelta." + a] = size;
  }
}

PropertyTable& Properties() {
  static PropertyTable table = [] {
    PropertyTable t;
    AddTransformProperties(t, "Transform");
    AddTransformProperties(t, "RectTransform");
    AddRectProperties(t);
    auto active = [](Component& c, float v) {
      GameObject& o = c.gameObject();
      // A curve gives floats, so 0.5 is the cut: 0.49 switches off, 0.5 switches on. SetActive is
      // called only on a change, not on every sampled frame.
      const bool on = v >= 0.5f;
      if (o.activeSelf() != on)
        o.SetActive(on);
    };
    t["GameObject"]["m_IsActive"] = active;
    t["GameObject"]["active"] = active;
    return t;
  }();
  return table;
}

struct Player {
  Ref<Component> component;
  IAnimationPlayer* player = nullptr;
};

struct EulerHint {
  Ref<Transform> transform;
  glm::vec3 euler{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Per engine run: the players and the Euler angles animations last set.
struct Runtime {
  std::vector<Player> players;
  // The copy a tick walks, kept between ticks so a frame allocates nothing.
  std::vector<Player> ticking;
  std::unordered_map<uint64_t, EulerHint> hints;
  size_t hintsAtLastPrune = 0;
};

Runtime& State() {
  return EngineState<Runtime>();
}

}  // namespace

void Animations::RegisterProperty(const std::string& typeName, const std::string& propertyName,
                                  AnimationSetter setter) {
  Properties()[typeName][propertyName] = std::move(setter);
}

// The pointer stays valid when more properties are registered, since map nodes do not move;
// registering the same name again changes the setter behind it. An empty setter counts as not
// found.
const AnimationSetter* Animations::FindProperty(const std::string& typeName,
                                                const std::string& propertyName) {
  const PropertyTable& table = Properties();
  auto type = table.find(typeName);
  if (type == table.end())
    return nullptr;
  auto prop = type->second.find(propertyName);
  return prop == type->second.end() || !prop->second ? nullptr : &prop->second;
}

void Animations::AddPlayer(Component& component, IAnimationPlayer& player) {
  Runtime& s = State();
  // A component already listed is not added again, or it would advance twice a frame.
  for (const Player& p : s.players) {
    if (p.component.get() == &component)
      return;
  }
  s.players.push_back(Player{Ref<Component>(&component), &player});
}

void Animations::RemovePlayer(const Component& component) {
  std::erase_if(State().players, [&](const Player& p) {
    Component* c = p.component.get();
    return c == nullptr || c == &component;
  });
}

size_t Animations::playerCount() {
  return State().players.size();
}

void Animations::Tick() {
  Runtime& s = State();
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  // Players may switch objects (and so other players) on and off while they run: walk a copy
  // and check each one just before it runs.
  s.ticking.assign(s.players.begin(), s.players.end());
  // A player added during this walk first runs next frame. One whose component is gone is skipped
  // before its raw player pointer is used.
  for (const Player& p : s.ticking) {
    Component* c = p.component.get();
    if (c != nullptr && c->isActiveAndEnabled())
      p.player->AnimationTick(scaled, unscaled);
  }
  std::erase_if(s.players, [](const Player& p) { return p.component.get() == nullptr; });
  // Pruning waits until the map has more than doubled, which spreads the cost of the scan. From
  // the start it runs at 17 entries; if 10 survive, the next runs at 37.
  if (s.hints.size() > 2 * s.hintsAtLastPrune + 16) {
    std::erase_if(s.hints, [](const auto& entry) { return !entry.second.transform; });
    s.hintsAtLastPrune = s.hints.size();
  }
}

void Animations::SetLocalEulerAxis(Component& component, int axis, float degrees) {
  auto* t = dynamic_cast<Transform*>(&component);
  if (t == nullptr || axis < 0 || axis > 2)
    return;
  Runtime& s = State();
  // A new entry holds an empty transform reference, so it fails the test below and the angles are
  // read from the transform.
  EulerHint& hint = s.hints[t->InstanceId()];
  // The remembered angles stand as long as nobody else has turned the transform since.
  glm::vec3 euler = hint.transform.get() == t && hint.rotation == t->localRotation
                        ? hint.euler
                        : t->localEulerAngles();
  euler[axis] = degrees;
  t->setLocalEulerAngles(euler);
  // The rotation is read back after the set, so the exact comparison next time is against the
  // value the transform really holds.
  hint = EulerHint{Ref<Transform>(t), euler, t->localRotation};
}

}  // namespace Platform
