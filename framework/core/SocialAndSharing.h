// The game's own page in the store, opened in the browser (the forced-update screen sends the
// player there). The store's address is the core configuration's; the rest is the store's
// app-details path for this build's application identifier.
#pragma once

#include <string>

namespace Corvix {

class SocialAndSharing {
 public:
  /// Opens PageAddress() with the platform's link opener; false when it was refused.
  static bool OpenPage();
  /// The store's "/store/apps/details?id=" page of this application.
  static std::string PageAddress();
};

}  // namespace Corvix
