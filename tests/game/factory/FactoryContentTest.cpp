// The game's own content as the factory sees it: a catalogue built from resources/ the way the
// build does, and no test resources in front. Every level and challenge loads cleanly, and
// difficulty only grows with the numbers (resources/Game/Levels/README.md orders segment
// indices and basket ids by difficulty).
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "game/factory/Factory.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/resources/Resources.h"

namespace {

using Kel::Factory;

// Kinds the content guide defines: segment indices 0..7 in every theme folder, baskets 0..6.
constexpr int kSegmentKinds = 8;
constexpr int kBasketKinds = 7;

struct Hardness {
  size_t segments = 0;
  int hardestSegment = -1;
  int hardestBasket = -1;
};

Hardness Measure(const LevelConfig& level) {
  Hardness h;
  h.segments = level.segments.size();
  for (const auto& step : level.segments) {
    h.hardestSegment = std::max(h.hardestSegment, step.x);
    h.hardestBasket = std::max(h.hardestBasket, step.y);
  }
  return h;
}

class FactoryContentTest : public KelTest::SceneFixture {
 protected:
  FactoryContentTest() {
    EXPECT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    auto options = DefaultOptions();
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    Restart(options);
  }

  /// Loads the descriptions at `first` .. `first + count - 1` and checks each alone and each
  /// against the one before it.
  void CheckTracks(const char* kind, int first, int count,
                   const std::function<std::shared_ptr<const LevelConfig>(int)>& get,
                   bool hardestRises = true) {
    Hardness previous;
    int previousReward = 0;
    for (int n = first; n < first + count; ++n) {
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(n));
      KelTest::LogCapture log;
      const auto level = get(n);
      ASSERT_NE(level, nullptr);
      EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
      ASSERT_FALSE(level->segments.empty());
      for (const auto& step : level->segments) {
        EXPECT_TRUE(step.x >= 0 && step.x < kSegmentKinds) << step.x;
        EXPECT_TRUE(step.y >= 0 && step.y < kBasketKinds) << step.y;
      }
      const Hardness h = Measure(*level);
      EXPECT_GE(h.segments, previous.segments);
      if (hardestRises) {
        EXPECT_GE(h.hardestSegment, previous.hardestSegment);
        EXPECT_GE(h.hardestBasket, previous.hardestBasket);
      } else {
        // A challenge's balls: throws to clear the obstacles plus the goal, less the ball a
        // finished segment gives back, 3 at most over the run.
        static constexpr int kClearing[kSegmentKinds] = {0, 0, 1, 2, 3, 4, 1, 4};
        static constexpr int kGoal[kBasketKinds] = {1, 1, 1, 2, 1, 1, 3};
        int spent = 0;
        for (const auto& step : level->segments) {
          if (step.x >= 0 && step.x < kSegmentKinds && step.y >= 0 && step.y < kBasketKinds)
            spent += kClearing[step.x] + kGoal[step.y] - 1;
        }
        EXPECT_LE(spent, 3);
      }
      EXPECT_GE(level->reward, previousReward);
      previous = h;
      previousReward = level->reward;
    }
  }

 private:
  KelTest::ScratchFolder catalogue_;
};

TEST_F(FactoryContentTest, CampaignLevelsLoadAndGrowHarder) {
  const int count = static_cast<int>(
      Corvix::ResourceFiles::FindAll(std::string(Factory::kLevelsFolder), false).size());
  ASSERT_GE(count, 30);
  // Campaign levels are numbered from 1; the last one wraps onto the smallest id.
  CheckTracks("campaign level", 1, count, [](int n) { return Factory::Levels::Get(n); });
  EXPECT_EQ(Factory::Levels::Get(count),
            Platform::Resources::Load<LevelConfig>("Game/Levels/Level_0"));
  EXPECT_EQ(Factory::Levels::Get(1), Platform::Resources::Load<LevelConfig>("Game/Levels/Level_1"));

  for (int n = 1; n <= count; ++n) {
    const auto level = Factory::Levels::Get(n);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->overrideJump || level->overrideBallVelocity)
        << "level " << n << " changes the physics; its baskets are placed for the usual throw";
  }
}

TEST_F(FactoryContentTest, ChallengesLoadGrowHarderAndPayMore) {
  const int count = static_cast<int>(
      Corvix::ResourceFiles::FindAll(std::string(Factory::kChallengesFolder), false).size());
  ASSERT_GE(count, 10);
  // Challenges grow by length within their ball budget, not by their hardest pieces.
  CheckTracks(
      "challenge", 0, count, [](int i) { return Factory::Challenges::Get(i); }, false);
  for (int i = 0; i < count; ++i) {
    const auto challenge = Factory::Challenges::Get(i);
    ASSERT_NE(challenge, nullptr);
    // Entering after a failed advertisement costs reward / 10 gems: never free.
    EXPECT_GE(challenge->reward, 10) << "challenge " << i;
  }
}

TEST_F(FactoryContentTest, FlagsAreDistinctPicturesNumberedFromZero) {
  const auto flags = Corvix::ResourceFiles::FindAll(std::string(Factory::kFlagsFolder), false);
  ASSERT_GE(flags.size(), 16u);
  // Kept as text: GCC 12 at -O3 warns falsely (-Wstringop-overread) on ordering byte vectors.
  std::set<std::string> pictures;
  for (size_t i = 0; i < flags.size(); ++i) {
    EXPECT_EQ(flags[i].Id(), static_cast<int>(i)) << flags[i].path;
    KelTest::LogCapture log;
    const auto sprite = Platform::Resources::Load<Platform::Sprite>(flags[i].path);
    ASSERT_NE(sprite, nullptr) << flags[i].path;
    EXPECT_TRUE(log.Problems().empty()) << flags[i].path;
    const auto& pixels = sprite->texture->pixels();
    pictures.emplace(pixels.begin(), pixels.end());
  }
  EXPECT_EQ(pictures.size(), flags.size()) << "two flags are the same picture";
}

TEST_F(FactoryContentTest, FactoryAssetNamesEveryClipAndManyOpponents) {
  const auto& names = Factory::PlayerNames();
  EXPECT_GE(names.size(), 20u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size())
      << "a repeated name would show two racers alike";
  for (const auto& name : names)
    EXPECT_FALSE(name.empty());
  EXPECT_FALSE(Factory::HudPrefab().empty());

  // Every clip field is filled, each with its own clip, and the asset has no key the record
  // does not read (a misspelt key would leave its clip silent).
  const Platform::Json clips = Platform::ToJson(Factory::Sounds());
  std::set<std::string> paths;
  for (const auto& [field, path] : clips.items()) {
    EXPECT_FALSE(path.get<std::string>().empty()) << field;
    paths.insert(path.get<std::string>());
  }
  EXPECT_EQ(paths.size(), clips.size());
  EXPECT_EQ(Factory::Sounds().glassBreaking, "Sounds/Effects/GlassBreaking");

  const auto asset = Platform::ReadJsonFile(std::string(KEL_RESOURCES) + "/Configs/Factory.json",
                                            "Configs/Factory.json");
  ASSERT_TRUE(asset.has_value());
  const Platform::Json& written = (*asset)["Kel.Factory"]["soundEffects"];
  ASSERT_TRUE(written.is_object());
  for (const auto& [field, path] : written.items())
    EXPECT_TRUE(clips.contains(field)) << "unknown clip key \"" << field << "\"";
}

}  // namespace
