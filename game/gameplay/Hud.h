// The floating label over a racer: its name and its country's flag, shown a moment after the
// level is built, always facing away from the camera so it reads the right way round. It is
// drawn in the scene, so the screens' bars would cover it: each frame it is slid, flag and all,
// into the part of the screen the bars leave free (below what the open screen hangs from its top
// edge, above the banner's room, inside the safe area).
#pragma once

#include <glm/glm.hpp>

#include "game/gameplay/SightLine.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {
class Camera;
}

class Hud : public Platform::Component {
 public:
  Platform::Ref<Platform::Image> flagImage;
  Platform::Ref<Platform::Text> nameLabel;
  /// Room the label keeps from the screen's edges (left, bottom, right, top) in units of the
  /// screens' canvas: the top, counted from the safe area's, holds the pause button and the
  /// level bar; the bottom is counted from the top of the banner's room.
  glm::vec4 screenInsets{12.0f, 12.0f, 12.0f, 200.0f};
  KEL_FIELDS(flagImage, nameLabel, screenInsets)

  static constexpr float kRevealDelay = 0.1f;

  /// Labels racer `id`; the name and flag stay hidden until the label shows them.
  Hud* Setup(int id);
  int playerId() const { return playerId_; }

  /// The part of the screen (pixels) the label may take.
  Kel::Sight::ScreenRect FreeArea() const;

  /// After the camera has moved.
  int ExecutionOrder() const override { return 10; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  Platform::Task<> Reveal();
  void FaceCamera(const Platform::Camera& camera);
  /// The label and its shown flag on the screen; false when part of it is behind the camera.
  bool ScreenBox(const Platform::Camera& camera, Kel::Sight::ScreenRect& box) const;

  int playerId_ = 0;
  glm::vec3 rest_{0.0f};
  bool placed_ = false;
};
