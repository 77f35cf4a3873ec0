#include "platform/device/Sharing.h"

#include "platform/log/Log.h"

namespace Platform::Sharing {

bool ShareText(const std::string& title, const std::string& text) {
  Log::Info("[Share] " + title + ": " + text);
  return false;
}

bool ShareFile(const std::filesystem::path& path, const std::string& text) {
  Log::Info("[Share] " + path.string() + " " + text);
  return false;
}

bool OpenUrl(const std::string& url) {
  Log::Info("[Share] open " + url);
  return false;
}

}  // namespace Platform::Sharing
