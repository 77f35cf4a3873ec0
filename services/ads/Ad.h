// Advertising through the native services SDK: which place may show what, the time freeze
// while an advertisement plays, the closing message and its payout, the fallback when the SDK
// showed nothing, and the banner kept along the bottom edge.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"

namespace Infrastructure {

class Ad {
 public:
  enum class Type : int32_t { Null = 0, Interstitial = 1, Rewarded = 2, Banner = 3 };

  /// A named place; one instance per name, shared.
  struct Place {
    Place(Type type, std::string name) : type(type), name(std::move(name)) {}
    Type type;
    std::string name;
    int32_t reward = 5;

    static const Place& Banner();
  };

  /// The SDK's closing message.
  struct AdClosedResult {
    std::string displayed;
    std::string reward_earned;
    KEL_FIELDS(displayed, reward_earned)
  };

  /// The game wants a banner.
  static bool& Banner();
  static bool& FreezTimeWhenShowingAd();
  /// When set, decides every place instead of the no-ads rule.
  static std::function<bool(const Place&)>& CanShow();
  static bool bannerVisibility();
  static bool IsOnline();

  static bool IsLoaded(Type type);
  /// An interstitial or rewarded ad is on screen: its closing answer has not come yet.
  static bool Showing();
  /// The callback gets true only when the reward was earned; false also opens a "no ad" popup.
  static void ShowRewarded(const Place& place, std::function<void(bool)> callback);
  /// The callback runs once the advertisement is over or was not shown.
  static void ShowInterstitial(const Place& place, std::function<void()> callback);
  static void ShowInternal(const Place& place, std::function<void(bool)> callback);
  static bool CanShowAdPlace(const Place& place);
  static Type StringToAdType(const std::string& text);
  static std::string AdTypeToString(Type type);

  /// The start-up hook: the banner loop once loading has completed.
  static void Initialize();

  /// Keeps the SDK's banner in step with Banner and the place rule, every 0.1 s of real time,
  /// and lays a black strip under it along the bottom edge while it shows.
  class AdMono : public Platform::Component {
   public:
    KEL_NO_FIELDS

    /// The strip's height in pixels for a screen `screenHeight` pixels high: the configured
    /// fraction (held to 0..1), rounded to the nearest whole pixel (halves to the even one).
    static int StripHeight(int screenHeight);
    /// The strip, once made (hidden while no banner shows).
    Platform::GameObject* strip() const { return strip_.get(); }

   protected:
    void Start() override;
    void LateUpdate() override;

   private:
    Platform::Task<> Loop();
    Platform::Ref<Platform::GameObject> strip_;
  };
};

}  // namespace Infrastructure
