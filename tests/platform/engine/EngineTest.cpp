/*
 * Runs the engine frame by frame on a virtual clock and checks its time keeping, frame profile,
 * start-up hooks, random numbers, events and resource index. Most tests create what they need,
 * advance with Step or Boot, and then compare what components or hooks recorded. Because the clock
 * is virtual, elapsed game time follows from the number of frames; only the profile and process
 * clock tests spend real time. Start-up hooks and the frame profile are shared by the whole
 * process, so the tests using them clear them before and after.
 */
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/device/ProcessClock.h"
#include "platform/engine/FrameProfile.h"
#include "platform/events/Event.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/random/Random.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "platform/startup/Startup.h"
#include "platform/time/Time.h"

namespace {

using Platform::GameObject;

// Counts both kinds of update, so a test can compare fixed steps with frames.
class FixedCounter : public Platform::Component {
 public:
  int fixed = 0;
  int updates = 0;

 protected:
  void FixedUpdate() override { ++fixed; }
  void Update() override { ++updates; }
};

class EngineTest : public KelTest::SceneFixture {};

TEST_F(EngineTest, FixedStepsRunAtFiftyHertzUnderSixtyFramesASecond) {
  auto& counter = GameObject::Create("c").AddComponent<FixedCounter>();
  Step(601);  // the first frame has no elapsed time
  EXPECT_EQ(counter.updates, 601);
  // 601 frames have 600 intervals of 1/60 s between them, which is 10 s, and 10 s at 50 steps a
  // second gives 500 fixed steps.
  EXPECT_EQ(counter.fixed, 500);
  EXPECT_NEAR(Platform::Time::time(), 10.0f, 1e-3f);
}

TEST_F(EngineTest, ALongStallIsCappedInsteadOfReplayedStepByStep) {
  auto& counter = GameObject::Create("c").AddComponent<FixedCounter>();
  // Uses up the first frame, which has no elapsed time, so the jump below is measured by the
  // second.
  Step();
  // Replayed in full, ten seconds would need 500 fixed steps in a single frame. The step limit and
  // the largest delta time both hold that back.
  engine().virtualClock()->Advance(10.0);
  Step();
  EXPECT_LE(counter.fixed, engine().options().maxFixedStepsPerFrame);
  EXPECT_NEAR(Platform::Time::deltaTime(), Platform::Time::maximumDeltaTime(), 1e-6f);
}

/// Spends a little real time in its update, so the profile has logic to see.
class BusyUpdate : public Platform::Component {
 protected:
  // Spins on the real steady clock, because the profile measures real time and a virtual clock
  // would give it nothing to see.
  void Update() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
};

TEST_F(EngineTest, TheFrameProfileSumsPhasesOnlyWhileEnabled) {
  GameObject::Create("busy").AddComponent<BusyUpdate>();
  Platform::FrameProfile& profile = Platform::FrameProfile::Get();
  // The profile is a single shared object, so whatever an earlier test left in it is switched off
  // and cleared first.
  profile.enabled = false;
  profile.Clear();
  Step(10);
  EXPECT_EQ(profile.frames, 0);
  EXPECT_EQ(profile.total(), 0.0);

  profile.enabled = true;
  Step(10);
  // Switched off again before the checks, so the sums stay still and later tests are not measured.
  profile.enabled = false;
  EXPECT_EQ(profile.frames, 10);
  // Ten updates of 200 us at least, all of it in the logic phase.
  EXPECT_GE(profile.logic, 10 * 200e-6);
  // The total covers all phases, so it cannot be less than one of them.
  EXPECT_GE(profile.total(), profile.logic);
  for (const double phase :
       {profile.input, profile.physics, profile.ui, profile.render, profile.other})
    EXPECT_GE(phase, 0.0);
  profile.Clear();
  EXPECT_EQ(profile.frames, 0);
}

TEST(ProcessClock, CountsFromBeforeMainAndFollowsRealTime) {
  const double first = Platform::ProcessClock::SecondsSinceStart();
  // Already above zero at the first call, so the count did not begin with that call.
  EXPECT_GT(first, 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const double later = Platform::ProcessClock::SecondsSinceStart();
  // sleep_for waits at least the time asked for, so the lower bound is firm; the upper one is wide
  // to allow for a busy machine.
  EXPECT_GE(later - first, 0.030);
  EXPECT_LT(later - first, 5.0);  // the same clock, not a jump to another origin
}

TEST_F(EngineTest, TimeScaleSlowsGameTimeButNotUnscaledTime) {
  Step();
  Platform::Time::setTimeScale(0.5f);
  StepSeconds(2.0);
  // Two seconds of frames at half speed make one second of game time. The tolerance is a little
  // more than one frame of 1/60 s.
  EXPECT_NEAR(Platform::Time::time(), 1.0f, 0.02f);
  EXPECT_NEAR(Platform::Time::unscaledTime(), 2.0f, 0.02f);
}

TEST_F(EngineTest, StartupPhasesRunInOrderWithTheFirstSceneBetweenTheLastTwo) {
  std::vector<std::string> seen;
  using Platform::StartupPhase;
  Platform::Startup::Clear();
  // Registered in a different order from the one expected, so the result can only come from the
  // phases themselves.
  for (auto [phase, name] : {std::pair{StartupPhase::AfterSceneLoad, "after-scene"},
                             std::pair{StartupPhase::BeforeSceneLoad, "before-scene"},
                             std::pair{StartupPhase::AfterAssembliesLoaded, "assemblies"},
                             std::pair{StartupPhase::BeforeSplashScreen, "splash"}}) {
    // The hook keeps its own copy of the name but refers to the local list. It adds "+scene" once
    // the object "First" can be found, which shows on which side of the scene load it ran.
    Platform::Startup::Register(phase, name, [&seen, name = std::string(name)] {
      seen.push_back(name + (GameObject::Find("First") ? "+scene" : ""));
    });
  }
  engine().Boot("TestScene");
  // The hooks refer to a local variable of this test, so they must be gone before it ends.
  Platform::Startup::Clear();
  EXPECT_EQ(seen, (std::vector<std::string>{"assemblies", "splash", "before-scene",
                                            "after-scene+scene"}));
}

TEST_F(EngineTest, AHookRegisteredAgainUnderItsNameReplacesTheFirstAndKeepsItsPlace) {
  using Platform::StartupPhase;
  std::vector<std::string> seen;
  // Makes a hook that records its tag, so the list shows which of the registrations under one name
  // really ran.
  auto hook = [&seen](std::string tag) { return [&seen, tag] { seen.push_back(tag); }; };
  Platform::Startup::Clear();
  // As a program that registers the game's modules before each of two starts.
  Platform::Startup::Register(StartupPhase::BeforeSceneLoad, "a", hook("a1"));
  Platform::Startup::Register(StartupPhase::BeforeSceneLoad, "b", hook("b1"));
  Platform::Startup::Register(StartupPhase::BeforeSceneLoad, "a", hook("a2"));
  // The same name in another phase is another hook.
  Platform::Startup::Register(StartupPhase::AfterSceneLoad, "a", hook("after"));
  // Three registrations in this phase but only two names, so the second "a" took the place of the
  // first.
  EXPECT_EQ(Platform::Startup::count(StartupPhase::BeforeSceneLoad), 2u);
  engine().Boot("");
  Platform::Startup::Clear();
  // "a2" comes before "b1" although it was registered later, because it keeps the place of "a1".
  EXPECT_EQ(seen, (std::vector<std::string>{"a2", "b1", "after"}));
}

TEST_F(EngineTest, SeededRandomRepeatsAndKeepsItsRanges) {
  // Mixes whole and fractional draws, so the repeat after seeding also covers switching between
  // the two kinds.
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(static_cast<float>(Platform::Random::Range(0, 3)));
      values.push_back(Platform::Random::Range(-1.0f, 1.0f));
    }
    return values;
  };
  Platform::Random::InitState(7);
  const auto first = draw();
  Platform::Random::InitState(7);
  EXPECT_EQ(draw(), first);
  bool sawTwo = false;
  for (int i = 0; i < 1000; ++i) {
    const int v = Platform::Random::Range(0, 3);
    // The whole-number range leaves out its top, so 0 to 3 gives 0, 1 or 2, while the fractional
    // range below may reach its top.
    ASSERT_TRUE(v >= 0 && v < 3);
    sawTwo = sawTwo || v == 2;
    const float f = Platform::Random::Range(2.0f, 2.5f);
    ASSERT_TRUE(f >= 2.0f && f <= 2.5f);
  }
  // Shows that the largest allowed value does turn up; missing it in 1000 draws is practically
  // impossible.
  EXPECT_TRUE(sawTwo);
  EXPECT_EQ(Platform::Random::Range(5, 5), 5) << "an empty range gives its bottom";
}

