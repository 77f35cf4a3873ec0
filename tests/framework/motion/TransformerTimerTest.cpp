/*
 * Steps a scene through components that move objects to a target pose, fire events after a delay,
 * copy a template or queue extra mesh draws. The motion tests sample halfway with a tolerance and
 * then compare the end pose exactly. The timer tests count calls to a listener at chosen times,
 * and one follows a call by name from the timer into a shaker. Components are set up first and
 * then stepped, since the first step is what starts them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "framework/motion/EventTimer.h"
#include "framework/motion/Instantiator.h"
#include "framework/motion/MeshOverdraw.h"
#include "framework/motion/Shaker.h"
#include "framework/motion/Transformer.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/scene/GameObject.h"

namespace {

using namespace Corvix;
using Platform::GameObject;

class TransformerTimerTest : public KelTest::SceneFixture {};

TEST_F(TransformerTimerTest, ASimpleTransformerGoesAlongItsCurveAndComesBack) {
  GameObject& door = GameObject::Create("door");
  door.transform().localPosition = {1.0f, 0.0f, 0.0f};
  auto& t = door.AddComponent<SimpleTransformer>();
  // Halfway from x = 1 to 5 is 3 and half of 90 degrees is 45, which the 0.5 s sample expects of a
  // move that lasts one second.
  t.targetLocalPosition = {5.0f, 2.0f, 0.0f};
  t.targetLocalRotation = {0.0f, 0.0f, 90.0f};
  t.targetLocalScale = {2.0f, 2.0f, 2.0f};
  Step();
  t.Play();
  StepSeconds(0.5);
  EXPECT_NEAR(door.transform().localPosition.x, 3.0f, 0.1f);
  EXPECT_NEAR(glm::degrees(glm::angle(door.transform().localRotation)), 45.0f, 2.0f);
  StepSeconds(0.6);
  EXPECT_EQ(door.transform().localPosition, glm::vec3(5.0f, 2.0f, 0.0f)) << "exactly at the end";
  EXPECT_EQ(door.transform().localScale, glm::vec3(2.0f));
  EXPECT_FALSE(t.enabled());
  t.Return();
  StepSeconds(1.1);
  EXPECT_EQ(door.transform().localPosition, glm::vec3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(door.transform().localScale, glm::vec3(1.0f));
}

TEST_F(TransformerTimerTest, AnAgentGoesToANamedEnabledStateAndIgnoresUnknownNames) {
  GameObject& open = GameObject::Create("Open");
  open.transform().localPosition = {0.0f, 4.0f, 0.0f};
  auto& state = open.AddComponent<TransformerState>();
  // The curve reaches 1 after 0.5 s, so at 0.25 s the lid is at half of 4. A frame is worth 4 /
  // 30, about 0.13, so the 0.1 tolerance leaves no room for a lost frame.
  state.easingCurve = Platform::AnimationCurve::Linear(0.0f, 0.0f, 0.5f, 1.0f);
  GameObject& lid = GameObject::Create("lid");
  auto& agent = lid.AddComponent<TransformerAgent>();
  Step();
  agent.Play("Closed");
  StepSeconds(1.0);
  EXPECT_EQ(lid.transform().localPosition, glm::vec3(0.0f));
  agent.Play("Open");
  StepSeconds(0.25);
  EXPECT_NEAR(lid.transform().localPosition.y, 2.0f, 0.1f);
  StepSeconds(0.3);
  EXPECT_EQ(lid.transform().localPosition, glm::vec3(0.0f, 4.0f, 0.0f));
  state.setEnabled(false);
  EXPECT_EQ(TransformerState::FindByName("Open"), nullptr) << "only enabled states";
}

struct TimerCase {
  const char* name;
  bool autoStart, repeat;
  float startDelay, interval;
  // (seconds since start, events so far)
  std::vector<std::pair<double, int>> samples;
};

TEST_F(TransformerTimerTest, EventTimersFireAfterTheirDelayAndThenByInterval) {
  // The repeating row fires at 0.5, 1.5 and 2.5 s: nothing by 0.4, one by 0.6 and still one by
  // 1.4, then three by 2.6. The first row stops after its single event, and the last never starts.
  const std::vector<TimerCase> cases = {
      {"once", true, false, 1.0f, 1.0f, {{0.9, 0}, {1.1, 1}, {4.0, 1}}},
      {"repeating", true, true, 0.5f, 1.0f, {{0.4, 0}, {0.6, 1}, {1.4, 1}, {2.6, 3}}},
      {"waits to be started", false, true, 0.5f, 1.0f, {{3.0, 0}}},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& holder = GameObject::Create(c.name);
    auto& timer = holder.AddComponent<EventTimer>();
    timer.autoStart = c.autoStart;
    timer.repeat = c.repeat;
    timer.startDelay = c.startDelay;
    timer.interval = c.interval;
    int fired = 0;
    timer.targetEvent.listeners.Subscribe([&fired] { ++fired; });
    double at = 0.0;
    for (const auto& [seconds, count] : c.samples) {
      StepSeconds(seconds - at);
      at = seconds;
      EXPECT_EQ(fired, count) << "at " << seconds;
    }
    // Works on a stopped or finished timer too, so the row that never started goes from 0 to 1.
    timer.Tick();
    EXPECT_EQ(fired, c.samples.back().second + 1) << "Tick fires at once";
    // The listener writes to fired, which is local to this pass of the loop, so the timer has to
    // be gone before the next pass; a repeating one would otherwise keep calling it.
    Platform::Destroy(&holder);
    Step();
  }
}

TEST_F(TransformerTimerTest, ATimersSceneCallsReachTheNamedWidgets) {
  GameObject& chest = GameObject::Create("Chest");
  auto& shaker = chest.AddComponent<Shaker>();
  shaker.moveRange = {1.0f, 0.0f, 0.0f};
  auto& timer = GameObject::Create("timer").AddComponent<EventTimer>();
  timer.startDelay = 0.2f;
  timer.repeat = false;
  // A call holds its target, the name to call and a number, here the shake length. The second
  // entry matches no widget, and the first must work regardless.
  timer.targetEvent.calls = {{&chest, "Shake", 0.5f}, {&chest, "NoSuchCall", 0.0f}};
  Step();
  EXPECT_FALSE(shaker.enabled());
  StepSeconds(0.3);
  EXPECT_TRUE(shaker.enabled()) << "the timer shook the chest";
  StepSeconds(0.6);
  EXPECT_FALSE(shaker.enabled()) << "for the half second the call said";
}

TEST_F(TransformerTimerTest, AnInstantiatorCopiesItsTemplateAtItsOwnPoseUnderItsParent) {
  GameObject& original = GameObject::Create("Coin");
  GameObject& holder = GameObject::Create("Coins");
  GameObject& spawner = GameObject::Create("Spawner");
  spawner.transform().localPosition = {2.0f, 3.0f, 4.0f};
  auto& inst = spawner.AddComponent<Instantiator>();
  inst.original = &original;
  // The holder is left at the origin, so the copy's world position equals the spawner's own.
  inst.parent = &holder.transform();
  inst.instantiateOnStart = true;
  Step();
  ASSERT_EQ(holder.transform().childCount(), 1);
  EXPECT_EQ(holder.transform().GetChild(0)->position(), glm::vec3(2.0f, 3.0f, 4.0f));
  inst.original = nullptr;
  EXPECT_EQ(inst.InstantiateObject(), nullptr) << "nothing without a template";
}

TEST_F(TransformerTimerTest, TheOverdrawerQueuesSeenMeshesOnceAndClearsTheirMarks) {
  MeshOverdrawer::Initialize();
  // A second call must not set up a second drawer, or the one seen ball would be queued twice
  // below.
  MeshOverdrawer::Initialize();
  GameObject& ball = GameObject::Create("ball");
  ball.transform().localPosition = {0.0f, 1.0f, 0.0f};
  auto& renderer = ball.AddComponent<Platform::MeshRenderer>();
  renderer.mesh = Platform::Mesh::Sphere();
  auto& overdraw = ball.AddComponent<MeshOverdraw>();
  overdraw.material.color = {1.0f, 1.0f, 0.0f, 0.5f};
  GameObject& hidden = GameObject::Create("hidden");
  hidden.AddComponent<Platform::MeshRenderer>().mesh = Platform::Mesh::Box();
  hidden.AddComponent<MeshOverdraw>();
  Step();
  EXPECT_TRUE(Platform::RenderScene::Get().queued.empty()) << "nothing seen yet";

  auto& camera = GameObject::Create("camera").AddComponent<Platform::Camera>();
  // Called by hand to tell the widget that a camera sees the ball; the hidden object gets no such
  // call and stays out of the queue.
  overdraw.OnWillRenderObject(camera);
  Step();
  auto& queued = Platform::RenderScene::Get().queued;
  ASSERT_EQ(queued.size(), 1u) << "only the seen one";
  EXPECT_EQ(queued[0].material.color, overdraw.material.color);
  EXPECT_EQ(glm::vec3(queued[0].model[3]), glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_FALSE(overdraw.visible);
  Step();
  EXPECT_TRUE(Platform::RenderScene::Get().queued.empty()) << "a mark counts for one frame";
}

}  // namespace
