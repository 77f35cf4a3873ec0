/*
 * Plays clips on scene objects and checks the values they write, the events they send and the
 * problems they log. The first fixture's clips are built in code and given to a player, while the
 * second fixture writes clip and controller files to a scratch folder and lets prefab nodes load
 * them by path. Frames last 1/60 s and the first frame of a play shows time zero, so after Frame(1
 * + n) a clip started just before stands at n/60 s. The expected positions and event lists follow
 * from that rule.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "AnimationTestSupport.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/animation/Animator.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/prefab/Prefab.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using KelTest::Curve;
using KelTest::Event;
using KelTest::EventListener;
using KelTest::MakeClip;
using Platform::Animation;
using Platform::AnimationCurve;
using Platform::GameObject;
using Platform::WrapMode;

/// A component of another folder with an animatable value.
class Glow : public Platform::Component {
 public:
  float intensity = 0.0f;
};

class AnimationTest : public KelTest::AnimationFixture {
 protected:
  AnimationTest() {
    Platform::ComponentRegistry::Register<Glow>("Test.Glow");
    // A curve finds this setter through its type and property strings, so both must be spelled as
    // here. The setter receives the base class and casts without a check, relying on being
    // registered for Glow alone.
    Platform::Animations::RegisterProperty(
        "Glow", "intensity",
        [](Platform::Component& c, float v) { static_cast<Glow&>(c).intensity = v; });
  }

  // Adds the clip without calling Play, which leaves the caller room to set speed, unscaledTime or
  // playAutomatically first. Play() without a name also works on the player returned.
  Animation& Player(GameObject& o, std::shared_ptr<Platform::AnimationClip> clip) {
    auto& a = o.AddComponent<Animation>();
    a.AddClip(std::move(clip));
    return a;
  }
};

TEST_F(AnimationTest, ClipDrivesTransformsOfTheObjectAndItsChildrenThenStopsAtItsEnd) {
  GameObject& card = GameObject::Create("Card");
  GameObject& icon = GameObject::Create("Icon", &card.transform());
  // Paths are relative to the player's object: the empty one means the card itself, "Icon" the
  // child of that name.
  Animation& a = Player(
      card,
      MakeClip("Pop",
               {
                   Curve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 10)),
                   Curve("Icon", "Transform", "localScale.y", AnimationCurve::Linear(0, 0, 1, 2)),
               }));
  ASSERT_TRUE(a.Play("Pop"));
  EXPECT_TRUE(a.IsPlaying("Pop"));

  Frame();  // the first frame of a play shows the clip's start
  EXPECT_FLOAT_EQ(card.transform().localPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(icon.transform().localScale.y, 0.0f);
  // Thirty frames are 0.5 s, half of both curves: 10 * 0.5 = 5 for the position and 2 * 0.5 = 1
  // for the scale.
  Frame(30);
  EXPECT_NEAR(card.transform().localPosition.x, 5.0f, 1e-3f);
  EXPECT_NEAR(icon.transform().localScale.y, 1.0f, 1e-3f);
  // Together with the 30 frames before, this makes 62, just past the 60 that the clip lasts.
  Frame(32);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FLOAT_EQ(card.transform().localPosition.x, 10.0f);  // stopped on its last frame

  card.transform().localPosition.x = 3.0f;
  Frame();
  EXPECT_FLOAT_EQ(card.transform().localPosition.x, 3.0f);  // a stopped clip writes nothing
}

TEST_F(AnimationTest, ActiveFlagFollowsItsCurve) {
  GameObject& root = GameObject::Create("Root");
  GameObject& badge = GameObject::Create("Badge", &root.transform());
  // Two keys at the same time make a jump: the value is 0 up to 0.5 s and 1 from there on, with
  // flat tangents on both sides. The checks stand at 28/60 = 0.47 s, still off, and 31/60 = 0.52
  // s, switched on.
  const AnimationCurve appear({{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}});
  Player(root, MakeClip("Appear", {Curve("Badge", "GameObject", "m_IsActive", appear)})).Play();
  Frame();
  EXPECT_FALSE(badge.activeSelf());
  Frame(28);
  EXPECT_FALSE(badge.activeSelf());
  Frame(3);
  EXPECT_TRUE(badge.activeSelf());
}

TEST_F(AnimationTest, EulerAxesSetOneAfterAnotherKeepTheRotationTheClipMeans) {
  GameObject& o = GameObject::Create("Spinner");
  // The three curves each write one axis of the same rotation. If an axis were read back from the
  // quaternion between two writes, it could come from another triple for the same rotation, and
  // the result would mix the two.
  Player(o,
         MakeClip(
             "Spin",
             {
                 Curve("", "Transform", "localEulerAngles.x", AnimationCurve::Linear(0, 0, 1, 180)),
                 Curve("", "Transform", "localEulerAngles.y", AnimationCurve::Linear(0, 0, 1, 180)),
                 Curve("", "Transform", "localEulerAngles.z", AnimationCurve::Constant(0, 1, 0)),
             }))
      .Play();
  Frame(1 + 40);  // 2/3 of the way: 120° on x and y, past where Euler triples fold over
  GameObject& reference = GameObject::Create("Reference");
  reference.transform().setLocalEulerAngles({120, 120, 0});
  // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
  // of 1 between unit quaternions means that the rotations are equal.
  const float match =
      std::abs(glm::dot(o.transform().localRotation, reference.transform().localRotation));
  EXPECT_NEAR(match, 1.0f, 1e-4f);
}

TEST_F(AnimationTest, PropertiesOfOtherComponentsComeFromTheRegistry) {
  GameObject& lamp = GameObject::Create("Lamp");
  GameObject& bulb = GameObject::Create("Bulb", &lamp.transform());
  Glow& glow = bulb.AddComponent<Glow>();
  Player(lamp, MakeClip("Pulse", {Curve("Bulb", "Glow", "intensity",
                                        AnimationCurve::EaseOutBack(0, 0, 1, 1))}))
      .Play();
  // At 36/60 = 0.6 s the curve stands above its end value of 1, so a value clamped to the key
  // range would fail here.
  Frame(1 + 36);
  EXPECT_NEAR(glow.intensity, 1.1f, 1e-3f);  // the overshoot reaches the component
}

TEST_F(AnimationTest, BindingsThatDoNotResolveAreLoggedOncePerClip) {
  KelTest::LogCapture log;
  // One curve is good and three cannot be bound: there is no child "Nope", no property "bogus" and
  // no Glow on the objects.
  auto clip = MakeClip(
      "Broken",
      {
          Curve("", "Transform", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1)),
          Curve("Nope", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1)),
          Curve("", "Transform", "bogus", AnimationCurve()),
          Curve("", "Glow", "intensity", AnimationCurve()),
      },
      WrapMode::Loop);
  GameObject& a = GameObject::Create("A");
  GameObject& b = GameObject::Create("B");
  Player(a, clip).Play();
  Player(b, clip).Play();
  Frame(1 + 90);  // more than a pass, and two players
  const auto problems = log.Problems();
  // Two players share the clip and each runs one and a half passes, yet the three bad curves give
  // three lines, not six or more.
  ASSERT_EQ(problems.size(), 3u);
  for (const auto& p : problems)
    EXPECT_NE(p.find("\"Broken\""), std::string::npos) << p;
  EXPECT_NEAR(a.transform().localPosition.y, 0.5f, 1e-3f);  // the good curve still plays
}

TEST_F(AnimationTest, EventsFireOncePerPassInTimeOrder) {
  struct Case {
    WrapMode mode;
    std::vector<std::string> heard;
  };
  // The run covers 2.75 passes of a 1 s clip. Loop hears two full passes, then Start and Mid of
  // the third. PingPong goes forward, back and forward again, and the events at the turning
  // points, End at 1 s and Start at 2 s, are heard once each, not once per direction.
  const std::vector<Case> cases{
      {WrapMode::Loop, {"Start", "Mid", "End", "Start", "Mid", "End", "Start", "Mid"}},
      {WrapMode::Once, {"Start", "Mid", "End"}},
      {WrapMode::ClampForever, {"Start", "Mid", "End"}},
      {WrapMode::PingPong, {"Start", "Mid", "End", "Mid", "Start", "Mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)));
    GameObject& o = GameObject::Create("Ball");
    auto& listener = o.AddComponent<EventListener>();
    // The events are listed out of time order, so the expected lists also show that they are
    // sorted before they fire.
    Player(o,
           MakeClip("Bounce",
                    {Curve("", "Transform", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1))},
                    c.mode, {Event(0.5f, "Mid"), Event(0.0f, "Start"), Event(1.0f, "End")}))
        .Play();
    Frame(1 + 165);  // 2.75 s
    EXPECT_EQ(listener.heard, c.heard);
    Platform::DestroyImmediate(&o);
  }
}

TEST_F(AnimationTest, AnEventNobodyHearsIsLoggedOnce) {
  KelTest::LogCapture log;
  GameObject& o = GameObject::Create("Mute");
  Player(o,
         MakeClip("Tick",
                  {Curve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1))},
                  WrapMode::Loop, {Event(0.5f, "Beat")}))
      .Play();
  // In 2.5 s the loop passes the beat more than once, but the missing receiver is logged a single
  // time.
  Frame(1 + 150);
  EXPECT_EQ(log.Problems().size(), 1u);
}

TEST_F(AnimationTest, PlayersOnInactiveObjectsDoNotAdvance) {
  for (const bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "parent switched off" : "object switched off");
    GameObject& parent = GameObject::Create("Parent");
    GameObject& o = GameObject::Create("Mover", &parent.transform());
    Animation& a = Player(
        o,
        MakeClip("Slide",
                 {Curve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 10))},
                 WrapMode::Loop));
    // Switching the object back on would otherwise start the clip over, and the test could not
    // tell whether the time had been kept.
    a.playAutomatically = false;
    a.Play();
    Frame(1 + 30);
    ASSERT_NEAR(a.time(), 0.5f, 1e-4f);
    // Taken before the switch, because the player must leave the count at once, without a frame in
    // between. With viaParent the object's own flag stays on and only its parent goes off.
    const size_t players = Platform::Animations::playerCount();

    (viaParent ? parent : o).SetActive(false);
    EXPECT_EQ(Platform::Animations::playerCount(), players - 1);
    Frame(30);
    EXPECT_NEAR(a.time(), 0.5f, 1e-4f);

    (viaParent ? parent : o).SetActive(true);
    Frame();
    // A resumed clip moves on with its first frame, unlike a fresh play, whose first frame stays
    // at the start. The position follows: 10 * (0.5 + 1/60).
    EXPECT_NEAR(a.time(), 0.5f + 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(o.transform().localPosition.x, 5.0f + 10.0f / 60.0f, 1e-3f);
    Platform::DestroyImmediate(&parent);
  }
}

TEST_F(AnimationTest, PlayAutomaticallyStartsOverEachTimeTheObjectComesBack) {
  GameObject& o = GameObject::Create("Popup");
  // The object is off while the component is added, so the clip can be assigned before the
  // activation that starts it.
  o.SetActive(false);
  Animation& a = o.AddComponent<Animation>();
  a.clip = MakeClip("Open",
                    {Curve("", "Transform", "localScale.x", AnimationCurve::Linear(0, 0, 1, 1))});
  o.SetActive(true);
  EXPECT_TRUE(a.IsPlaying("Open"));
  // Brings the scale to 0.5. A clip that resumed instead of starting over would show a little more
  // than that at the end, not 0.
  Frame(1 + 30);
  o.SetActive(false);
  o.SetActive(true);
  Frame();
  EXPECT_FLOAT_EQ(o.transform().localScale.x, 0.0f);
}

TEST_F(AnimationTest, ScaledTimeStopsWithTheTimeScaleUnscaledDoesNotAndSpeedMultiplies) {
  // The curve rises by 1 per second, so each position reads directly as the time its player has
  // covered.
  auto clip = MakeClip(
      "Walk", {Curve("", "Transform", "localPosition.x", AnimationCurve::Linear(0, 0, 10, 10))});
  GameObject& game = GameObject::Create("Game");
  GameObject& menu = GameObject::Create("Menu");
  GameObject& fast = GameObject::Create("Fast");
  Player(game, clip).Play();
  Animation& m = Player(menu, clip);
  m.unscaledTime = true;
  m.Play();
  Animation& f = Player(fast, clip);
  f.speed = 2.0f;
  f.Play();
  Frame(1 + 30);
  EXPECT_NEAR(game.transform().localPosition.x, 0.5f, 1e-3f);
  EXPECT_NEAR(fast.transform().localPosition.x, 1.0f, 1e-3f);
  // With the time scale at 0 the game's player stays at 0.5 s, while the unscaled menu gains the
  // 30 frames and reaches 1.0 s.
  Platform::Time::setTimeScale(0.0f);
  Frame(30);
  EXPECT_NEAR(game.transform().localPosition.x, 0.5f, 1e-3f);
  EXPECT_NEAR(menu.transform().localPosition.x, 1.0f, 1e-3f);
}

TEST_F(AnimationTest, CrossFadeBlendsTheSharedPropertiesOverTheFade) {
  GameObject& o = GameObject::Create("Door");
  Animation& a = o.AddComponent<Animation>();
  // The clips hold 0 and 10, so the position divided by 10 is the weight of "Open" in the blend.
  a.AddClip(MakeClip("Closed",
                     {Curve("", "Transform", "localPosition.x", AnimationCurve::Constant(0, 1, 0))},
                     WrapMode::Loop));
  a.AddClip(MakeClip(
      "Open", {Curve("", "Transform", "localPosition.x", AnimationCurve::Constant(0, 1, 10))},
      WrapMode::Loop));
  a.Play("Closed");
  Frame();
  ASSERT_TRUE(a.CrossFade("Open", 0.5f));
  // The fade already advances in its first frame: 15 frames are 0.25 s, half of the 0.5 s fade,
  // which gives 5.
  Frame(15);
  EXPECT_NEAR(o.transform().localPosition.x, 5.0f, 1e-3f);
  EXPECT_TRUE(a.IsPlaying("Closed"));
  // At 31 frames, or 0.52 s, the fade is over. "Closed" must then have stopped, although it loops
  // and would not end by itself.
  Frame(16);
  EXPECT_NEAR(o.transform().localPosition.x, 10.0f, 1e-3f);
  EXPECT_FALSE(a.IsPlaying("Closed"));
  EXPECT_TRUE(a.IsPlaying("Open"));
}

TEST_F(AnimationTest, UnknownClipNamesAreRefusedWithALogLine) {
  KelTest::LogCapture log;
  GameObject& o = GameObject::Create("Empty");
  Animation& a = o.AddComponent<Animation>();
  // Both refusals log a line of their own, one for having no clip at all and one for the unknown
  // name. The frame afterwards adds none.
  EXPECT_FALSE(a.Play());
  EXPECT_FALSE(a.Play("Nothing"));
  EXPECT_FALSE(a.isPlaying());
  Frame();
  EXPECT_EQ(log.Problems().size(), 2u);
}

// Clip and controller files on disk, placed by a prefab node.
class AnimationFilesTest : public KelTest::AnimationFixture {
 protected:
  AnimationFilesTest() {
    // The prefab nodes in these tests name "Animation" and "Animator", which have to be registered
    // before a node is instantiated.
    Platform::RegisterAnimationComponents();
    std::filesystem::create_directories(root_ / "Anim");
    auto options = DefaultOptions();
    // The scratch folder goes in front of the default roots, which stay in the list. Restart comes
    // last because it takes the finished options.
    options.resourceRoots.insert(options.resourceRoots.begin(), root_.path());
    Restart(options);
  }
  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it. It does not create folders, which is why the constructor makes
    // "Anim" beforehand.
    std::ofstream(root_ / name) << text;
  }
  KelTest::ScratchFolder root_;
};

TEST_F(AnimationFilesTest, PrefabAnimationPlaysAClipFileAutomatically) {
  // The tangents of 10 equal the slope between the two keys, so the curve is a straight line and
  // half way means 5. The wrap mode is given as a number, and 2 is read as Loop.
  Write("Anim/Slide.anim", R"({"length": 1, "wrapMode": 2,
    "curves": [{"path": "", "type": "Transform", "property": "localPosition.x",
                "curve": {"keys": [{"time": 0, "value": 0, "inTangent": 10, "outTangent": 10},
                                   {"time": 1, "value": 10, "inTangent": 10, "outTangent": 10}]}}],
    "events": [{"time": 0.25, "function": "Quarter"}]})");
  auto node = Platform::ParseJson(R"({"name": "Slider", "components": [
      {"type": "Animation", "clip": "Anim/Slide", "playAutomatically": true}]})",
                                  "test");
  ASSERT_TRUE(node);
  GameObject* o = Platform::InstantiateNode(*node, nullptr, "test");
  ASSERT_NE(o, nullptr);
  auto* a = o->GetComponent<Animation>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->clip, nullptr);
  EXPECT_EQ(a->clip->name, "Slide");
  EXPECT_EQ(a->clip->wrapMode, WrapMode::Loop);
  ASSERT_EQ(a->clip->events.size(), 1u);
  // The clip answers to its own name as well as to the resource path it was loaded from.
  EXPECT_TRUE(a->IsPlaying("Slide"));
  EXPECT_TRUE(a->IsPlaying("Anim/Slide"));
  Frame(1 + 90);
  EXPECT_NEAR(o->transform().localPosition.x, 5.0f, 1e-3f);  // looped once, half way again
}

TEST_F(AnimationFilesTest, PrefabAnimatorFollowsAControllerFile) {
  // These curves leave out "path" and so move the animator's own object. The clips hold y at 0 and
  // 3, which lets the position confirm the state.
  Write("Anim/Closed.anim", R"({"curves": [{"type": "Transform", "property": "localPosition.y",
      "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}}]})");
  Write("Anim/Opened.anim", R"({"curves": [{"type": "Transform", "property": "localPosition.y",
      "curve": {"keys": [{"time": 0, "value": 3}, {"time": 1, "value": 3}]}}]})");
  Write("Anim/Door.controller", R"({
      "parameters": [{"name": "Open", "type": "trigger"}],
      "defaultState": "Closed",
      "states": [{"name": "Closed", "clip": "Anim/Closed"},
                 {"name": "Opened", "clip": "Anim/Opened", "loop": true}],
      "transitions": [{"from": "Closed", "to": "Opened",
                       "conditions": [{"parameter": "Open", "mode": "trigger"}]}]})");
  auto node = Platform::ParseJson(
      R"({"name": "Door", "components": [{"type": "Animator", "controller": "Anim/Door"}]})",
      "test");
  ASSERT_TRUE(node);
  GameObject* o = Platform::InstantiateNode(*node, nullptr, "test");
  ASSERT_NE(o, nullptr);
  auto* animator = o->GetComponent<Platform::Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(animator->controller, nullptr);
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Closed");
  animator->SetTrigger("Open");
  // One frame is enough to take the transition and to write the first value of the new state.
  Frame();
  EXPECT_EQ(animator->currentStateName(), "Opened");
  EXPECT_FLOAT_EQ(o->transform().localPosition.y, 3.0f);
}

TEST_F(AnimationFilesTest, BrokenClipFilesAreLoggedAndReadAsFarAsTheyGo) {
  KelTest::LogCapture log;
  Write("Anim/Garbled.anim", "{\"length\": ");
  Write("Anim/Odd.anim", R"({"length": "long", "wrapMode": 77,
      "curves": [{"type": "Transform", "property": "localPosition.x",
                  "curve": {"keys": [{"time": 2, "value": 1}]}}]})");
  // Text that is not valid JSON gives no clip at all, whereas the other file parses and only loses
  // the fields that make no sense.
  EXPECT_EQ(Platform::Resources::Load<Platform::AnimationClip>("Anim/Garbled"), nullptr);
  auto odd = Platform::Resources::Load<Platform::AnimationClip>("Anim/Odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->wrapMode, WrapMode::Default);
  EXPECT_FLOAT_EQ(odd->length, 2.0f);  // from the last key, since the length was unreadable
  ASSERT_EQ(odd->curves.size(), 1u);
  // A lower bound, which leaves open how many lines each broken file produces.
  EXPECT_GE(log.Problems().size(), 2u);
}

}  // namespace
