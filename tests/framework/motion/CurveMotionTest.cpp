/*
 * Runs curve-driven motion and colour components frame by frame and compares the results with
 * values worked out from their curves. The table tests build one object per row, set up its
 * component, then step the frame clock and sample. The other tests play and stop the components by
 * hand, or through broadcasters that pick targets by kind and tag. Settings such as autoStart have
 * to be in place before the first step, because that step starts the components. The clock runs at
 * 60 frames a second, which is what the tolerances are measured against.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "framework/motion/AutoMotion.h"
#include "framework/motion/ColorAnimation.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Image.h"

namespace {

using namespace Corvix;
using Platform::AnimationCurve;
using Platform::GameObject;

// ClampForever holds the last key's value past the end, so a clamped curve has an end at which a
// widget can stop itself.
AnimationCurve Clamped(AnimationCurve c) {
  c.postWrapMode = Platform::WrapMode::ClampForever;
  return c;
}
// With Loop the time wraps round, so a Linear(0, 0, 1, 10) curve read at 1.5 s gives its value at
// 0.5 s, which is 5.
AnimationCurve Looped(AnimationCurve c) {
  c.postWrapMode = Platform::WrapMode::Loop;
  return c;
}
// Stays at zero and is clamped, so an unused axis adds nothing and does not keep a finished widget
// running.
AnimationCurve Flat() {
  return Clamped(AnimationCurve::Constant(0.0f, 1.0f, 0.0f));
}

// Curves left out become Flat, so a caller names only the axes up to the last one it drives.
template <class T>
void SetCurves(T& m, AnimationCurve x, AnimationCurve y = Flat(), AnimationCurve z = Flat()) {
  m.rangeX = std::move(x);
  m.rangeY = std::move(y);
  m.rangeZ = std::move(z);
}

float AngleDegrees(const glm::quat& q) {
  return glm::degrees(glm::angle(q));
}

class CurveMotionTest : public KelTest::SceneFixture {};

// One row per member: what it drives, read before, half a second in and after 1.5 s.
struct MotionCase {
  const char* name;
  bool ui;
  std::function<void(GameObject&)> add;
  std::function<float(GameObject&)> read;
  float start, half, late;
  // True when the widget disables itself once its curves have run out; looped curves and the UI
  // move leave it enabled.
  bool stopsItself;
};

TEST_F(CurveMotionTest, EachMemberFollowsItsCurvesAndClampedOnesEndAtTheStartPose) {
  // The curve is added to a start of x = 1: half a second of Linear(0, 0, 1, 10) gives 1 + 5 = 6.
  // At 1.5 s the clamped row is back at 1, while the looped row is 0.5 s into its second pass and
  // reads 6 again. The additive row turns at 60 degrees a second, so it reads 30 and then 90. The
  // UI row holds its end value of 100 instead of going back.
  const std::vector<MotionCase> cases = {
      {"move", false,
       [](GameObject& o) {
         SetCurves(o.AddComponent<AutoMoveAlways>(), Clamped(AnimationCurve::Linear(0, 0, 1, 10)));
       },
       [](GameObject& o) { return o.transform().localPosition.x; }, 1.0f, 6.0f, 1.0f, true},
      {"move looped keeps going", false,
       [](GameObject& o) {
         SetCurves(o.AddComponent<AutoMoveAlways>(), Looped(AnimationCurve::Linear(0, 0, 1, 10)));
       },
       [](GameObject& o) { return o.transform().localPosition.x; }, 1.0f, 6.0f, 6.0f, false},
      {"rotate to angles", false,
       [](GameObject& o) {
         SetCurves(o.AddComponent<AutoRotateAlways>(), Flat(), Flat(),
                   Clamped(AnimationCurve::Linear(0, 0, 1, 90)));
       },
       [](GameObject& o) { return AngleDegrees(o.transform().localRotation); }, 0.0f, 45.0f, 0.0f,
       true},
      {"rotate additive", false,
       [](GameObject& o) {
         auto& r = o.AddComponent<AutoRotateAlways>();
         r.additive = true;
         SetCurves(r, Flat(), Flat(), Looped(AnimationCurve::Constant(0, 1, 60)));
       },
       [](GameObject& o) { return AngleDegrees(o.transform().localRotation); }, 0.0f, 30.0f, 90.0f,
       false},
      {"scale", false,
       [](GameObject& o) {
         SetCurves(o.AddComponent<AutoScaleAlways>(), Clamped(AnimationCurve::Linear(0, 0, 1, 1)));
       },
       [](GameObject& o) { return o.transform().localScale.x; }, 1.0f, 1.5f, 1.0f, true},
      {"ui move never stops by itself", true,
       [](GameObject& o) {
         SetCurves(o.AddComponent<UiAutoMove>(), Clamped(AnimationCurve::Linear(0, 0, 1, 100)));
       },
       [](GameObject& o) { return o.rectTransform()->anchoredPosition().x; }, 0.0f, 50.0f, 100.0f,
       false},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = c.ui ? GameObject::CreateUI(c.name) : GameObject::Create(c.name);
    // Not zero, so that adding the curve to the start position can be told from overwriting it.
    o.transform().localPosition.x = 1.0f;
    c.add(o);
    EXPECT_FLOAT_EQ(c.read(o), c.start);
    StepSeconds(0.5);
    // Within a frame's worth of the curve (the first frame starts it).
    EXPECT_NEAR(c.read(o), c.half, std::fabs(c.half - c.start) * 0.05f + 0.01f);
    StepSeconds(1.0);
    EXPECT_NEAR(c.read(o), c.late, 0.2f);
    for (auto* component : o.GetComponents<Platform::Component>()) {
      if (component == &o.transform())
        continue;
      EXPECT_EQ(component->enabled(), !c.stopsItself) << "stopped widgets do no per-frame work";
    }
  }
}

TEST_F(CurveMotionTest, WithoutAutoStartItWaitsForPlayAndResetRewinds) {
  GameObject& o = GameObject::Create("lift");
  auto& move = o.AddComponent<AutoMoveAlways>();
  move.autoStart = false;
  // The y curve climbs 20 in 2 s, or 10 a second: half a second of play gives 5 and a single frame
  // gives 10 / 60, about 0.167.
  SetCurves(move, Flat(), Clamped(AnimationCurve::Linear(0, 0, 2, 20)));
  StepSeconds(0.5);
  EXPECT_FALSE(move.IsPlaying());
  EXPECT_FALSE(move.enabled());
  EXPECT_FLOAT_EQ(o.transform().localPosition.y, 0.0f);

  move.Play(true);
  StepSeconds(0.5);
  EXPECT_NEAR(o.transform().localPosition.y, 5.0f, 0.2f);
  move.Stop();
  EXPECT_FLOAT_EQ(o.transform().localPosition.y, 0.0f) << "stop puts the target back";
  // Play(false) does not ask for a restart, so beginning at 0 again shows that Stop did the
  // rewinding; without it one frame would land near 5.17.
  move.Play(false);
  Step();
  EXPECT_NEAR(o.transform().localPosition.y, 0.0f + 10.0f / 60.0f, 1e-3f) << "stop rewound";
}

TEST_F(CurveMotionTest, BroadcastersPlayAndStopTheirKindsByTag) {
  std::vector<AutoRotateAlways*> turners;
  for (const char* tag : {"Rays", "Rays", "Untagged"}) {
    GameObject& o = GameObject::Create("turner");
    o.setTag(tag);
    auto& r = o.AddComponent<AutoRotateAlways>();
    r.autoStart = false;
    turners.push_back(&r);
  }
  GameObject& ui = GameObject::CreateUI("slider");
  auto& slide = ui.AddComponent<UiAutoMove>();
  slide.autoStart = false;
  GameObject& caster = GameObject::Create("casters");
  auto& rotateCaster = caster.AddComponent<AutoRotateBroadcaster>();
  auto& moveCaster = caster.AddComponent<AutoMoveBroadcaster>();
  // The step lets the widgets start before they are counted. The UI mover is not among the three,
  // so rotating widgets have a registry of their own.
  Step();
  ASSERT_EQ(AutoRotateBase::All().size(), 3u);

  const auto playing = [&] {
    std::vector<bool> out;
    for (auto* t : turners)
      out.push_back(t->IsPlaying());
    return out;
  };
  rotateCaster.targetTag = "Rays";
  rotateCaster.PlayAll(true);
  EXPECT_EQ(playing(), (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(slide.IsPlaying()) << "a rotate broadcaster leaves moves alone";
  rotateCaster.targetTag.clear();
  // With no tag the call reaches the untagged turner as well. The two that are already running
  // stay running under Play(false).
  rotateCaster.PlayAll(false);
  EXPECT_EQ(playing(), (std::vector<bool>{true, true, true}));
  rotateCaster.targetTag = "Rays";
  rotateCaster.StopAll();
  EXPECT_EQ(playing(), (std::vector<bool>{false, false, true}));

  moveCaster.PlayAll(true);
  EXPECT_TRUE(slide.IsPlaying()) << "the move broadcaster reaches UI moves";
  EXPECT_TRUE(turners[2]->IsPlaying());

  // The object is gone after the next step, so turners[0] must not be used from here on; only the
  // registry's size is read.
  Platform::Destroy(&turners[0]->gameObject());
  Step();
  EXPECT_EQ(AutoRotateBase::All().size(), 2u) << "a destroyed widget leaves its registry";
}

// ---- colour ----------------------------------------------------------------------------------

struct ColorCase {
  const char* name;
  ColorAnimationMode mode;
  ColorCopyMode copy;
  // (seconds since start, red, alpha)
  std::vector<std::tuple<double, float, float>> samples;
};

TEST_F(CurveMotionTest, ColourAnimationsStepByModeAndCopyTheirChannels) {
  // Red runs from 0 to 1 and alpha from 0.2 to 1, so position t on the ramp gives red t and alpha
  // 0.2 + 0.8 t; halfway that is 0.5 and 0.6.
  Platform::Gradient ramp;
  ramp.SetKeys({{Platform::Color{0, 0, 0, 1}, 0.0f}, {Platform::Color{1, 1, 1, 1}, 1.0f}},
               {{0.2f, 0.0f}, {1.0f, 1.0f}});
  // A pass over the ramp takes one second. At 1.5 s ping-pong is on its way back at 0.5, loop is
  // at 0.5 of its second pass and once stays at 1. The copy-mode rows expect the untouched
  // channels at the image's own 0.3 and 0.7.
  const std::vector<ColorCase> cases = {
      {"ping-pong: up in a second, back in the next",
       ColorAnimationMode::PingPong,
       ColorCopyMode::All,
       {{0.5, 0.5f, 0.6f}, {1.0, 1.0f, 1.0f}, {1.5, 0.5f, 0.6f}, {2.0, 0.0f, 0.2f}}},
      {"loop starts again",
       ColorAnimationMode::Loop,
       ColorCopyMode::All,
       {{0.5, 0.5f, 0.6f}, {1.5, 0.5f, 0.6f}}},
      {"once holds the end",
       ColorAnimationMode::Once,
       ColorCopyMode::All,
       {{0.5, 0.5f, 0.6f}, {1.5, 1.0f, 1.0f}, {3.0, 1.0f, 1.0f}}},
      {"rgb keeps the alpha",
       ColorAnimationMode::Once,
       ColorCopyMode::RGB,
       {{0.5, 0.5f, 0.7f}, {1.5, 1.0f, 0.7f}}},
      {"alpha keeps the colour",
       ColorAnimationMode::Once,
       ColorCopyMode::Alpha,
       {{0.5, 0.3f, 0.6f}, {1.5, 0.3f, 1.0f}}},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = GameObject::CreateUI(c.name);
    auto& image = o.AddComponent<Platform::Image>();
    image.color = {0.3f, 0.3f, 0.3f, 0.7f};
    auto& anim = o.AddComponent<UiColorAnimation>();
    anim.animationMode = c.mode;
    anim.copyMode = c.copy;
    anim.color = Platform::MinMaxGradient::FromGradient(ramp);
    double at = 0.0;
    for (const auto& [seconds, red, alpha] : c.samples) {
      StepSeconds(seconds - at);
      at = seconds;
      EXPECT_NEAR(image.color.r, red, 0.05f) << "at " << seconds;
      EXPECT_NEAR(image.color.a, alpha, 0.05f) << "at " << seconds;
    }
    const Platform::Color before = image.color;
    anim.Play(true);
    // At 0.3 s the ramp gives red 0.3 and alpha 0.44, which differs from the last sample of each
    // row, so the comparison can tell a restart from no change.
    StepSeconds(0.3);
    EXPECT_NE(image.color, before) << "played again from the start";
    anim.Stop();
    EXPECT_EQ(image.color, before) << "stop puts back the colour Play found";
  }
}

TEST_F(CurveMotionTest, TheColourBroadcasterReachesRenderersAndGraphicsAndSettersCheckIndexes) {
  GameObject& cube = GameObject::Create("cube");
  auto& renderer = cube.AddComponent<Platform::MeshRenderer>();
  auto& tint = cube.AddComponent<ColorAnimationAlways>();
  tint.autoStart = false;
  auto& wrong = GameObject::Create("second material").AddComponent<ColorAnimationAlways>();
  wrong.target = &renderer;
  wrong.targetMaterialElement = 1;
  GameObject& ui = GameObject::CreateUI("label");
  ui.AddComponent<Platform::Image>();
  auto& pulse = ui.AddComponent<UiColorAnimation>();
  pulse.autoStart = false;
  auto& caster = GameObject::Create("caster").AddComponent<ColorAnimationBroadcaster>();
  Step();
  EXPECT_FALSE(wrong.enabled()) << "a renderer has one material: element 1 is not there";
  caster.PlayAll(true);
  EXPECT_TRUE(tint.enabled());
  EXPECT_TRUE(pulse.enabled());
  caster.StopAll();
  EXPECT_FALSE(tint.enabled());
  EXPECT_FALSE(pulse.enabled());

  auto& set = cube.AddComponent<ColorSet>();
  set.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  set.Set(1);
  EXPECT_EQ(renderer.material.color, (Platform::Color{0, 0, 1, 1}));
  set.Set(2);
  // Now the colour index is valid but the material element is not. Had Set(0) gone through, the
  // cube would have turned red.
  set.targetMaterialElement = 1;
  set.Set(0);
  EXPECT_EQ(renderer.material.color, (Platform::Color{0, 0, 1, 1})) << "out of range: unchanged";
}

}  // namespace
