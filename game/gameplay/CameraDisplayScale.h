// Scales an orthographic camera's authored size with the screen height, once at start.
#pragma once

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

class CameraDisplayScale : public Platform::Component {
 public:
  /// The screen height the camera's authored size is right for.
  int defaultHeight = 1920;
  KEL_FIELDS(defaultHeight)

 protected:
  void Start() override;
};
