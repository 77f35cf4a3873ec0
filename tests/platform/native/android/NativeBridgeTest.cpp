// The native services interface as the game's bridge uses it, against both back ends: the
// desktop stand-in, and JNI on a Java VM with a test double of the SDK that answers as the
// stand-in does. Same calls, same answers, the same messages on the main thread.
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "../MessageRecorder.h"
#include "HostJvm.h"
#include "SceneFixture.h"
#include "platform/native/Native.h"
#include "platform/native/android/JniObject.h"
#include "platform/native/desktop/DesktopServices.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace {

using Platform::Native;
using Platform::NativeObject;
using Platform::NativeValue;
using Handle = std::shared_ptr<NativeObject>;

constexpr const char* kEntry = Platform::DesktopServices::kEntryClass;

struct Backend {
  const char* name;
  bool jni;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}

class NativeBridgeTest : public KelTest::SceneFixture,
                         public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    // For JNI the entry class is registered anew, so that the same Native::Construct call builds a
    // Java object. The flag is set only after that: if the VM fails to start, the assertion
    // returns first and TearDown does not put an empty factory into the registry.
    if (GetParam().jni) {
      std::string error;
      ASSERT_NE(KelTest::HostJvm(&error), nullptr) << error;
      previous_ = Native::RegisterClass(kEntry, Platform::JniObject::FactoryFor(kEntry));
      replaced_ = true;
    }
    // The services address their answers to the scene object of this name, so it has to exist
    // before any of them is called.
    answers = &Platform::GameObject::Create("Sablefin").AddComponent<KelTest::MessageRecorder>();
    entry = Native::Construct(kEntry, {});
    ASSERT_NE(entry, nullptr);
  }
  void TearDown() override {
    // The registry outlives the test. Without putting the earlier factory back, later tests that
    // build this class would get the JNI one.
    if (replaced_)
      Native::RegisterClass(kEntry, previous_);
  }

  /// A class of this back end by name, as the registry of a phone would build it.
  Handle Construct(const std::string& className) {
    // JNI is asked directly here because only the entry class was registered for it; going through
    // the registry would test the registry's answer to an unknown name, not the Java VM's.
    return GetParam().jni ? Platform::JniObject::Construct(className, {})
                          : Native::Construct(className, {});
  }
  // Asks the entry anew on each call and throws if the answer is not an object.
  Handle Get(const char* getter) { return std::get<Handle>(entry->Call(getter, {})); }

  /// Runs frames until `method` has arrived (the stand-in's ads take seconds of game time, the
  /// double's answers a moment of real time); its payloads.
  std::vector<std::string> WaitFor(const std::string& method) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Returns at once if a payload is already there, so a test that waits for the same message
    // twice must clear the recorder in between. After 20 seconds it gives up and returns an empty
    // list, which the caller's size check reports.
    while (answers->Payloads(method).empty() && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return answers->Payloads(method);
  }

  KelTest::MessageRecorder* answers = nullptr;
  Handle entry;

 private:
  Native::Factory previous_;
  bool replaced_ = false;
};

TEST_P(NativeBridgeTest, TheEntryHandsOutEveryServiceTheGameHolds) {
  std::vector<std::string> names;
  for (const char* getter : {"getAd", "getAnalytics", "getRemoteConfig", "getPlayServices",
                             "getRateApp", "getSharing", "getPrivacy", "getBilling"}) {
    SCOPED_TRACE(getter);
    const Handle service = Get(getter);
    ASSERT_NE(service, nullptr);
    names.push_back(service->ToString());
    // The last element is the name just added, so the range stops before it; each service is thus
    // compared with all the earlier ones.
    for (const std::string& earlier : std::vector<std::string>(names.begin(), names.end() - 1))
      EXPECT_NE(earlier, names.back()) << "each handle names its own object";
  }
  // Searched for anywhere in the text, since a package name may stand before the class name.
  EXPECT_NE(entry->ToString().find("Sablefin@"), std::string::npos) << entry->ToString();
}

