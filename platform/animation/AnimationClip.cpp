/*
 * Turns animation clips into property writes and event calls. A clip is read from JSON and put in
 * order by Refresh; a BoundClip then resolves its curves to components and setters, evaluates them
 * into one float per resolved target and applies those, in separate steps so that a player can
 * blend two clips in between. Events go another way: FireClipEvents works out from two unwrapped
 * play times which events were passed and in which order, then calls the receivers.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/World.h"

namespace Platform {

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::filesystem::path& file,
                                                       const std::string& resourcePath) {
  auto json = ReadJsonFile(file, "Animation clip \"" + resourcePath + "\"");
  if (!json)
    return nullptr;
  // The name comes from the resource path, "UI/Anim/PopIn" giving "PopIn". Only folders are
  // stripped, so an ending in the path would stay in the name.
  return FromJson(*json, std::filesystem::path(resourcePath).filename().string());
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, std::string name) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  if (!json.is_object()) {
    Log::Error("[Animation] clip \"" + clip->name + "\" is not a JSON object; it stays empty");
  } else if (!Platform::FromJson(json, *clip, "clip " + clip->name)) {
    Log::Warning("[Animation] clip \"" + clip->name +
                 "\" has fields of the wrong shape; they "
                 "keep their defaults");
  }
  clip->Refresh();
  return clip;
}

void AnimationClip::Refresh() {
  wrapMode = SanitizeWrapMode(wrapMode);
  std::stable_sort(
      events.begin(), events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  // Only a length that is zero, negative or NaN is derived: a last key at 0.5 and a last event at
  // 0.8 give 0.8. A derived length counts as given at the next Refresh, so set it to 0 first to
  // have it worked out again.
  if (!(length > 0.0f)) {
    length = 0.0f;
    for (const CurveBinding& c : curves)
      length = std::max(length, c.curve.endTime());
    for (const AnimationEvent& e : events)
      length = std::max(length, e.time);
  }
}

void AnimationClip::ReportOnce(const std::string& key, const std::string& why) const {
  if (reported_.insert(key).second)
    Log::Warning("[Animation] clip \"" + name + "\": " + why);
}

bool AnimationClip::FirstUnboundReport(size_t index) const {
  if (unboundReported_.size() <= index)
    unboundReported_.resize(curves.size() > index ? curves.size() : index + 1, false);
  if (unboundReported_[index])
    return false;
  unboundReported_[index] = true;
  return true;
}

void AnimationClip::SampleAnimation(GameObject& root, float time) const {
  // Not owned: the bound copy lives only for this call.
  BoundClip bound(
      std::shared_ptr<const AnimationClip>(std::shared_ptr<const AnimationClip>(), this));
  bound.Sample(root, time);
}

// ---- binding ---------------------------------------------------------------------------------

namespace {

Component* FindTypedComponent(GameObject& object, const std::string& type) {
  if (type == "Transform" || type == "GameObject")
    return &object.transform();
  if (type == "RectTransform")
    return object.rectTransform();
  for (const auto& c : object.components()) {
    if (c->destroyed())
      continue;
    const std::string& registered = ComponentRegistry::NameOf(*c);
    // A short name matches only after a dot: "Image" finds "UI.Image" but not "UI.RawImage".
    if (registered == type || (registered.size() > type.size() && registered.ends_with(type) &&
                               registered[registered.size() - type.size() - 1] == '.')) {
      return c.get();
    }
    if (registered.empty() && c->TypeName() == type)
      return c.get();
  }
  return nullptr;
}

}  // namespace

void BoundClip::EnsureBound(GameObject& root) {
  const World* world = World::Current();
  const uint64_t structure = world != nullptr ? world->structureVersion() : 0;
  if (bound_) {
    // Curves that did not resolve have no target, so they do not count as lost and wait for the
    // next Bind. A binding with no targets at all is never lost.
    const bool lost =
        std::any_of(targets_.begin(), targets_.end(), [](const Target& t) { return !t.component; });
    if (!lost || structure == boundStructure_)
      return;
  }
  Bind(root);
  boundStructure_ = structure;
}

void BoundClip::Bind(GameObject& root) {
  targets_.clear();
  // Set even when nothing resolves, or the search would run again at every tick.
  bound_ = true;
  if (!clip_)
    return;
  const AnimationClip& clip = *clip_;
  for (size_t i = 0; i < clip.curves.size(); ++i) {
    const CurveBinding& b = clip.curves[i];
    // Only a curve that cannot bind needs its names put together: a rebind happens often.
    const auto report = [&](const auto& why) {
      if (clip.FirstUnboundReport(i))
        clip.ReportOnce(b.path + "|" + b.type + "|" + b.property,
                        std::string(why()) + " for \"" + b.type + "." + b.property + "\" at \"" +
                            b.path + "\"; that curve is skipped");
    };
    const AnimationSetter* setter = Animations::FindProperty(b.type, b.property);
    if (setter == nullptr) {
      report([] { return "no animatable property"; });
      continue;
    }
    GameObject* object = &root;
    if (!b.path.empty()) {
      Transform* found = root.transform().Find(b.path);
      object = found != nullptr ? &found->gameObject() : nullptr;
    }
    if (object == nullptr) {
      report([&] { return "no object at \"" + b.path + "\" under \"" + root.name() + "\""; });
      continue;
    }
    Component* component = FindTypedComponent(*object, b.type);
    if (component == nullptr) {
      report([&] { return "no " + b.type + " on \"" + object->name() + "\""; });
      continue;
    }
    // Targets hold pointers into clip.curves, so that list must not grow or shrink while bound.
    // Skipped curves leave no gap: if curve 1 of three fails, target 1 is curve 2, and values go
    // by target index.
    targets_.push_back(Target{Ref<Component>(component), &b, setter});
  }
}

void BoundClip::Evaluate(float time, std::vector<float>& values) const {
  values.resize(targets_.size());
  for (size_t i = 0; i < targets_.size(); ++i)
    values[i] = targets_[i].binding->curve.Evaluate(time);
}

void BoundClip::Apply(const std::vector<float>& values) const {
  const size_t n = std::min(values.size(), targets_.size());
  for (size_t i = 0; i < n; ++i) {
    Component* c = targets_[i].component.get();
    if (c != nullptr && !c->destroyed())
      (*targets_[i].setter)(*c, values[i]);
  }
}

void BoundClip::Sample(GameObject& root, float time) {
  EnsureBound(root);
  Evaluate(time, scratch_);
  Apply(scratch_);
}

// ---- time and events -------------------------------------------------------------------------

float WrapClipTime(float time, float length, WrapMode mode) {
  if (!(length > 0.0f))
    return 0.0f;
  if (mode == WrapMode::Loop) {
    // In a 0.5 second clip 1.3 maps to 0.3, and so does -0.2: fmod keeps the sign, hence the
    // correction. Exactly 0.5 maps to 0, the first frame.
    float u = std::fmod(time, length);
    return u < 0.0f ? u + length : u;
  }
  if (mode == WrapMode::PingPong) {
    // Out and back make one period: in a 0.5 second clip 0.7 lies 0.2 into the return, giving 1.0
    // - 0.7 = 0.3.
    float u = std::fmod(time, 2.0f * length);
    if (u < 0.0f)
      u += 2.0f * length;
    return u > length ? 2.0f * length - u : u;
  }
  return std::clamp(time, 0.0f, length);
}

void FireClipEvents(const AnimationClip& clip, GameObject& root, double from, double to,
                    WrapMode mode, bool atStart) {
  if (clip.events.empty() || (from == to && !atStart))
    return;
  const bool forward = to >= from;
  const double lo = std::min(from, to);
  const double hi = std::max(from, to);
  // Forward play fires in (from, to], backward play in [to, from).
  auto passed = [&](double t) { return forward ? (t > lo && t <= hi) : (t >= lo && t < hi); };
  const double length = clip.length;
  constexpr int kMostPasses = 100;  // a stalled frame at a high speed must not flood receivers

  // Each occurrence: when, in which pass, and its place in that pass, so that at a loop's seam
  // the end of one pass comes before the start of the next.
  struct Occurrence {
    double time;
    double pass;
    long order;
    size_t index;
    bool operator<(const Occurrence& o) const {
      return std::tie(time, pass, order) < std::tie(o.time, o.pass, o.order);
    }
  };
  std::vector<Occurrence> due;
  for (size_t i = 0; i < clip.events.size(); ++i) {
    // An event past the end counts as at the end; a Once play stops there and could not pass it
    // otherwise.
    const double at = std::clamp(static_cast<double>(clip.events[i].time), 0.0, length);
    const long order = static_cast<long>(i);
    if (atStart && forward && at == 0.0)
      due.push_back({from, 0.0, order, i});
    if ((mode == WrapMode::Loop || mode == WrapMode::PingPong) && length > 0.0) {
      const bool ping = mode == WrapMode::PingPong;
      const double period = ping ? 2.0 * length : length;
      // Occurrences at k × period + offset; `back` marks the return leg of a ping-pong.
      auto collect = [&](double offset, bool back) {
        // Starts at the last occurrence not after lo: with lo 2.4, hi 3.6, offset 0.5 and period
        // 1, k begins at 1 and gives 1.5 (not passed), 2.5 and 3.5 (passed), then 4.5 ends the
        // search.
        double k = std::floor((lo - offset) / period);
        for (int n = 0; n < kMostPasses + 2; ++n, ++k) {
          const double t = k * period + offset;
          if (t > hi)
            break;
          if (passed(t)) {
            const double pass = ping ? 2.0 * k + (back ? 1.0 : 0.0) : k;
            // On the return leg, events that share a time are met in reverse, hence the negated
            // order.
            due.push_back({t, pass, back ? -order : order, i});
          }
        }
      };
      collect(at, false);
      // At 0 and at `length` the two legs touch, so one occurrence serves both. In a 1 second clip
      // an event at 0.25 is due at 0.25, 1.75, 2.25 and so on.
      if (ping && at > 0.0 && at < length)
        collect(period - at, true);  // met again on the way back
    } else if (passed(at)) {
      due.push_back({at, 0.0, order, i});
    }
  }
  if (due.empty())
    return;
  std::sort(due.begin(), due.end());
  if (!forward)
    std::reverse(due.begin(), due.end());
  // Cut after the reversal, so the occurrences met first in play order are kept: at most 300 for a
  // clip with 3 events.
  if (due.size() > kMostPasses * clip.events.size())
    due.resize(kMostPasses * clip.events.size());

  // The receivers are gathered before the first call, since a call may add or destroy components;
  // each reference is checked again right before its use.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : root.components()) {
    if (!c->destroyed() && dynamic_cast<IAnimationEventReceiver*>(c.get()) != nullptr)
      receivers.emplace_back(c.get());
  }
  for (const Occurrence& o : due) {
    const AnimationEvent& event = clip.events[o.index];
    if (receivers.empty()) {
      clip.ReportOnce(
          "event|" + event.function,
          "nothing on \"" + root.name() + "\" receives the event \"" + event.function + "\"");
      continue;
    }
    for (const Ref<Component>& r : receivers) {
      Component* c = r.get();
      if (c != nullptr && !c->destroyed())
        dynamic_cast<IAnimationEventReceiver*>(c)->OnAnimationEvent(event);
    }
  }
}

}  // namespace Platform
