/*
 * Plays clips on one object by holding up to two plays, the current one and the one fading out,
 * each with its own binding of clip to object. Starting a clip without a fade retires the running
 * plays into a pool of spare bindings, from which a later play of the same clip can take its own
 * back. Each tick advances the plays, writes one blended pose, settles which plays have ended and
 * only then calls the event receivers, so a clip started by a receiver is not undone.
 */
#include "platform/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace Platform {
namespace {

std::string BaseName(const std::string& pathOrName) {
  const size_t slash = pathOrName.find_last_of('/');
  return slash == std::string::npos ? pathOrName : pathOrName.substr(slash + 1);
}

// What one play passed in a tick, copied out of its PlayState. The shared clip pointer keeps the
// clip alive while its events run, even after the play itself is reset or replaced.
struct Due {
  std::shared_ptr<const AnimationClip> clip;
  double from = 0.0;
  double to = 0.0;
  WrapMode mode = WrapMode::Once;
  bool atStart = false;
};

}  // namespace

std::shared_ptr<const AnimationClip> Animation::DefaultClip() const {
  if (clip)
    return clip;
  for (const auto& c : clips) {
    if (c)
      return c;
  }
  return extra_.empty() ? nullptr : extra_.front().clip;
}

// Added names win over `clip`, and `clip` over the list, so a clip added as "PopIn" hides a listed
// one of that name. Comparing the full name too lets a name added with a slash be found.
std::shared_ptr<const AnimationClip> Animation::GetClip(const std::string& name) const {
  const std::string base = BaseName(name);
  for (const Named& n : extra_) {
    if (n.name == name || n.name == base)
      return n.clip;
  }
  if (clip && clip->name == base)
    return clip;
  for (const auto& c : clips) {
    if (c && c->name == base)
      return c;
  }
  return nullptr;
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> added, std::string name) {
  if (!added) {
    Log::Warning("[Animation] \"" + gameObject().name() + "\": AddClip without a clip ignored");
    return;
  }
  if (name.empty())
    name = added->name;
  std::erase_if(extra_, [&](const Named& n) {
    if (n.name != name)
      return false;
    // The replaced clip's binding goes too; a later play of it would only bind afresh.
    std::erase_if(spare_, [&n](const BoundClip& b) { return b.clip() == n.clip; });
    return true;
  });
  extra_.push_back(Named{std::move(name), added});
  KeepSpare(added);
}

// Never returns Default: the clip's own mode comes first, then the component's, then Once.
WrapMode Animation::ModeOf(const AnimationClip& c) const {
  if (c.wrapMode != WrapMode::Default)
    return c.wrapMode;
  const WrapMode own = SanitizeWrapMode(wrapMode);
  return own != WrapMode::Default ? own : WrapMode::Once;
}

bool Animation::Matches(const PlayState& s, const std::string& name) const {
  return s.name == name || s.name == BaseName(name) ||
         (s.bound.clip() && s.bound.clip()->name == BaseName(name));
}

Animation::PlayState Animation::BeginPlay(std::shared_ptr<const AnimationClip> c,
                                          const std::string& name) {
  PlayState s;
  const auto spare = std::find_if(spare_.begin(), spare_.end(),
                                  [&c](const BoundClip& b) { return b.clip() == c; });
  if (spare != spare_.end()) {
    s.bound = std::move(*spare);
    spare_.erase(spare);
  } else {
    s.bound = BoundClip(std::move(c));
  }
  s.name = BaseName(name);
  return s;
}

void Animation::Retire(std::optional<PlayState>& state) {
  if (state && state->bound.clip()) {
    // A clip faded into itself has two bindings; dropping the one kept earlier leaves one spare
    // per clip.
    std::erase_if(spare_, [&](const BoundClip& b) { return b.clip() == state->bound.clip(); });
    spare_.push_back(std::move(state->bound));
  }
  state.reset();
}

void Animation::KeepSpare(const std::shared_ptr<const AnimationClip>& c) {
  const auto playing = [&c](const std::optional<PlayState>& s) {
    return s && s->bound.clip() == c;
  };
  if (!c || playing(current_) || playing(fading_) ||
      std::any_of(spare_.begin(), spare_.end(), [&c](const BoundClip& b) { return b.clip() == c; }))
    return;
  spare_.emplace_back(c);
  // The pose buffers too, so a play of the clip finds room for its values.
  values_.reserve(c->curves.size());
  fadeValues_.reserve(c->curves.size());
}

void Animation::MakeSpares() {
  // One per clip: clips may take turns in any order, and each play reuses its binding.
  spare_.reserve(clips.size() + extra_.size() + 3);
  KeepSpare(clip);
  for (const auto& c : clips)
    KeepSpare(c);
  for (const Named& n : extra_)
    KeepSpare(n.clip);
}

bool Animation::Play() {
  auto c = DefaultClip();
  if (!c) {
    Log::Warning("[Animation] \"" + gameObject().name() + "\": no clip to play");
    return false;
  }
  // Retiring comes before BeginPlay, so replaying the running clip takes back the binding it has
  // just given up.
  Retire(fading_);
  Retire(current_);
  current_ = BeginPlay(c, c->name);
  return true;
}

bool Animation::Play(const std::string& name) {
  auto c = GetClip(name);
  if (!c) {
    Log::Warning("[Animation] \"" + gameObject().name() + "\": no clip \"" + name + "\"");
    return false;
  }
  Retire(fading_);
  Retire(current_);
  current_ = BeginPlay(std::move(c), name);
  return true;
}

