/*
 * Joins the configured store address, a fixed path and the escaped application identifier into one
 * link and passes it to the platform's opener.
 */
#include "framework/core/SocialAndSharing.h"

#include <cstdio>

#include "framework/core/Core.h"
#include "platform/device/Application.h"
#include "platform/device/Sharing.h"

namespace Corvix {
namespace {

/// A query value: letters, digits and "-._~" stay, every other byte is %-escaped.
std::string QueryValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // A plain char above 127 may be negative and would print as more than two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      // Room for the percent sign, two digits and the closing zero; a space becomes "%20".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    }
  }
  return out;
}

}  // namespace

std::string SocialAndSharing::PageAddress() {
  std::string store = Core::Instance().storeAddress;
  // The path added below starts with its own slash.
  while (!store.empty() && store.back() == '/')
    store.pop_back();
  store += "/store/apps/details?id=";
  return store + QueryValue(Platform::Application::identifier());
}

bool SocialAndSharing::OpenPage() {
  return Platform::Sharing::OpenUrl(PageAddress());
}

}  // namespace Corvix
