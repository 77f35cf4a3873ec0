/*
 * Builds a small road of segments from generated prefabs and checks where they end up, what they
 * spawn per racer and how lookups by road index and racer behave. The fixture writes a throwaway
 * resource root and restarts the engine on it, and tests then add segments in road order, since a
 * new one attaches to the previous one's next anchor. Furnishings and path length are read after a
 * Step. Because Segment::all() and PlayInfo are static state, the constructor resets PlayInfo
 * before setting up two racers.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "game/GameModule.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Segment.h"
#include "platform/physics/Colliders.h"
#include "platform/scene/GameObject.h"

namespace {

using Platform::GameObject;

/// Its own resource root with a catalogue of one trampoline and one plain basket (a trigger
/// box per basket), first in line.
class SegmentTest : public KelTest::SceneFixture {
 protected:
  // The files must exist before Restart, and RegisterModule and the PlayInfo setup come after it,
  // so they apply to the restarted engine. The scratch member is initialised before this body
  // runs, although it is declared last.
  SegmentTest() {
    const auto root = scratch.path();
    std::filesystem::create_directories(root / "Configs");
    std::filesystem::create_directories(root / "Parts");
    std::ofstream(root / "Parts" / "Spring_0.prefab")
        << R"({"name": "Spring", "components": [{"component": "Trampoline"}]})";
    std::ofstream(root / "Parts" / "Hoop_0.prefab")
        << R"({"name": "Hoop", "children": [{"name": "Score", "components":
              [{"component": "BoxCollider", "isTrigger": true}]}]})";
    Platform::Json files = {{{"path", "Parts/Spring_0"},
                             {"dire", "Game/Trampolines/"},
                             {"name", "Spring_0"},
                             {"tags", Platform::Json::array()},
                             {"ids", {0}}},
                            {{"path", "Parts/Hoop_0"},
                             {"dire", "Game/Baskets/"},
                             {"name", "Hoop_0"},
                             {"tags", Platform::Json::array()},
                             {"ids", {0}}}};
    std::ofstream(root / "Configs" / "ResourceFiles.json")
        << Platform::Json{{"Corvix.ResourceFiles", {{"files", files}}}}.dump();
    Platform::EngineOptions options = DefaultOptions();
    // Inserted at the front, so this root comes before the default ones.
    options.resourceRoots.insert(options.resourceRoots.begin(), root);
    Restart(options);
    Kel::RegisterModule();
    Kel::PlayInfo::Reset();
    Kel::PlayInfo::players().resize(2);
    // The 0.9 comes back as the height that GetTrampoline adds on a track segment.
    Kel::PlayInfo::level().Jump = {0.9f, 0.0f, 0.0f};
  }

  /// A track segment 12 long with its anchors, or a finish segment with podium places.
  Segment& MakeSegment(const char* name, bool end = false) {
    GameObject& o = GameObject::Create(name);
    GameObject& tramp = GameObject::Create("Trampolines", &o.transform());
    GameObject& basket = GameObject::Create("Baskets", &o.transform());
    basket.transform().localPosition = {0, 4, 8};
    GameObject& next = GameObject::Create("Next", &o.transform());
    next.transform().localPosition = {0, 0, 12};
    // The anchors and isEnd are assigned inside the batch, so they are in place by the time it
    // ends. Attaching needs them early: the first test reads the second segment's position before
    // any Step.
    world().BeginActivationBatch();
    auto& segment = o.AddComponent<Segment>();
    segment.trampoline = &tramp.transform();
    segment.basket = &basket.transform();
    segment.next = &next.transform();
    segment.isEnd = end;
    if (end) {
      for (int i = 0; i < 2; ++i) {
        GameObject& place = GameObject::Create("Place", &o.transform());
        // Place 0 is at (1, 1, 6) and place 1 at (-1, 0.75, 6), relative to the segment.
        place.transform().localPosition = {1.0f - 2.0f * i, 1.0f - 0.25f * i, 6};
        segment.rankPlaces.emplace_back(&place.transform());
      }
    }
    world().EndActivationBatch();
    return segment;
  }
  KelTest::ScratchFolder scratch;
};

TEST_F(SegmentTest, SegmentsAttachEndToEndAndFurnishALanePerRacerWithItsGoals) {
  Segment& first = MakeSegment("First");
  Segment& second = MakeSegment("Second");
  EXPECT_EQ(second.transform().position(), glm::vec3(0, 0, 12)) << "at the first one's next";
  Step();
  ASSERT_EQ(first.trampolines.size(), 2u);
  ASSERT_TRUE(first.trampolines[0] && first.trampolines[1]);
  EXPECT_EQ(first.trampolines[0]->transform().position(), glm::vec3(1, 0, 0)) << "racer 0 on +x";
  EXPECT_EQ(first.trampolines[1]->transform().position(), glm::vec3(-1, 0, 0));
  EXPECT_EQ(Kel::PlayInfo::level().BasketCounts, (std::vector<int>{1, 1}))
      << "one scoring box per racer added by each segment";
  EXPECT_EQ(Kel::PlayInfo::players()[1].goals, 1);
  EXPECT_EQ(Segment::all().size(), 2u);
  // Lane x is -1 for racer 1, z is 12 for the second segment, and y is 0 plus the jump height of
  // 0.9.
  EXPECT_EQ(Segment::GetTrampoline(1, 1), glm::vec3(-1, 0.9f, 12)) << "raised by the jump height";
}

TEST_F(SegmentTest, TheFinishHandsOutPodiumPlacesInOrderAndSetsThePathLength) {
  MakeSegment("Track");
  MakeSegment("Finish", true);
  Step();
  // The track's 12 plus the 6 from the finish segment's origin to its podium places.
  EXPECT_FLOAT_EQ(Kel::PlayInfo::stats().pathLength, 18.0f);
  EXPECT_TRUE(Segment::IsEnd(1));
  EXPECT_FALSE(Segment::IsEnd(0));
  // Capturing starts after the Step, so the count covers just the lookups below. Racers 0 and 1
  // have a place of their own; racer 2 gets the last place again, and one problem is logged.
  // Podium heights come back without the jump height: y is 1, not 1.9.
  KelTest::LogCapture log;
  EXPECT_EQ(Segment::GetTrampoline(1, 0), glm::vec3(1, 1, 18));
  EXPECT_EQ(Segment::GetTrampoline(1, 1), glm::vec3(-1, 0.75f, 18));
  EXPECT_EQ(Segment::GetTrampoline(1, 2), glm::vec3(-1, 0.75f, 18)) << "a third racer shares";
  EXPECT_EQ(log.Problems().size(), 1u);
}

TEST_F(SegmentTest, RoadIndicesOutsideTheTrackAreReportedOnceAndReadNothing) {
  MakeSegment("Only");
  Step();
  // Four calls use bad indices, both negative and past the end, yet one problem in total is
  // expected.
  KelTest::LogCapture log;
  EXPECT_FALSE(Segment::IsEnd(5));
  EXPECT_EQ(Segment::GetTrampoline(-1, 0), glm::vec3(0.0f));
  Segment::PlayTrampoline(7, 0);
  Segment::PlayGemParticle(9);
  EXPECT_EQ(log.Problems().size(), 1u);
}

TEST_F(SegmentTest, ADeactivatedSegmentLeavesTheRoad) {
  Segment& a = MakeSegment("A");
  MakeSegment("B");
  // No Step follows, so the segment has to leave the list within SetActive itself, and B moves
  // down to index 0.
  a.gameObject().SetActive(false);
  EXPECT_EQ(Segment::all().size(), 1u);
  EXPECT_EQ(Segment::all()[0]->gameObject().name(), "B");
}

}  // namespace
