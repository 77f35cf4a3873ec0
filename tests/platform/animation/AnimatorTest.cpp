/*
 * Steps an animator's state machine frame by frame and checks the current state, the values its
 * clip writes and the parameters left over. The fixture keeps its clips in a map and gives the
 * controller builder a lookup into it, so no files are read. Badge describes the machine that the
 * tests of triggers, integers and switching off share, while the comparison and bad-entry tests
 * bring their own. Parameters are set between frames and acted on in the next one.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationTestSupport.h"
#include "LogCapture.h"
#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"

namespace {

using KelTest::Curve;
using KelTest::MakeClip;
using Platform::AnimationCurve;
using Platform::Animator;
using Platform::AnimatorController;
using Platform::GameObject;
using Platform::WrapMode;
using File = AnimatorController::File;

/// Clips that hold localPosition.x at one value, by name.
std::shared_ptr<const Platform::AnimationClip> Hold(const std::string& name, float x) {
  return MakeClip(name,
                  {Curve("", "Transform", "localPosition.x", AnimationCurve::Constant(0, 1, x))});
}

class AnimatorTest : public KelTest::AnimationFixture {
 protected:
  AnimatorTest() {
    clips_["Hidden"] = Hold("Hidden", 0);
    // The position starts at 5 and rises by 1 per second, so it shows the state and the time spent
    // in it. The event at time 0 reports that the state was entered.
    clips_["Shown"] = MakeClip(
        "Shown", {Curve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 5, 1, 6))},
        WrapMode::Default, {KelTest::Event(0, "Entered")});
    clips_["Gold"] = Hold("Gold", 9);
    clips_["Pop"] = MakeClip(
        "Pop", {Curve("", "Transform", "localPosition.y", AnimationCurve::Linear(0, 0, 0.5f, 1))});
  }

  std::shared_ptr<const AnimatorController> Build(const File& file) {
    return AnimatorController::Build(file, "Test", [this](const std::string& path) {
      // A name missing from the map gives null in place of a clip.
      auto it = clips_.find(path);
      return it == clips_.end() ? nullptr : it->second;
    });
  }

  /// Hidden -> (Show, from any state, not to itself) -> Shown (loops) -> Stars > 2 -> Gold
  /// -> Stars < 1 -> Hidden; Pop (not looping) -> at its end -> Hidden.
  File Badge() const {
    File f;
    f.parameters = {{"Show", "trigger", 0}, {"Stars", "int", 0}, {"Pop", "trigger", 0}};
    f.defaultState = "Hidden";
    f.states = {{"Hidden", "Hidden", 1, false},
                {"Shown", "Shown", 1, true},
                {"Gold", "Gold", 1, false},
                {"Pop", "Pop", 1, false}};
    AnimatorController::TransitionEntry show{"any", "Shown", {{"Show", "trigger", 0}}};
    // Without this, a second Show would match the "any" transition while Shown is active and start
    // that state over.
    show.canTransitionToSelf = false;
    AnimatorController::TransitionEntry pop{"Shown", "Pop", {{"Pop", "trigger", 0}}};
    AnimatorController::TransitionEntry back{"Pop", "Hidden", {}};
    // The exit time counts in clip lengths, not seconds: 1.0 of the 0.5 s Pop clip is 0.5 s. It
    // also takes the place of a condition, of which this transition has none.
    back.exitTime = 1.0f;
    f.transitions = {show,
                     {"Shown", "Gold", {{"Stars", "greater", 2}}},
                     {"Gold", "Hidden", {{"Stars", "less", 1}}},
                     pop,
                     back};
    return f;
  }

  Animator& Make(GameObject& o) {
    auto& a = o.AddComponent<Animator>();
    a.controller = Build(Badge());
    return a;
  }

  std::map<std::string, std::shared_ptr<const Platform::AnimationClip>> clips_;
};

TEST_F(AnimatorTest, TriggerTakesTheTransitionAndIsUsedUp) {
  GameObject& o = GameObject::Create("Badge");
  auto& heard = o.AddComponent<KelTest::EventListener>().heard;
  Animator& a = Make(o);
  Frame();
  EXPECT_EQ(a.currentStateName(), "Hidden");

  a.SetTrigger("Show");
  // Setting a trigger moves nothing by itself; it stays set until a frame takes a transition that
  // uses it.
  EXPECT_TRUE(a.GetTrigger("Show"));
  Frame();
  EXPECT_EQ(a.currentStateName(), "Shown");
  EXPECT_FLOAT_EQ(o.transform().localPosition.x, 5.0f);  // the new state's first frame
  EXPECT_FALSE(a.GetTrigger("Show"));
  EXPECT_EQ(heard, std::vector<std::string>{"Entered"});

  // "any" may not restart Shown: the trigger waits, unused.
  Frame(30);
  a.SetTrigger("Show");
  Frame();
  EXPECT_EQ(a.currentStateName(), "Shown");
  // The 30 frames and this one follow the entering frame, which stood at time 0. A restarted state
  // would be back near 0.
  EXPECT_NEAR(a.stateTime(), 31.0f / 60.0f, 1e-4f);
  EXPECT_TRUE(a.GetTrigger("Show"));
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(AnimatorTest, TriggerSetEarlyWaitsForTheStateThatUsesIt) {
  GameObject& o = GameObject::Create("Badge");
  Animator& a = Make(o);
  a.SetTrigger("Pop");  // only Shown leads to Pop
  Frame(3);
  EXPECT_EQ(a.currentStateName(), "Hidden");
  EXPECT_TRUE(a.GetTrigger("Pop"));
  a.SetTrigger("Show");
  // Both triggers are set by now, but a frame takes a single transition: Show leads to Shown here,
  // and Pop is used in the next frame.
  Frame();
  EXPECT_EQ(a.currentStateName(), "Shown");
  Frame();
  EXPECT_EQ(a.currentStateName(), "Pop");
  EXPECT_FALSE(a.GetTrigger("Pop"));
}

TEST_F(AnimatorTest, IntegerConditionsAndExitTime) {
  GameObject& o = GameObject::Create("Badge");
  Animator& a = Make(o);
  a.SetTrigger("Show");
  Frame(2);
  a.SetInteger("Stars", 2);
  Frame();
  EXPECT_EQ(a.currentStateName(), "Shown");  // 2 is not greater than 2
  a.SetInteger("Stars", 3);
  EXPECT_EQ(a.GetInteger("Stars"), 3);
  Frame();
  EXPECT_EQ(a.currentStateName(), "Gold");
  EXPECT_FLOAT_EQ(o.transform().localPosition.x, 9.0f);
  a.SetInteger("Stars", 0);
  Frame();
  EXPECT_EQ(a.currentStateName(), "Hidden");

  // Pop leaves by itself once its 0.5 s clip has played through.
  ASSERT_TRUE(a.Play("Pop"));
  // At 28/60 = 0.47 s the clip is still running. Three more frames bring it to 0.52 s, past the
  // exit time.
  Frame(1 + 28);
  EXPECT_EQ(a.currentStateName(), "Pop");
  Frame(3);
  EXPECT_EQ(a.currentStateName(), "Hidden");
}

TEST_F(AnimatorTest, EveryComparisonMode) {
  struct Case {
    std::string mode;
    std::vector<int> passing;  // of the values 1, 2, 3 against a threshold of 2
  };
  const std::vector<Case> cases{
      {"equals", {2}}, {"notEqual", {1, 3}}, {"greater", {3}}, {"less", {1}}};
  for (const Case& c : cases) {
    File f;
    f.parameters = {{"N", "int", 0}};
    f.states = {{"A", "Hidden", 1, false}, {"B", "Gold", 1, false}};
    f.transitions = {{"A", "B", {{"N", c.mode, 2}}}};
    GameObject& o = GameObject::Create("Counter");
    auto& a = o.AddComponent<Animator>();
    a.controller = Build(f);
    for (int value : {1, 2, 3}) {
      SCOPED_TRACE(c.mode + " with " + std::to_string(value));
      // The value before may have moved the machine to B, which has no way back, so each round is
      // put into A again.
      a.Play("A");
      a.SetInteger("N", value);
      Frame();
      const bool expected = std::find(c.passing.begin(), c.passing.end(), value) != c.passing.end();
      EXPECT_EQ(a.currentStateName(), expected ? "B" : "A");
    }
    Platform::DestroyImmediate(&o);
  }
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndPicksUpWhereItWas) {
  GameObject& o = GameObject::Create("Badge");
  Animator& a = Make(o);
  a.SetTrigger("Show");
  Frame(1 + 30);
  ASSERT_NEAR(o.transform().localPosition.x, 5.5f, 1e-3f);

  a.setEnabled(false);
  a.SetInteger("Stars", 5);  // would switch to Gold if it ran
  o.transform().localScale.x = 2.0f;
  Frame(30);
  EXPECT_EQ(a.currentStateName(), "Shown");
  // Thirty frames passed while the animator was disabled, and none of them counts towards the
  // state time.
  EXPECT_NEAR(a.stateTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(o.transform().localPosition.x, 5.5f, 1e-3f);

  o.transform().localPosition.x = 1.0f;  // someone else moves it meanwhile: nothing undoes it
  Frame();
  EXPECT_FLOAT_EQ(o.transform().localPosition.x, 1.0f);

  // Goes back to 0 before the animator is enabled, since the 5 would lead to Gold in the first
  // frame.
  a.SetInteger("Stars", 0);
  a.setEnabled(true);
  Frame();
  EXPECT_EQ(a.currentStateName(), "Shown");
  EXPECT_NEAR(a.stateTime(), 0.5f + 1.0f / 60.0f, 1e-4f);
}

TEST_F(AnimatorTest, SwitchingTheObjectOffResetsStateUnlessAskedToKeepIt) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "reset");
    GameObject& o = GameObject::Create("Badge");
    Animator& a = Make(o);
    a.keepStateOnDisable = keep;
    a.SetTrigger("Show");
    // The value 1 differs from the default, which makes a reset visible, but is too low for the
    // move to Gold.
    a.SetInteger("Stars", 1);
    Frame();
    ASSERT_EQ(a.currentStateName(), "Shown");
    // Off and on follow each other with no frame between, so the reset has to happen in the switch
    // itself.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(a.currentStateName(), keep ? "Shown" : "Hidden");
    EXPECT_EQ(a.GetInteger("Stars"), keep ? 1 : 0);
    Platform::DestroyImmediate(&o);
  }
}

TEST_F(AnimatorTest, BadControllerEntriesAreDroppedWithALogLine) {
  KelTest::LogCapture log;
  auto json = Platform::ParseJson(R"({
      "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Level", "type": "int"},
                     {"name": "Odd", "type": "float"}],
      "states": [{"name": "A"}, {"name": "B"}],
      "defaultState": "Nowhere",
      "transitions": [
        {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "trigger"}]},
        {"from": "A", "to": "Missing", "conditions": [{"parameter": "Go", "mode": "trigger"}]},
        {"from": "A", "to": "B", "conditions": [{"parameter": "Level", "mode": "trigger"}]},
        {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "sideways"}]},
        {"from": "B", "to": "A"},
        {"from": "B", "to": "A", "exitTime": 1.5}]})",
                                  "test");
  ASSERT_TRUE(json);
  File file;
  ASSERT_TRUE(Platform::FromJson(*json, file));
  auto controller = Build(file);
  EXPECT_EQ(controller->parameters.size(), 2u);
  // The unknown default state falls back to the first one in the list.
  EXPECT_EQ(controller->defaultState, 0);
  // Of six transitions the first and the last stay. The others fall to an unknown target state,
  // trigger mode on an integer, an unknown mode, and having neither a condition nor an exit time.
  ASSERT_EQ(controller->transitions.size(), 2u);
  EXPECT_EQ(controller->transitions[1].exitTime, 1.5f);
  EXPECT_EQ(log.Problems().size(), 6u);  // Odd, Nowhere, and four transitions

  GameObject& o = GameObject::Create("Machine");
  auto& a = o.AddComponent<Animator>();
  a.controller = controller;
  // The same unknown trigger set three times adds one line, and the integer call on a trigger adds
  // another: 6 + 2 = 8.
  for (int i = 0; i < 3; ++i)
    a.SetTrigger("Nope");
  a.SetInteger("Go", 1);  // a trigger is not an integer
  EXPECT_EQ(log.Problems().size(), 8u);
}

}  // namespace