TEST_F(EngineTest, EventsRunEveryHandlerEvenAfterOneThrows) {
  Platform::Event<int> event;
  std::vector<int> got;
  event.Subscribe([&](int v) { got.push_back(v); });
  const int bad = event.Subscribe([](int) { throw std::runtime_error("handler failed"); });
  event.Subscribe([&](int v) { got.push_back(v * 10); });
  // The handler in the middle throws, yet the third still adds 20 and nothing escapes to the
  // caller.
  event.SafeInvoke(2);
  EXPECT_EQ(got, (std::vector<int>{2, 20}));
  // Subscribe returns the id that Unsubscribe takes, and removing one of three handlers leaves
  // two.
  event.Unsubscribe(bad);
  EXPECT_EQ(event.size(), 2u);
}

TEST_F(EngineTest, AnEventRunsTheHandlersSubscribedWhenItWasRaisedEvenAsTheyChange) {
  Platform::Event<int> event;
  std::vector<int> got;
  // Declared before the first handler, which captures it by reference; the real id is filled in
  // below, before the event is raised.
  int second = 0;
  event.Subscribe([&](int v) {
    got.push_back(v);
    event.Unsubscribe(second);  // still runs this time: it was subscribed when raised
    // Adds one more handler on every raise, to be heard only by later raises. It captures the list
    // alone, not the local v.
    event.Subscribe([&](int w) { got.push_back(w * 100); });
    // Ends the nesting at 3. The innermost raise finishes first, giving 3, 300, 300, then the
    // raise of 2 adds its 200, and the raise of 1 its 10.
    if (v < 3)
      event.SafeInvoke(v + 1);  // a raise inside a raise gets a list of its own
  });
  second = event.Subscribe([&](int v) { got.push_back(v * 10); });
  event.SafeInvoke(1);
  // Raised with 1: the first handler raises 2 (the second is gone by then, one new handler
  // is there), which raises 3 (two new ones); the second still runs last for 1.
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 300, 300, 200, 10}));
}

