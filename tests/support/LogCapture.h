// Collects what is logged while it lives, whatever thread logs it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace KelTest {

class LogCapture {
 public:
  LogCapture() {
    id_ = Platform::Log::AddThreadedListener([this](const Platform::LogEntry& e) {
      std::lock_guard lock(mutex_);
      entries_.push_back(e);
    });
  }
  ~LogCapture() { Platform::Log::RemoveListener(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Every message, in order.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const auto& e : entries_)
      found.push_back(e.message);
    return found;
  }

  /// Messages of at least warning level.
  std::vector<std::string> Problems() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const auto& e : entries_) {
      if (e.type != Platform::LogType::Log)
        found.push_back(e.message);
    }
    return found;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Platform::LogEntry> entries_;
  int id_ = 0;
};

}  // namespace KelTest
