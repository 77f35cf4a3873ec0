// Marks the game's main canvas: at creation it becomes the canvas UI screens are placed under.
#pragma once

#include "platform/scene/Component.h"

namespace Corvix {

class GameCanvas : public Platform::Component {
 public:
  int ExecutionOrder() const override { return -9999; }

 protected:
  void Awake() override;
};

}  // namespace Corvix
