#include <string>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/widgets/UIProgressBar.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/Hud.h"
#include "game/gameplay/UiScoreView.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using Platform::GameObject;

class HudTest : public KelTest::UiFixture {
 protected:
  Platform::Text& Label(const char* name) {
    GameObject& o = GameObject::CreateUI(name, &canvas().transform());
    return o.AddComponent<Platform::Text>();
  }
};

TEST_F(HudTest, TheBarIsTheShareOfThePathKeptBetweenEmptyAndFull) {
  GameObject& o = GameObject::CreateUI("bar", &canvas().transform());
  o.rectTransform()->sizeDelta = {400.0f, 20.0f};
  canvas().UpdateLayout();
  auto& bar = o.AddComponent<Corvix::UIProgressBar>();
  struct Case {
    float value, max, width;
  };
  for (const Case& c : {Case{25, 100, 100}, Case{0, 0, 100}, Case{-5, 100, 0}, Case{150, 100, 400},
                        Case{100, 100, 400}}) {
    bar.Set(c.value, c.max);
    canvas().UpdateLayout();
    EXPECT_FLOAT_EQ(o.rectTransform()->rect().width, c.width) << c.value << "/" << c.max;
  }
  EXPECT_FLOAT_EQ(bar.initwidth, 400.0f);
}

TEST_F(HudTest, ChallengeCountersShowTheSegmentsPassedOfTheLevelAndFollowChanges) {
  Kel::PlayInfo::level().segments.assign(12, glm::ivec2(0));
  Kel::PlayInfo::stats().currentBalls = 5;
  GameObject& o = GameObject::CreateUI("counters", &canvas().transform());
  Platform::Text& balls = Label("balls");
  Platform::Text& segments = Label("segments");
  world().BeginActivationBatch();
  auto& view = o.AddComponent<UiScoreView>();
  view.currScoreFormat = "x{0}";
  view.currScoreLabel = &balls;
  view.bestScoreLabel = &segments;
  world().EndActivationBatch();
  Step();
  EXPECT_EQ(balls.text, "x5");
  EXPECT_EQ(segments.text, "0/12");
  Kel::PlayInfo::stats().currentSegmentIndex = 1;
  Kel::PlayInfo::RemoveBall();
  StepSeconds(0.15);
  EXPECT_EQ(segments.text, "1/12");
  EXPECT_EQ(balls.text, "x4");
}

TEST_F(HudTest, TheHumanReadsYouWithoutAFlagAndARivalIsRevealedStepByStep) {
  Kel::Factory::HUD::Reset();
  auto make = [this](int id) -> Hud& {
    GameObject& o = GameObject::CreateUI("label", &canvas().transform());
    Platform::Text& name = Label("name");
    GameObject& flag = GameObject::CreateUI("flag", &o.transform());
    world().BeginActivationBatch();
    auto& hud = o.AddComponent<Hud>();
    hud.nameLabel = &name;
    hud.flagImage = &flag.AddComponent<Platform::Image>();
    world().EndActivationBatch();
    return *hud.Setup(id);
  };
  Hud& you = make(0);
  Hud& rival = make(3);
  EXPECT_FALSE(rival.nameLabel->enabled());
  EXPECT_FALSE(rival.flagImage->enabled());
  StepSeconds(0.12);
  EXPECT_EQ(you.nameLabel->text, "You");
  EXPECT_TRUE(rival.nameLabel->enabled());
  EXPECT_EQ(rival.nameLabel->text, Kel::Factory::HUD::GetName(3));
  EXPECT_FALSE(rival.flagImage->enabled()) << "the flag follows a moment later";
  StepSeconds(0.12);
  EXPECT_TRUE(rival.flagImage->enabled());
  StepSeconds(1.0);
  EXPECT_FALSE(you.flagImage->enabled()) << "the player's own racer never shows a flag";
}

}  // namespace
