/*
 * Checks the play screen's overlays: the progress bar, the ball and segment counters, and the
 * racer labels with their timed reveal and their place on screen. Components are added inside an
 * activation batch where their fields must be filled in before they wake, and time is then stepped
 * to let them refresh. The label tests project the corners of label and flag through the main
 * camera and compare the box in pixels with the area the player can see.
 */
#include <string>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/screens/GameManager.h"
#include "framework/widgets/UIProgressBar.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/Hud.h"
#include "game/gameplay/UiScoreView.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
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
  // Layout runs before the bar is added, so that the rect is already 400 wide when the component
  // starts; the last check expects that full width in initwidth.
  canvas().UpdateLayout();
  auto& bar = o.AddComponent<Corvix::UIProgressBar>();
  struct Case {
    float value, max, width;
  };
  // The order of the cases matters. 25 of 100 gives a quarter of 400, so 100; 0 of 0 has no share
  // and leaves the width at the 100 of the case before. Below zero is held at 0 and above the
  // maximum at 400.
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
  // The batch holds back activation until the format and both labels are set; without it the view
  // would wake with its fields still empty.
  world().BeginActivationBatch();
  auto& view = o.AddComponent<UiScoreView>();
  view.currScoreFormat = "x{0}";
  view.currScoreLabel = &balls;
  view.bestScoreLabel = &segments;
  world().EndActivationBatch();
  Step();
  EXPECT_EQ(balls.text, "x5");
  EXPECT_EQ(segments.text, "0/12");
  // Both values change behind the view's back: the index goes from 0 to 1 and the balls from 5 to
  // 4. Nothing tells the view directly, so the labels are read again after 0.15 seconds.
  Kel::PlayInfo::stats().currentSegmentIndex = 1;
  Kel::PlayInfo::RemoveBall();
  StepSeconds(0.15);
  EXPECT_EQ(segments.text, "1/12");
  EXPECT_EQ(balls.text, "x4");
}

TEST_F(HudTest, TheHumanReadsYouWithoutAFlagAndARivalIsRevealedStepByStep) {
  Kel::Factory::HUD::Reset();
  // Builds one label for a racer id. The flag is a child of the label's object, while the name
  // hangs directly on the canvas. Setup runs after the batch ends, once the component is awake and
  // has both references.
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
  // Straight after Setup a rival shows neither part. The name is expected by 0.12 seconds and the
  // flag by 0.24, so a single longer step would miss the order of the two.
  EXPECT_FALSE(rival.nameLabel->enabled());
  EXPECT_FALSE(rival.flagImage->enabled());
  StepSeconds(0.12);
  EXPECT_EQ(you.nameLabel->text, "You");
  EXPECT_TRUE(rival.nameLabel->enabled());
  EXPECT_EQ(rival.nameLabel->text, Kel::Factory::HUD::GetName(3));
  EXPECT_FALSE(rival.flagImage->enabled()) << "the flag follows a moment later";
  StepSeconds(0.12);
  EXPECT_TRUE(rival.flagImage->enabled());
  // Well past the moment a rival's flag appears, so a flag that was merely late for id 0 would be
  // caught.
  StepSeconds(1.0);
  EXPECT_FALSE(you.flagImage->enabled()) << "the player's own racer never shows a flag";
}

