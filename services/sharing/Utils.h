// Logged, failure-safe doors to the SDK's sharing and store-rating functions, and the screen
// capture shared as a picture. What the operating system does with a share is the SDK's.
#pragma once

#include <functional>
#include <string>

#include "framework/core/Utils.h"

namespace Infrastructure {

class Utils : public Corvix::Utils {
 public:
  class ShareScreenshoter;

  /// The capture is this many times the screen's size in each direction.
  static constexpr int kScreenshotSuperSize = 2;

  static void ShareText(const std::string& text);
  static void ShareFile(const std::string& path, const std::string& text);
  static void ShareLog();
  /// Opens the store's rating flow; `callback` gets the SDK's answer once. A later call
  /// replaces a callback still waiting; the slot is cleared when it has answered.
  static void ShowRateus(std::function<void(bool)> callback);
  /// Captures the screen at the end of this frame (twice its size) into the game's picture in
  /// the data folder and shares it with `description`, through a temporary scene object
  /// "ShareScreenshoter" that a scene change ends without sharing.
  static void ShareScreenshot(const std::string& description);
};

}  // namespace Infrastructure
