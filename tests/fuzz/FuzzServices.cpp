/*
 * Runs the services bridge inside the fuzz process against a native side built from method tables.
 * StartBridge registers a factory for the entry object, then starts the bridge, which reaches the
 * billing, remote configuration and analytics services through that entry. Their handlers share
 * one NativeSide: remote values are answered from it and user properties are recorded in it.
 * ReadRemoteValues fills it for one input, reads it back through the game's own RemoteConfig, and
 * puts the shared state back afterwards.
 */
#include "FuzzServices.h"

#include <climits>
#include <memory>

#include "FuzzSupport.h"
#include "platform/engine/Engine.h"
#include "platform/native/Native.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/config/Config.h"
#include "services/sablefin/Proxy.h"

namespace KelFuzz {
namespace {

// Brings Method into the public part, so that MakeEntry can fill the tables from outside.
class Service : public Platform::NativeMethodTable {
 public:
  explicit Service(std::string name) : NativeMethodTable(std::move(name)) {}
  using NativeMethodTable::Method;
};

// The handlers keep `side` by reference, so it must outlive the entry. The entry's own handlers
// hold the services by shared pointer, which keeps them alive and hands out the same object on
// each call.
std::shared_ptr<Platform::NativeObject> MakeEntry(NativeSide& side) {
  auto remote = std::make_shared<Service>("RemoteConfigService");
  remote->Method("fetchRemoteConfig", 0, [](const auto&) { return Platform::NativeValue{}; });
  remote->Method("getRemoteConfigValue", 2, [&side](const std::vector<std::string>& args) {
    const auto it = side.remoteValues.find(args[0]);
    // A missing key or a value that is no string gets the caller's default, args[1]: with {"a":
    // 5}, asking for "a" with default "x" answers "x".
    const bool known = it != side.remoteValues.end() && it->is_string();
    return Platform::NativeValue{known ? it->get<std::string>() : args[1]};
  });
  auto analytics = std::make_shared<Service>("AnalyticsService");
  analytics->Method("setUserProperty", 2, [&side](const std::vector<std::string>& args) {
    side.userProperties.emplace_back(args[0], args[1]);
    return Platform::NativeValue{};
  });
  analytics->Method("updateDefaultParams", 1, [](const auto&) { return Platform::NativeValue{}; });
  analytics->Method("logEvent", 3, [](const auto&) { return Platform::NativeValue{}; });

  // Purchase queries are answered by the fuzz target itself.
  auto billing = std::make_shared<Service>("BillingService");
  for (const char* method : {"acknowledgePurchase", "consume"})
    billing->Method(method, 1, [](const auto&) { return Platform::NativeValue{}; });
  billing->Method("getPurchases", 0, [](const auto&) { return Platform::NativeValue{}; });

  auto entry = std::make_shared<Service>("Sablefin");
  entry->Method("getBilling", 0, [billing](const auto&) {
    return Platform::NativeValue{std::shared_ptr<Platform::NativeObject>(billing)};
  });
  entry->Method("getRemoteConfig", 0, [remote](const auto&) {
    return Platform::NativeValue{std::shared_ptr<Platform::NativeObject>(remote)};
  });
  entry->Method("getAnalytics", 0, [analytics](const auto&) {
    return Platform::NativeValue{std::shared_ptr<Platform::NativeObject>(analytics)};
  });
  return entry;
}

// Repeats the rule of the getRemoteConfigValue handler, so the two must change together.
void CheckText(const std::string& key, const Platform::Json& values) {
  using Remote = Infrastructure::Analytics::RemoteConfig;
  const std::string fallback = "\x01not set";
  const auto it = values.find(key);
  const std::string expected =
      it != values.end() && it->is_string() ? it->get<std::string>() : fallback;
  Expect(Remote::Get(key, fallback) == expected, "a remote text arrives unchanged");
}

}  // namespace

NativeSide& StartBridge() {
  static NativeSide* side = [] {
    SharedEngine();
    static NativeSide kept;
    // The class is registered before the bridge is initialized, so its entry can be made by then.
    // `kept` is static, which keeps the handlers' references valid.
    Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass,
                                    [](const auto&) { return MakeEntry(kept); });
    Sablefin::Proxy::OnRuntimeInitialize();
    Expect(Sablefin::Proxy::instance() != nullptr, "the bridge starts");
    return &kept;
  }();
  return *side;
}

Sablefin::Proxy& Bridge() {
  StartBridge();
  return *Sablefin::Proxy::instance();
}

void ReadRemoteValues(const Platform::Json& values) {
  using Remote = Infrastructure::Analytics::RemoteConfig;
  NativeSide& side = StartBridge();
  // Anything but an object counts as no values at all; the checks after the loop still run.
  side.remoteValues = values.is_object() ? values : Platform::Json::object();
  for (const auto& [key, value] : side.remoteValues.items()) {
    CheckText(key, side.remoteValues);
    // The numbers are dropped: the point is that converting any text to them ends normally.
    Remote::Get(key, int32_t{7});
    Remote::Get(key, 0.5f);
  }
  CheckText("ab_variant_name", side.remoteValues);

  // As the advertising service takes the banner height once loading completes.
  auto& places = Infrastructure::Config::AdPlaces();
  // AdPlaces is shared by the whole process, so the height is put back below, or one input would
  // change the next. It also serves as the default when the key is missing.
  const float configured = places.bannerHeight;
  places.bannerHeight = Remote::Get("ad_banner_height", configured);
  // The extremes matter most: a screen of 0 allows only a strip of 0, and INT_MAX shows up
  // arithmetic that leaves the int range.
  for (int screen : {0, 1, 960, 2960, INT_MAX}) {
    const int strip = Infrastructure::Ad::AdMono::StripHeight(screen);
    Expect(strip >= 0 && strip <= screen, "the banner strip fits on the screen");
  }
  places.bannerHeight = configured;
  side.remoteValues = Platform::Json::object();
}

}  // namespace KelFuzz