bool Animation::CrossFade(const std::string& name, float fadeLength) {
  // With nothing to fade from, or a length that is zero, negative or NaN, the clip just starts.
  // This also keeps fadeLength_ above zero for the divisions in Sample and AnimationTick.
  if (!current_ || !(fadeLength > 0.0f))
    return Play(name);
  auto c = GetClip(name);
  if (!c) {
    Log::Warning("[Animation] \"" + gameObject().name() + "\": no clip \"" + name + "\"");
    return false;
  }
  // Only two plays blend: a fade still running loses its older clip, and the one it was fading in
  // becomes the one to fade out.
  Retire(fading_);
  fading_ = std::move(current_);
  current_ = BeginPlay(std::move(c), name);
  fadeLength_ = fadeLength;
  fadeElapsed_ = 0.0f;
  return true;
}

void Animation::Stop() {
  Retire(current_);
  Retire(fading_);
}

void Animation::Stop(const std::string& name) {
  if (fading_ && Matches(*fading_, name))
    fading_.reset();
  if (current_ && Matches(*current_, name)) {
    // The outgoing clip takes over when the incoming one is stopped. A moved-from optional still
    // counts as filled, hence the reset after it.
    current_ = std::move(fading_);
    fading_.reset();
  }
}

bool Animation::IsPlaying(const std::string& name) const {
  return (current_ && Matches(*current_, name)) || (fading_ && Matches(*fading_, name));
}

float Animation::time() const {
  return current_ ? static_cast<float>(current_->time) : 0.0f;
}

void Animation::setTime(float seconds) {
  if (current_)
    current_->time = seconds;
}

void Animation::Sample() {
  if (current_)
    Pose(fading_ ? std::min(1.0f, fadeElapsed_ / fadeLength_) : 1.0f);
}

void Animation::Pose(float fadeWeight) {
  GameObject& root = gameObject();
  auto local = [this](const PlayState& s) {
    const AnimationClip& c = *s.bound.clip();
    return WrapClipTime(static_cast<float>(s.time), c.length, ModeOf(c));
  };
  current_->bound.EnsureBound(root);
  current_->bound.Evaluate(local(*current_), values_);
  if (fading_) {
    fading_->bound.EnsureBound(root);
    fading_->bound.Evaluate(local(*fading_), fadeValues_);
    const auto& into = current_->bound.targets();
    const auto& from = fading_->bound.targets();
    for (size_t j = 0; j < from.size(); ++j) {
      auto same = std::find_if(into.begin(), into.end(),
                               [&](const BoundClip::Target& t) { return t.SameProperty(from[j]); });
      if (same != into.end()) {
        float& v = values_[static_cast<size_t>(same - into.begin())];
        // At weight 0 this is the old value, at 1 the new one: going from 2 to 10, a weight of
        // 0.25 gives 2 + 8 * 0.25 = 4.
        v = fadeValues_[j] + (v - fadeValues_[j]) * fadeWeight;
      } else if (Component* c = from[j].component.get(); c != nullptr && !c->destroyed()) {
        (*from[j].setter)(*c, fadeValues_[j]);  // only the old clip drives it: hold its value
      }
    }
  }
  current_->bound.Apply(values_);
}

void Animation::AnimationTick(float scaled, float unscaled) {
  if (!current_)
    return;
  const float frame = unscaledTime ? unscaled : scaled;
  const double step = static_cast<double>(frame) * speed;

  // Advances a play; true when a clip that does not repeat has reached its end.
  auto advance = [&](PlayState& s, Due& due) {
    const AnimationClip& c = *s.bound.clip();
    due.clip = s.bound.clip();
    due.mode = ModeOf(c);
    due.atStart = s.firstTick;
    // The time before the step opens the span for events. A first tick does not step, so its span
    // is empty and only atStart lets an event at 0 fire.
    due.from = s.time;
    if (!s.firstTick)
      s.time += step;
    s.firstTick = false;
    bool ended = false;
    if (due.mode == WrapMode::Once) {
      if (step >= 0.0 && s.time >= c.length) {
        // Clamping makes the last pose and the event span stop at the very end: from 0.49 with a
        // step of 0.02 in a 0.5 second clip, the span closes at 0.5, not 0.51.
        s.time = c.length;
        ended = true;
      } else if (step < 0.0 && s.time <= 0.0) {
        s.time = 0.0;
        ended = true;
      }
    }
    due.to = s.time;
    return ended;
  };

  Due dueCurrent, dueFading;
  const bool currentEnded = advance(*current_, dueCurrent);
  bool fadeDone = false;
  if (fading_) {
    advance(*fading_, dueFading);
    // The fade runs on frame time alone, so `speed` changes neither its length nor, when negative,
    // its direction.
    fadeElapsed_ += std::abs(frame);
    fadeDone = fadeElapsed_ >= fadeLength_;
  }
  Pose(fading_ ? std::min(1.0f, fadeElapsed_ / fadeLength_) : 1.0f);

  // Settle the state before the events run: a receiver may start another clip.
  if (fadeDone || (currentEnded && fading_))
    fading_.reset();
  if (currentEnded)
    current_.reset();

  GameObject& root = gameObject();
  if (dueFading.clip)
    FireClipEvents(*dueFading.clip, root, dueFading.from, dueFading.to, dueFading.mode,
                   dueFading.atStart);
  FireClipEvents(*dueCurrent.clip, root, dueCurrent.from, dueCurrent.to, dueCurrent.mode,
                 dueCurrent.atStart);
}

void Animation::OnEnable() {
  Animations::AddPlayer(*this, *this);
  MakeSpares();
  if (playAutomatically && DefaultClip())
    Play();
}

void Animation::OnDisable() {
  // The plays are left as they are: isPlaying() stays true for a clip cut off by disabling.
  Animations::RemovePlayer(*this);
}

}  // namespace Platform
