// The legacy clip player: a list of clips, one playing at a time (two while cross-fading),
// sampled by Animations::Tick after late update. A play's first tick shows the clip's first
// frame; later ticks advance by the frame's game time (or real time with `unscaledTime`) times
// `speed`. A clip that does not loop stops on its last frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animations.h"
#include "platform/prefab/PrefabFields.h"
#include "platform/scene/Component.h"

namespace Platform {

class Animation : public Component, public IAnimationPlayer {
 public:
  /// The clip Play() and playAutomatically use; when empty, the first of `clips`, else the
  /// first added with AddClip.
  std::shared_ptr<const AnimationClip> clip;
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  /// Plays the default clip each time the component is enabled.
  bool playAutomatically = true;
  /// For clips whose own wrap mode is Default; Default here means Once.
  WrapMode wrapMode = WrapMode::Default;
  float speed = 1.0f;
  /// Runs on real time, unaffected by the time scale (menus during a pause).
  bool unscaledTime = false;
  KEL_FIELDS(clip, clips, playAutomatically, wrapMode, speed, unscaledTime)

  /// Plays the default clip from its start; false (logged) when there is none.
  bool Play();
  /// Plays a clip by name ("PopIn") or by resource path ("UI/Anim/PopIn") from its start.
  bool Play(const std::string& name);
  /// Blends from what is playing to `name` over `fadeLength` seconds.
  bool CrossFade(const std::string& name, float fadeLength = 0.3f);
  /// Stops playing; the pose stays as last sampled.
  void Stop();
  void Stop(const std::string& name);
  bool IsPlaying(const std::string& name) const;
  bool isPlaying() const { return current_.has_value(); }
  /// Adds a clip under a name of its own (its file name when empty).
  void AddClip(std::shared_ptr<const AnimationClip> added, std::string name = {});
  /// The clip known by that name or path, or nullptr.
  std::shared_ptr<const AnimationClip> GetClip(const std::string& name) const;
  /// Play time of the playing clip in seconds, unwrapped; 0 when none.
  float time() const;
  void setTime(float seconds);
  /// Writes the playing clip's pose at its present time now.
  void Sample();

  void AnimationTick(float scaled, float unscaled) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct PlayState {
    BoundClip bound;
    std::string name;
    double time = 0.0;
    bool firstTick = true;
  };
  struct Named {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
  };
  std::shared_ptr<const AnimationClip> DefaultClip() const;
  WrapMode ModeOf(const AnimationClip& c) const;
  bool Matches(const PlayState& s, const std::string& name) const;
  /// A play of `c`, bound with the binding it had when it last played here if there is one.
  PlayState BeginPlay(std::shared_ptr<const AnimationClip> c, const std::string& name);
  /// Ends a play, keeping its binding for the clip's next one.
  void Retire(std::optional<PlayState>& state);
  /// Keeps an unbound binding of `c` ready, unless one is kept or playing already.
  void KeepSpare(const std::shared_ptr<const AnimationClip>& c);
  /// A binding ready for every clip, made with the object rather than at a play.
  void MakeSpares();
  /// Writes the pose of `current_`, blended with `fading_` while a fade runs.
  void Pose(float fadeWeight);

  std::vector<Named> extra_;
  std::optional<PlayState> current_;
  std::optional<PlayState> fading_;
  // A binding for each clip not playing: clips that take turns (a jump and a landing) bind
  // once, not at every play.
  std::vector<BoundClip> spare_;
  float fadeLength_ = 0.0f;
  float fadeElapsed_ = 0.0f;
  std::vector<float> values_;
  std::vector<float> fadeValues_;
};

}  // namespace Platform
