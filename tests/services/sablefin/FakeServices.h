// A native services SDK of the test's own, registered under the entry class the bridge builds,
// so a test sees exactly which native calls the services make and answers them as it likes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/Native.h"
#include "services/sablefin/Proxy.h"

namespace KelTest {

struct NativeCall {
  std::string object;
  std::string method;
  std::vector<std::string> args;
};

class FakeServices {
 public:
  /// Every call made on any service object, in order.
  std::vector<NativeCall> calls;
  bool online = true;
  std::map<std::string, std::string> remote;
  /// Fetches answered as failures before one succeeds (negative: never).
  int failingFetches = 0;
  /// logEvent of this event name throws, as a broken SDK would.
  std::string throwOnEvent;
  /// The OnAdClosed payload answered to an interstitial or rewarded show; none: no answer.
  std::optional<std::string> adAnswer = R"({"displayed":"true","reward_earned":"true"})";

  /// Registers the entry class and starts the bridge on it.
  static std::shared_ptr<FakeServices> Install();
  /// Sends the closing message of an ad shown while `adAnswer` was none.
  static void AnswerAd(const std::string& payload) {
    Platform::Native::SendMessage("Sablefin", "OnAdClosed", payload);
  }

  std::vector<NativeCall> Calls(const std::string& method) const {
    std::vector<NativeCall> found;
    for (const auto& c : calls) {
      if (c.method == method)
        found.push_back(c);
    }
    return found;
  }
  /// The JSON text of the logEvent calls of `event`.
  std::vector<std::string> Events(const std::string& event) const {
    std::vector<std::string> found;
    for (const auto& c : Calls("logEvent")) {
      if (c.args.at(1) == event)
        found.push_back(c.args.at(2));
    }
    return found;
  }
};

namespace detail {

class FakeObject : public Platform::NativeMethodTable {
 public:
  FakeObject(std::string name, std::weak_ptr<FakeServices> owner)
      : NativeMethodTable(std::move(name)), owner_(std::move(owner)) {}
  void Record(const std::string& method, const std::vector<std::string>& args) {
    if (auto o = owner_.lock())
      o->calls.push_back({className(), method, args});
  }
  template <class Fn>
  void Add(std::string method, size_t count, Fn fn) {
    Method(method, count, [this, method, fn](const std::vector<std::string>& args) {
      Record(method, args);
      return fn(args);
    });
  }
  std::shared_ptr<FakeServices> owner() const { return owner_.lock(); }

 private:
  std::weak_ptr<FakeServices> owner_;
};

}  // namespace detail

inline std::shared_ptr<FakeServices> FakeServices::Install() {
  auto fake = std::make_shared<FakeServices>();
  std::weak_ptr<FakeServices> weak = fake;
  Platform::Native::RegisterClass(Sablefin::Proxy::kEntryClass, [weak](const auto&) {
    using Platform::NativeValue;
    auto ad = std::make_shared<detail::FakeObject>("ad", weak);
    ad->Add("isOnline", 0, [weak](const auto&) -> NativeValue { return weak.lock()->online; });
    ad->Add("isReady", 1, [](const auto&) -> NativeValue { return true; });
    ad->Add("show", 2, [weak](const std::vector<std::string>& args) -> NativeValue {
      auto o = weak.lock();
      if (args.at(0) != "banner" && o->adAnswer)
        Platform::Native::SendMessage("Sablefin", "OnAdClosed", *o->adAnswer);
      return {};
    });
    ad->Add("hide", 1, [](const auto&) -> NativeValue { return {}; });
    auto analytics = std::make_shared<detail::FakeObject>("analytics", weak);
    analytics->Add("logEvent", 3, [weak](const std::vector<std::string>& args) -> NativeValue {
      if (args.at(1) == weak.lock()->throwOnEvent)
        throw std::runtime_error("the SDK refused " + args.at(1));
      return {};
    });
    analytics->Add("setUserProperty", 2, [](const auto&) -> NativeValue { return {}; });
    analytics->Add("updateDefaultParams", 1, [](const auto&) -> NativeValue { return {}; });
    auto remote = std::make_shared<detail::FakeObject>("remote", weak);
    remote->Add("fetchRemoteConfig", 0, [weak](const auto&) -> NativeValue {
      auto o = weak.lock();
      if (o->failingFetches != 0) {
        if (o->failingFetches > 0)
          --o->failingFetches;
        Platform::Native::SendMessage("Sablefin", "OnRemoteConfigFetchFailed", "");
      } else {
        Platform::Native::SendMessage("Sablefin", "OnRemoteConfigFetched", "{}");
      }
      return {};
    });
    remote->Add("getRemoteConfigValue", 2,
                [weak](const std::vector<std::string>& args) -> NativeValue {
                  auto o = weak.lock();
                  auto it = o->remote.find(args.at(0));
                  return it != o->remote.end() ? it->second : args.at(1);
                });
    auto entry = std::make_shared<detail::FakeObject>("entry", weak);
    auto give = [](std::shared_ptr<Platform::NativeObject> o) {
      return [o](const auto&) -> NativeValue { return o; };
    };
    // Rating and sharing only record their calls; a test sends "OnRateAppResult" itself.
    auto rate = std::make_shared<detail::FakeObject>("rateApp", weak);
    rate->Add("show", 0, [](const auto&) -> NativeValue { return {}; });
    auto sharing = std::make_shared<detail::FakeObject>("sharing", weak);
    sharing->Add("shareText", 1, [](const auto&) -> NativeValue { return {}; });
    sharing->Add("shareFile", 2, [](const auto&) -> NativeValue { return {}; });
    sharing->Add("shareLog", 0, [](const auto&) -> NativeValue { return {}; });
    entry->Add("getAd", 0, give(ad));
    entry->Add("getAnalytics", 0, give(analytics));
    entry->Add("getRemoteConfig", 0, give(remote));
    entry->Add("getRateApp", 0, give(rate));
    entry->Add("getSharing", 0, give(sharing));
    for (const char* other : {"getPlayServices", "getPrivacy", "getBilling"}) {
      entry->Add(other, 0, give(std::make_shared<detail::FakeObject>(other, weak)));
    }
    return entry;
  });
  Sablefin::Proxy::OnRuntimeInitialize();
  return fake;
}

}  // namespace KelTest