TEST_P(NativeBridgeTest, CallsAnswerAsTheStandInsDefaultsSay) {
  struct Case {
    const char* getter;
    const char* method;
    std::vector<std::string> args;
    // An empty pair of braces in the table is the "no answer" alternative, expected from void
    // methods.
    NativeValue expected;
  };
  // Text answers are spelled std::string so that a literal cannot end up as the bool alternative.
  // "video" is no kind of ad the services know and is simply not ready, without an error. For a
  // key without a value, getRemoteConfigValue hands back the fallback it was given, also when that
  // is not ASCII.
  const Case cases[] = {
      {"getAd", "isOnline", {}, true},
      {"getAd", "isReady", {"interstitial"}, true},
      {"getAd", "isReady", {"rewarded"}, true},
      {"getAd", "isReady", {"banner"}, true},
      {"getAd", "isReady", {"video"}, false},
      {"getAd", "hide", {"banner"}, {}},
      {"getRemoteConfig", "getRemoteConfigValue", {"missing", "fallback"}, std::string("fallback")},
      {"getRemoteConfig", "getRemoteConfigValue", {"سکه", "۱۰ 🏀"}, std::string("۱۰ 🏀")},
      {"getAnalytics", "logEvent", {"firebase", "level_start", R"({"level":1})"}, {}},
      {"getAnalytics", "setUserProperty", {"mode", "race"}, {}},
      {"getBilling", "acknowledgePurchase", {"no-such-token"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + "." + c.method);
    EXPECT_EQ(Get(c.getter)->Call(c.method, c.args), c.expected);
  }
}

TEST_P(NativeBridgeTest, AnswersArriveAsMessagesToTheSceneObjectOnTheMainThread) {
  struct Case {
    const char* getter;
    const char* method;
    std::vector<std::string> args;
    const char* message;
    const char* payload;
  };
  const Case cases[] = {
      {"getRemoteConfig", "fetchRemoteConfig", {}, "OnRemoteConfigFetched", "{}"},
      {"getBilling", "getPurchases", {}, "OnPurchasesResult", R"({"success":"true","result":[]})"},
      {"getRateApp", "show", {}, "OnRateAppResult", "true"},
      {"getAd",
       "show",
       {"interstitial", "level_end"},
       "OnAdClosed",
       R"({"displayed":"true","reward_earned":"false"})"},
      {"getAd",
       "show",
       {"rewarded", "double_coins"},
       "OnAdClosed",
       R"({"displayed":"true","reward_earned":"true"})"},
      {"getAd",
       "show",
       {"video", "nowhere"},
       "OnAdClosed",
       R"({"displayed":"false","reward_earned":"false"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + "." + c.method);
    // Three cases wait for OnAdClosed. Without clearing, the second would be satisfied by the
    // first one's message and compare the wrong payload.
    answers->received.clear();
    Get(c.getter)->Call(c.method, c.args);
    const std::vector<std::string> payloads = WaitFor(c.message);
    ASSERT_EQ(payloads.size(), 1u);
    // Compared as parsed JSON, so the back ends may differ in key order and spacing but not in
    // types: the string "true" does not equal a bare true.
    const Platform::Json expected = Platform::Json::parse(c.payload);
    EXPECT_EQ(Platform::Json::parse(payloads[0]), expected) << payloads[0];
    for (const auto& r : answers->received)
      EXPECT_EQ(r.thread, std::this_thread::get_id()) << r.method;
  }
}

TEST_P(NativeBridgeTest, FailuresAreTheInterfacesErrorAndTheServicesGoOn) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* named;  // a word the error must hold
  };
  // Taken once and used through all the cases, so the check after each failure shows that the same
  // handle still works.
  const Handle ad = Get("getAd");
  // The last two name methods that exist but are called with the wrong count of arguments; the
  // count is part of finding a method, and the error must say which one was meant.
  const Case cases[] = {
      {"an unknown class", [&] { Construct("io.kelvane.sablefin.Missing"); }, "Missing"},
      {"an unknown method", [&] { ad->Call("explode", {}); }, "explode"},
      {"too few arguments", [&] { ad->Call("isReady", {}); }, "isReady"},
      {"too many arguments", [&] { ad->Call("isOnline", {"now"}); }, "isOnline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both back ends must fail with std::runtime_error; another type is not caught here and fails
    // the test.
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    EXPECT_EQ(ad->Call("isOnline", {}), NativeValue(true));
  }
}

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, NativeBridgeTest,
                         ::testing::Values(Backend{"DesktopStandIn", false}, Backend{"Jni", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
