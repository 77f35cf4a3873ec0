// Logged, failure-safe doors to the SDK's sharing and store-rating functions.
#pragma once

#include <functional>
#include <string>

#include "framework/core/Utils.h"

namespace Infrastructure {

class Utils : public Corvix::Utils {
 public:
  static void ShareText(const std::string& text);
  static void ShareFile(const std::string& path, const std::string& text);
  static void ShareLog();
  /// Opens the store's rating flow; `callback` gets the SDK's answer once. A later call
  /// replaces a callback still waiting; the slot is cleared when it has answered.
  static void ShowRateus(std::function<void(bool)> callback);
};

}  // namespace Infrastructure
