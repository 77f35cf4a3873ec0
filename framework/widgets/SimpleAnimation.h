// Plays a character's or prop's clips by id, or by a weighted random pick within a group, on
// its legacy clip player. The racers and the reward chest animate through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class SimpleAnimation : public Platform::Component {
 public:
  struct AnimationData {
    std::string title;
    /// The clip's name on the player.
    std::string name;
    int clip = 0;
    int id = 0;
    int group = 0;
    /// Weight of the entry in a random pick.
    int chance = 1;
    KEL_FIELDS(title, name, clip, id, group, chance)
  };

  enum class Mode { StopPrevious = 0, DiscardNext = 1 };

  /// The playing clip, or none.
  using ClipState = std::shared_ptr<const Platform::AnimationClip>;

  Platform::Ref<Platform::Animation> target;
  std::vector<AnimationData> animations;
  KEL_FIELDS(target, animations)

  ClipState Play(const AnimationData& anim);
  /// With `justOnce`, the clip already playing under that id is left running.
  ClipState PlayById(int id, bool justOnce = false);
  /// A pick weighted by chance among the group's entries; with DiscardNext the running clip is
  /// kept until it has finished.
  ClipState PlayRandom(int group, Mode mode = Mode::StopPrevious);
  void Stop();

  const ClipState& CurrentState() const { return currentState_; }
  int CurrentId() const { return currentId_; }
  /// Seconds left of the current clip.
  float animLength() const { return animLength_; }

 protected:
  void Update() override;

 private:
  std::vector<const AnimationData*> groups_;
  int lastGroup_ = -1;
  float animLength_ = -1.0f;
  ClipState currentState_;
  int currentId_ = -1;
};

}  // namespace Corvix
