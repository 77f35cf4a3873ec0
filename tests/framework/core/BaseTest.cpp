/*
 * Checks what Corvix::Base gives a scene component: delayed calls, delayed destruction and
 * visibility, and also casts on handles and the registration of core components. The fixture puts
 * one component on its own object; tests schedule work on it, advance the clock with StepSeconds
 * and then look at counters or handles. Handles matter here because they turn false once their
 * target is destroyed, while a plain reference would dangle.
 */
#include "framework/core/Base.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/core/BrushPrefab.h"
#include "framework/core/CommonEx.h"
#include "framework/core/Components.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using Platform::GameObject;
using Platform::Ref;

// Left empty so that everything observed comes from the base class.
class Screen : public Corvix::Base {};

class BaseTest : public KelTest::SceneFixture {
 protected:
  // Member initialisers run before this body, so the component exists by the time of this first
  // step.
  BaseTest() { Step(); }
  Screen& screen = GameObject::Create("screen").AddComponent<Screen>();
};

TEST_F(BaseTest, ShortDelaysCallAtOnce) {
  // Zero, a tiny delay and a negative one all run inside DelayCall itself, so the returned handle
  // has nothing left to wait for.
  for (float seconds : {0.0f, 0.001f, -1.0f}) {
    int calls = 0;
    const auto handle = screen.DelayCall(seconds, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1) << seconds;
    EXPECT_FALSE(handle.running());
  }
}

TEST_F(BaseTest, LongerDelaysWaitGameTime) {
  int calls = 0;
  const auto handle = screen.DelayCall(0.5f, [&calls] { ++calls; });
  EXPECT_TRUE(handle.running());
  // 0.45 seconds is short of the delay and 0.1 more passes it; the extra second shows that the
  // call does not repeat.
  StepSeconds(0.45);
  EXPECT_EQ(calls, 0);
  StepSeconds(0.1);
  EXPECT_EQ(calls, 1);
  StepSeconds(1.0);
  EXPECT_EQ(calls, 1);

  // At half speed 0.9 seconds are 0.45 of game time, still too early; 0.2 more make 0.55.
  Platform::Time::setTimeScale(0.5f);
  screen.DelayCall(0.5f, [&calls] { ++calls; });
  StepSeconds(0.9);
  EXPECT_EQ(calls, 1) << "half speed: not yet half a game second";
  StepSeconds(0.2);
  EXPECT_EQ(calls, 2);
}

TEST_F(BaseTest, ADelayedCallDiesWithItsComponent) {
  int calls = 0;
  screen.DelayCall(0.5f, [&calls] { ++calls; });
  Screen& other = GameObject::Create("other").AddComponent<Screen>();
  // Adding 10 instead of 1 lets a wrong total tell which of the two calls ran.
  other.DelayCall(0.5f, [&calls] { calls += 10; });
  StepSeconds(0.2);
  screen.DestroyScript();
  // Switching the object off ends the pending call just as destroying the component does.
  other.gameObject().SetActive(false);
  StepSeconds(1.0);
  EXPECT_EQ(calls, 0);
}

TEST_F(BaseTest, AThrowingCallbackIsLogged) {
  KelTest::LogCapture log;
  // Without a delay the exception is thrown during DelayCall, and it must not reach the caller.
  screen.DelayCall(0.0f, [] { throw std::runtime_error("now"); });
  screen.DelayCall(0.1f, [] { throw std::runtime_error("later"); });
  StepSeconds(0.2);
  ASSERT_EQ(log.Problems().size(), 2u);
  EXPECT_NE(log.Problems()[0].find("now"), std::string::npos);
  EXPECT_NE(log.Problems()[1].find("later"), std::string::npos);
}

TEST_F(BaseTest, DestroyObjectOrOnlyTheScriptAfterTheDelay) {
  Ref<GameObject> object(&screen.gameObject());
  Ref<Screen> script(&screen);
  Screen& second = GameObject::Create("second").AddComponent<Screen>();
  Ref<GameObject> secondObject(&second.gameObject());
  Ref<Screen> secondScript(&second);

  screen.DestroyObject(0.5f);
  second.DestroyScript(0.5f);
  StepSeconds(0.4);
  EXPECT_TRUE(object);
  EXPECT_TRUE(secondScript);
  StepSeconds(0.2);
  // After 0.6 seconds both delays of 0.5 are over. Destroying the object takes its component
  // along, so from here on screen must not be used.
  EXPECT_FALSE(object);
  EXPECT_FALSE(script);
  EXPECT_FALSE(secondScript);
  EXPECT_TRUE(secondObject) << "only the component goes";
}

TEST_F(BaseTest, VisibleIsTheObjectsOwnFlag) {
  GameObject& parent = GameObject::Create("parent");
  screen.transform().SetParent(&parent.transform());
  EXPECT_TRUE(screen.Visible());
  parent.SetActive(false);
  EXPECT_TRUE(screen.Visible()) << "own flag, not the hierarchy";
  screen.SetVisible(false);
  EXPECT_FALSE(screen.Visible());
  EXPECT_FALSE(screen.gameObject().activeSelf());
}

TEST_F(BaseTest, AsOnHandlesFollowsTheTargetsType) {
  // The handle is typed as the base class, so the cast has to look at the real object behind it.
  const Ref<Platform::Component> handle(&screen);
  EXPECT_EQ(Corvix::CommonEx::As<Screen>(handle).get(), &screen);
  EXPECT_EQ(Corvix::CommonEx::As<Corvix::BrushPrefab>(handle), nullptr);
  screen.DestroyScript();
  // A step lets the destruction finish before the handle is read.
  Step();
  EXPECT_EQ(Corvix::CommonEx::As<Screen>(handle), nullptr) << "a destroyed target is none";
}

TEST_F(BaseTest, CoreComponentsAreRegisteredByName) {
  // Creating by name depends on this registration, so it has to come first.
  Corvix::RegisterCoreComponents();
  auto brush = Platform::ComponentRegistry::Create("Corvix.BrushPrefab", Platform::Json::object(),
                                                   nullptr, "test");
  ASSERT_NE(brush, nullptr);
  EXPECT_NE(dynamic_cast<Corvix::BrushPrefab*>(brush.get()), nullptr);
  EXPECT_EQ(brush->TypeName(), "Corvix.BrushPrefab");
}

}  // namespace
