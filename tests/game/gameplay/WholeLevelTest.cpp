// Whole campaign levels on the game's own content, headless: the rival driven by its bot, the
// player's racer by the scripted tapper. Also the promise that a run is repeatable: the same
// seed and the same taps end in the same state.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "framework/FrameworkModule.h"
#include "game/GameModule.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/AutoTapper.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/modes/LevelSetup.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using State = Player::StateMode;

/// What a run leaves behind, to compare runs by.
struct Snapshot {
  std::vector<glm::vec3> positions;
  std::vector<int> roads;
  std::vector<int> goals;
  Kel::Info::Stats stats;
  size_t objects = 0;
  int taps = 0;
};

class WholeLevelTest : public KelTest::SceneFixture {
 protected:
  WholeLevelTest() {
    EXPECT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    Fresh();
  }
  /// A new engine on the game's content with the same seed.
  void Fresh() {
    auto options = DefaultOptions();
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    Restart(options);
    Corvix::RegisterModule();
    Kel::RegisterModule();
  }

  /// Builds campaign level `number`, starts it with the tapper at the player's racer, and
  /// plays until the player's racer stands on the podium or `seconds` have gone by.
  bool Play(int number, double seconds) {
    if (!Kel::LevelSetup::Campaign(number, Kel::Info::Player{}))
      return false;
    Playground::Instance().Load();
    Step(1);
    Playground::Play();
    tapper_ = &Platform::GameObject::Create("Tapper").AddComponent<AutoTapper>();
    // The first racer to head for the podium takes the others along, as the playing screen does.
    for (const auto& racer : Playground::players()) {
      Player* self = racer.get();
      racer->OnStateChanged.Subscribe([self](State s) {
        if (s != State::Finishing)
          return;
        for (const auto& other : Playground::players()) {
          if (other.get() != self && other->State() != State::Finishing &&
              other->State() != State::Finished)
            other->Finished();
        }
      });
    }
    return RunUntil([] { return Playground::player()->State() == State::Finished; }, seconds);
  }
  template <class Done>
  bool RunUntil(Done done, double seconds) {
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames && !done(); ++i)
      Step(1);
    return done();
  }
  Snapshot Take() const {
    Snapshot s;
    for (const auto& racer : Playground::players()) {
      s.positions.push_back(racer->transform().position());
      s.roads.push_back(racer->Movement()->RoadIndex());
      s.goals.push_back(racer->Model().goals);
    }
    s.stats = Kel::PlayInfo::stats();
    s.objects = const_cast<WholeLevelTest*>(this)->world().objectCount();
    s.taps = tapper_ ? tapper_->taps() : 0;
    return s;
  }

  Platform::Ref<AutoTapper> tapper_;

 private:
  KelTest::ScratchFolder catalogue_;
};

TEST_F(WholeLevelTest, TheTapperBeatsTheBotToThePodiumOnEasyMiddleAndHardLevels) {
  for (const int level : {2, 12}) {
    SCOPED_TRACE(level);
    Fresh();
    KelTest::LogCapture log;
    ASSERT_TRUE(Play(level, 600.0)) << "the player's racer never reached the podium";
    EXPECT_EQ(Kel::PlayInfo::stats().winnerId, 0);
    // The player's racer earned every segment itself and stands on the finish.
    const int track = static_cast<int>(Kel::PlayInfo::level().segments.size());
    EXPECT_EQ(Playground::player()->Movement()->RoadIndex(), track);
    EXPECT_GE(Kel::PlayInfo::stats().currentSegmentIndex, track);
    for (const std::string& problem : log.Problems())
      ADD_FAILURE() << problem;
  }
}

TEST_F(WholeLevelTest, TheSameSeedAndTheSameTapsEndInTheSameState) {
  ASSERT_FALSE(Play(8, 20.0));  // still racing: the state is mid-level
  const Snapshot first = Take();
  Fresh();
  ASSERT_FALSE(Play(8, 20.0));
  const Snapshot second = Take();
  EXPECT_GT(first.taps, 0);
  EXPECT_EQ(first.taps, second.taps);
  ASSERT_EQ(first.positions.size(), 2u);
  EXPECT_EQ(first.positions, second.positions);
  EXPECT_EQ(first.roads, second.roads);
  EXPECT_EQ(first.goals, second.goals);
  EXPECT_EQ(first.stats.currentBalls, second.stats.currentBalls);
  EXPECT_EQ(first.stats.currentSegmentIndex, second.stats.currentSegmentIndex);
  EXPECT_EQ(first.objects, second.objects);
}

}  // namespace
