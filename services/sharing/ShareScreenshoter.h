// The temporary object behind Utils::ShareScreenshot: waits for the frame to be drawn, has the
// engine capture it, waits for that capture's file to be complete, shares it and removes
// itself. It is not kept across scene changes; a change before the share ends it without one.
#pragma once

#include <string>

#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "services/sharing/Utils.h"

namespace Infrastructure {

class Utils::ShareScreenshoter : public Platform::Component {
 public:
  /// Shared with the picture.
  std::string description;
  KEL_FIELDS(description)

  /// The picture's file: the game's name and ".png", in the persistent-data folder.
  static std::string ScreenshotPath();

 protected:
  void Start() override;

 private:
  Platform::Task<> CaptureAndShare();
};

}  // namespace Infrastructure
