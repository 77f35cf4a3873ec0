// How the desktop services stand-in behaves: ad fill, remote values, pending purchases and the
// rating answer, read from the JSON file given with `--services FILE` (docs/services-sdk.md).
// The defaults below are a healthy phone: online, every ad ready, shown and paid.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialize/Json.h"

namespace Platform {

/// Whether ads are drawn as a card on screen or only timed.
enum class AdOverlayMode {
  Auto,    // drawn when the engine has a desktop window, timed otherwise
  Always,  // drawn also headless (a tap on its close control ends it)
  Never,   // always timed
};

struct StorePurchase {
  std::string sku;
  std::string status;
  std::string token;
};

struct ServicesSettings {
  bool online = true;

  /// How long a shown interstitial or rewarded ad runs, in unscaled game seconds.
  double adSeconds = 3.0;
  AdOverlayMode overlay = AdOverlayMode::Auto;
  bool interstitialReady = true;
  bool interstitialDisplayed = true;
  bool rewardedReady = true;
  bool rewardedDisplayed = true;
  bool rewardedRewarded = true;
  bool bannerReady = true;

  /// Key to string value, in file order.
  Json remoteValues = Json::object();
  bool fetchSucceeds = true;
  /// With fetchSucceeds, fetches before this one (counting from 1) fail.
  int fetchSucceedsOnTry = 1;

  /// What the store reports as the player's purchases.
  std::vector<StorePurchase> purchases;
  /// The first consume of each token is lost, as when the connection drops: the purchase
  /// stays at the store and comes back in the next query.
  bool failFirstConsume = false;

  bool rateAppAnswer = true;
  /// Mirrors a few of the stand-in's own log lines to the game as "OnLogReceived".
  bool sendLogs = true;
};

/// The settings in `file`; every default when `file` is empty. A file that cannot be read or
/// is not JSON gives every default; a field of the wrong shape (or an unknown one) keeps its
/// default. Either way all problems go into ONE error line naming the file.
ServicesSettings LoadServicesSettings(const std::filesystem::path& file);

/// The same for text already read; `fileName` names it in the error line.
ServicesSettings ParseServicesSettings(std::string_view text, const std::string& fileName);

}  // namespace Platform
