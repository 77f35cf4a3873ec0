// The floating label over a racer: its name and its country's flag, shown a moment after the
// level is built, always facing away from the camera so it reads the right way round.
#pragma once

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class Hud : public Platform::Component {
 public:
  Platform::Ref<Platform::Image> flagImage;
  Platform::Ref<Platform::Text> nameLabel;
  KEL_FIELDS(flagImage, nameLabel)

  static constexpr float kRevealDelay = 0.1f;

  /// Labels racer `id`; the name and flag stay hidden until the label shows them.
  Hud* Setup(int id);
  int playerId() const { return playerId_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  Platform::Task<> Reveal();
  int playerId_ = 0;
};