/// A racer label as the game builds it (a world canvas 270 x 80 at 0.0038, two units over the
/// racer, the flag hung off its left side), over a stand-in racer seen by the main camera.
class RacerLabelTest : public KelTest::UiFixture {
 protected:
  // The canvas and the tagged camera are put in place before the Hud wakes, and Setup comes last.
  // At scale 0.0038 the 270 x 80 label is about 1.03 x 0.30 world units.
  RacerLabelTest() {
    Corvix::GameManager::SetCanvas(&canvas());
    GameObject& eye = GameObject::Create("Main Camera");
    eye.setTag("MainCamera");
    camera = &eye.AddComponent<Platform::Camera>();
    racer = &GameObject::Create("racer");
    GameObject& label = GameObject::CreateUI("label", &racer->transform());
    label.rectTransform()->sizeDelta = {270.0f, 80.0f};
    label.transform().localPosition = {0.0f, 2.0f, 0.0f};
    label.transform().localScale = glm::vec3(0.0038f);
    label.AddComponent<Platform::Canvas>().renderMode = Platform::RenderMode::WorldSpace;
    GameObject& name = GameObject::CreateUI("name", &label.transform());
    GameObject& flag = GameObject::CreateUI("flag", &label.transform());
    Platform::RectTransform& f = *flag.rectTransform();
    // Anchored at the label's left middle and pivoted at its own right middle, the flag ends 8
    // units left of the label and reaches 74 units out, so label and flag together are 344 units
    // wide.
    f.anchorMin = f.anchorMax = {0.0f, 0.5f};
    f.pivot = {1.0f, 0.5f};
    f.sizeDelta = {66.0f, 44.0f};
    f.setAnchoredPosition({-8.0f, 0.0f});
    world().BeginActivationBatch();
    hud = &label.AddComponent<Hud>();
    hud->nameLabel = &name.AddComponent<Platform::Text>();
    hud->flagImage = &flag.AddComponent<Platform::Image>();
    world().EndActivationBatch();
    hud->Setup(2);
  }
  // The manager holds a plain pointer to this fixture's canvas, so it is cleared before the canvas
  // goes away.
  ~RacerLabelTest() override { Corvix::GameManager::SetCanvas(nullptr); }

  /// Label and flag on the screen, in pixels.
  Kel::Sight::ScreenRect OnScreen() const {
    // The box starts inside out, so the first corner sets both ends; the eight corners of label
    // and flag then widen it.
    Kel::Sight::ScreenRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const GameObject* o : {&hud->gameObject(), &hud->flagImage->gameObject()}) {
      glm::vec3 corners[4];
      o->rectTransform()->GetWorldCorners(corners);
      for (const glm::vec3& c : corners) {
        const glm::vec3 s = camera->WorldToScreenPoint(c);
        box.min = glm::min(box.min, glm::vec2(s));
        box.max = glm::max(box.max, glm::vec2(s));
      }
    }
    return box;
  }

  Platform::Camera* camera = nullptr;
  GameObject* racer = nullptr;
  Hud* hud = nullptr;
};

TEST_F(RacerLabelTest, ALabelPastAnEdgeOrUnderTheBarsIsSlidFlagAndAllIntoTheFreeArea) {
  StepSeconds(0.3);
  ASSERT_TRUE(hud->flagImage->enabled());
  // What the play screen covers at 540 x 960: the pause button reaches 180 canvas units (90
  // pixels) down from the top, and the banner's room is the bottom 7.5 % (72 pixels).
  const float top = 960.0f - 90.0f;
  // Screen y counts up from the bottom, so the free band runs from 72 to 870.
  const float bottom = 72.0f;
  struct Case {
    glm::vec3 racer;
    bool moves;
    const char* where;
  };
  for (const Case& c : {Case{{0.0f, -1.0f, 8.0f}, false, "in the middle: left where it is"},
                        Case{{-4.0f, 2.5f, 8.0f}, true, "above and left of the screen"},
                        Case{{-2.3f, 0.0f, 8.0f}, true, "its flag over the left edge"},
                        Case{{3.5f, 0.5f, 8.0f}, true, "off the right edge"},
                        Case{{0.5f, -9.0f, 8.0f}, true, "down in the banner's room"}}) {
    // Each case gets a single frame, so the label has to reach its place at once rather than glide
    // there.
    racer->transform().setPosition(c.racer);
    Step(1);
    const Kel::Sight::ScreenRect box = OnScreen();
    EXPECT_GE(box.min.x, 0.0f) << c.where;
    EXPECT_LE(box.max.x, 540.0f) << c.where;
    EXPECT_LE(box.max.y, top) << c.where;
    EXPECT_GE(box.min.y, bottom) << c.where;
    // The natural place is two units above the racer; a distance of over a thousandth from it
    // counts as moved. The middle case must stay put, so a label that is always shifted fails too.
    const float moved = glm::distance(hud->transform().position(), c.racer + glm::vec3(0, 2, 0));
    EXPECT_EQ(moved > 1e-3f, c.moves) << c.where << ": moved " << moved;
  }
  // Back in the middle, it sits over its racer again.
  racer->transform().setPosition({0.0f, -1.0f, 8.0f});
  // The slide must be worked out afresh from the racer each frame; a shift carried over from the
  // last case would show here.
  Step(1);
  EXPECT_LT(glm::distance(hud->transform().position(), glm::vec3(0, 1, 8)), 1e-4f);
}

}  // namespace
