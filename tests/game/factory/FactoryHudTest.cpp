// Names and flags of the racers: the real name list of Configs/Factory and the six flags of the
// test catalogue (Game/Flags/, ids 0, 1, 2, 4, 5, 7), reshuffled from the engine's random source
// at every level start.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "game/factory/Factory.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"

namespace {

using FactoryTest::OneProblemNaming;
using Kel::Factory;

// One dealing of labels, held as values so that two dealings, even from different runs, compare
// with a single ==. Index 0 belongs to racer 1.
struct Draw {
  std::vector<std::string> names;  // of racers 1 .. count
  std::vector<std::string> flags;  // of racers 1 .. count
  bool operator==(const Draw&) const = default;
};

class FactoryHudTest : public KelTest::SceneFixture {
 protected:
  /// What racers 1 and up are shown after a reset, reading each list once round.
  Draw Labels() {
    Draw draw;
    // As many racers as entries are asked, so each entry is read once even though the count starts
    // at 1: with six flags, racers 1 to 6 read entries 1, 2, 3, 4, 5 and 0.
    const int names = static_cast<int>(Factory::PlayerNames().size());
    for (int racer = 1; racer <= names; ++racer)
      draw.names.push_back(Factory::HUD::GetName(racer));
    const int flags = static_cast<int>(Factory::HUD::flags().size());
    for (int racer = 1; racer <= flags; ++racer) {
      auto sprite = Factory::HUD::GetFlag(racer);
      // A missing sprite becomes a word of its own, so a test can count it instead of crashing on
      // null.
      draw.flags.push_back(sprite ? sprite->name : "none");
    }
    return draw;
  }
  /// A fresh run seeded with `seed`: the asset as written, then one level start.
  Draw FirstLevel(uint32_t seed) {
    auto options = DefaultOptions();
    options.seed = seed;
    // The restart comes before the reset because the outcome of a shuffle depends on the order it
    // starts from as well as on the seed.
    Restart(options);
    Factory::HUD::Reset();
    return Labels();
  }
};

TEST_F(FactoryHudTest, ResetDealsEveryNameAndFlagOnceInAnOrderFixedBySeed) {
  // A copy, taken before any reset, so that later shuffles and restarts cannot change what the
  // draws are compared with.
  const std::vector<std::string> written = Factory::PlayerNames();
  ASSERT_GE(written.size(), 20u);

  const Draw first = FirstLevel(11);
  std::vector<std::string> names = first.names;
  // Sorting both sides ignores the order but still notices a name dealt twice, which a set would
  // hide.
  std::sort(names.begin(), names.end());
  std::vector<std::string> sortedWritten = written;
  std::sort(sortedWritten.begin(), sortedWritten.end());
  EXPECT_EQ(names, sortedWritten) << "each name once, none lost";
  EXPECT_EQ(std::set<std::string>(first.flags.begin(), first.flags.end()).size(), 6u)
      << "each flag once";
  // The set above could also reach six with five flags and one "none", so that case is excluded
  // here.
  EXPECT_EQ(std::count(first.flags.begin(), first.flags.end(), "none"), 0);

  EXPECT_EQ(FirstLevel(11), first) << "same seed, same draw";
  const Draw other = FirstLevel(12);
  EXPECT_NE(other.names, first.names);
  EXPECT_NE(other.flags, first.flags);
}

TEST_F(FactoryHudTest, LabelsHoldWithinALevelAndChangeAtTheNext) {
  // A fixed seed keeps the inequalities below repeatable; an arbitrary one could now and then deal
  // the same order twice.
  Platform::Random::InitState(5);
  Factory::HUD::Reset();
  const Draw level = Labels();
  EXPECT_EQ(Labels(), level) << "asking again changes nothing";
  EXPECT_EQ(Factory::HUD::GetName(1), Factory::HUD::GetName(1 + level.names.size()))
      << "indices wrap over the list";
  EXPECT_NE(Factory::HUD::GetName(1), Factory::HUD::GetName(2));

  // No reseeding here: the second deal goes on from where the first left the random source.
  Factory::HUD::Reset();
  const Draw next = Labels();
  EXPECT_NE(next.names, level.names);
  EXPECT_NE(next.flags, level.flags);
}

TEST_F(FactoryHudTest, RacerZeroIsYouWithoutAFlag) {
  KelTest::LogCapture log;
  EXPECT_EQ(Factory::HUD::GetName(0), "You");
  EXPECT_EQ(Factory::HUD::GetFlag(0), nullptr);
  Factory::HUD::Reset();
  EXPECT_EQ(Factory::HUD::GetName(0), "You");
  EXPECT_EQ(Factory::HUD::GetFlag(0), nullptr);
  EXPECT_TRUE(log.Problems().empty());
}

TEST_F(FactoryHudTest, FlagsBeforeTheFirstResetOrForANegativeRacerAreNone) {
  EXPECT_TRUE(Factory::HUD::flags().empty());
  {
    // This capture ends with its block, so its problem is not counted among the two expected
    // below.
    KelTest::LogCapture log;
    EXPECT_EQ(Factory::HUD::GetFlag(1), nullptr);
    EXPECT_TRUE(OneProblemNaming(log, {"racer 1", "0 flags"}));
  }
  Factory::HUD::Reset();
  KelTest::LogCapture log;
  EXPECT_EQ(Factory::HUD::GetFlag(-1), nullptr);
  EXPECT_EQ(Factory::HUD::GetName(-1), "");
  // One problem for each call, in call order: the flag first, then the name.
  const auto problems = log.Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("racer -1"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("racer -1"), std::string::npos) << problems[1];
}

TEST_F(FactoryHudTest, FlagIsTheShuffledEntrysPicture) {
  Factory::HUD::Reset();
  const auto& flags = Factory::HUD::flags();
  ASSERT_EQ(flags.size(), 6u);
  // Racer 6 reads entry 0 and racer 7 wraps to entry 1, the same as racer 1.
  for (int racer = 1; racer <= 7; ++racer) {
    const auto& entry = flags[static_cast<size_t>(racer) % flags.size()];
    EXPECT_EQ(Factory::HUD::GetFlag(racer), Platform::Resources::Load<Platform::Sprite>(entry.path))
        << "racer " << racer;
  }
}

}  // namespace
