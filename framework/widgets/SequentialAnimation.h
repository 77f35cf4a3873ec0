// Plays a list of clips one after another, round and round, on a legacy clip player.
#pragma once

#include <string>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class SequentialAnimation : public Platform::Component {
 public:
  struct AnimationData {
    std::string name;
    KEL_FIELDS(name)
  };

  static constexpr float kCrossFade = 0.1f;

  Platform::Ref<Platform::Animation> target;
  std::vector<AnimationData> animations;
  KEL_FIELDS(target, animations)

  int currIndex() const { return currIndex_; }

 protected:
  void Update() override;

 private:
  int currIndex_ = 0;
};

}  // namespace Corvix