TEST_F(EngineTest, ResourceIndexListsFilesWithIdsByFolderAndName) {
  KelTest::ScratchFolder root;
  // Creates the parent folders first, because opening a file for writing does not create them.
  auto write = [&](const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root.path() / relative).parent_path());
    std::ofstream(root.path() / relative) << text;
  };
  write("Game/Balls/Ball_3.prefab", "{}");
  write("Game/Balls/Ball_10.prefab", "{}");
  write("Game/Balls/Notes.txt", "no id");
  write("Musics/Theme.ogg", "");
  write("Musics/Theme.ogg.meta.json", R"({"tags": ["menu"], "ids": [4, 5]})");
  const Platform::Json index = Platform::BuildResourceIndex(root.path());
  const auto& files = index["Corvix.ResourceFiles"]["files"];
  // Five files are written but three are listed: the text file has no id, and the meta file only
  // describes the sound beside it.
  ASSERT_EQ(files.size(), 3u);
  // Names sort as text, so "Ball_10" comes before "Ball_3". The path has no extension, and the id
  // 10 is the number at the end of the name.
  EXPECT_EQ(files[0]["path"], "Game/Balls/Ball_10");
  EXPECT_EQ(files[0]["dire"], "Game/Balls/");
  EXPECT_EQ(files[0]["ids"], Platform::Json::array({10}));
  EXPECT_EQ(files[1]["name"], "Ball_3");
  EXPECT_EQ(files[2]["path"], "Musics/Theme");
  EXPECT_EQ(files[2]["tags"], Platform::Json::array({"menu"}));
  // "Theme" has no number in its name; its ids and tags come from the meta file.
  EXPECT_EQ(files[2]["ids"], Platform::Json::array({4, 5}));
}

}  // namespace
