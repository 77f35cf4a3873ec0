// The registry every motion widget kind keeps of its members, so a scene can start or stop them
// all (or those of one tag) at once, and the broadcaster components that do it from scene data.
// What each widget does when played is its own business.
#pragma once

#include <string>
#include <vector>

#include "framework/motion/SceneEvent.h"
#include "platform/engine/Engine.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

/// The members of one kind in the running engine, in registration order.
template <class T>
struct BroadcastRegistry {
  std::vector<Platform::Ref<T>> all;
};

/// A widget that joins the registry of kind T (T derives from it) and can be played and stopped
/// with the rest of its kind.
template <class T>
class BroadcastableBase : public Platform::Component {
 public:
  virtual void Play(bool reset) = 0;
  virtual void Stop() = 0;

  /// The live members of this kind, in registration order.
  static std::vector<T*> All() {
    std::vector<T*> live;
    auto& list = EngineState<BroadcastRegistry<T>>().all;
    std::erase_if(list, [](const Platform::Ref<T>& r) { return r == nullptr; });
    live.reserve(list.size());
    for (const auto& r : list)
      live.push_back(r.get());
    return live;
  }
  static void PlayAll(bool reset) {
    ForEach("", [reset](T& t) { t.Play(reset); });
  }
  static void StopAll() {
    ForEach("", [](T& t) { t.Stop(); });
  }
  static void PlayAllByTag(const std::string& tag, bool reset) {
    ForEach(tag, [reset](T& t) { t.Play(reset); });
  }
  static void StopAllByTag(const std::string& tag) {
    ForEach(tag, [](T& t) { t.Stop(); });
  }

  bool registered() const {
    for (const auto& r : EngineState<BroadcastRegistry<T>>().all) {
      if (r.get() == static_cast<const T*>(this))
        return true;
    }
    return false;
  }

 protected:
  /// Joins the registry unless already in it.
  void Register() {
    if (!registered())
      EngineState<BroadcastRegistry<T>>().all.emplace_back(static_cast<T*>(this));
  }
  void Unregister() {
    std::erase_if(EngineState<BroadcastRegistry<T>>().all, [this](const Platform::Ref<T>& r) {
      return r == nullptr || r.get() == static_cast<T*>(this);
    });
  }
  void OnDestroy() override { Unregister(); }

 private:
  template <class Fn>
  static void ForEach(const std::string& tag, Fn&& fn) {
    // A member may register or leave while being played: walk a copy.
    for (T* t : All()) {
      if (tag.empty() || t->gameObject().tag() == tag)
        fn(*t);
    }
  }
  template <class U>
  static U& EngineState() {
    return Platform::EngineState<U>();
  }
};

/// Plays or stops every registered widget of the kinds it names, or with `targetTag` only those
/// whose object carries that tag.
template <class... Kinds>
class Broadcaster : public Platform::Component, public ISceneCallable {
 public:
  std::string targetTag;
  KEL_FIELDS(targetTag)

  bool OnSceneCall(const std::string& call, float argument) override {
    if (call == "PlayAll")
      PlayAll(argument != 0.0f);
    else if (call == "StopAll")
      StopAll();
    else
      return false;
    return true;
  }

  void PlayAll(bool reset) {
    if (targetTag.empty())
      (Kinds::PlayAll(reset), ...);
    else
      (Kinds::PlayAllByTag(targetTag, reset), ...);
  }
  void StopAll() {
    if (targetTag.empty())
      (Kinds::StopAll(), ...);
    else
      (Kinds::StopAllByTag(targetTag), ...);
  }
};

}  // namespace Corvix
