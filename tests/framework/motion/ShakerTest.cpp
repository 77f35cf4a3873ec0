/*
 * Shakes objects through a move-and-rotate component and a UI size component, and checks the
 * swing, its fade, its end and which objects a broadcast reaches. Envelope steps the frames and
 * keeps the largest offset of each half second, so a periodic or noisy shake is judged by its
 * peaks and not by single frames. A component is idle until Shake is called, and the object's rest
 * values have to be set before that call.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "SceneFixture.h"
#include "framework/motion/Shaker.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"

namespace {

using namespace Corvix;
using Platform::GameObject;

class ShakerTest : public KelTest::SceneFixture {};

// The largest offset from rest seen in each half second of a 2.5 s shake.
std::vector<float> Envelope(const std::function<void()>& step, const std::function<float()>& offset,
                            int halves) {
  std::vector<float> peaks(static_cast<size_t>(halves), 0.0f);
  for (int h = 0; h < halves; ++h) {
    // Thirty frames make half a second, so five halves cover the 150 frames of a 2.5 s shake.
    for (int f = 0; f < 30; ++f) {
      step();
      peaks[static_cast<size_t>(h)] = std::max(peaks[static_cast<size_t>(h)], offset());
    }
  }
  return peaks;
}

struct ShakeCase {
  const char* name;
  ShakeMode mode;
  bool ui;
};

TEST_F(ShakerTest, AShakeRunsAtFullStrengthThenFadesOverItsLastSecondAndEndsAtRest) {
  for (const ShakeCase& c : {ShakeCase{"sine move", ShakeMode::Sinus, false},
                             ShakeCase{"noise move", ShakeMode::Perlin, false},
                             ShakeCase{"sine size", ShakeMode::Sinus, true},
                             ShakeCase{"noise size", ShakeMode::Perlin, true}}) {
    SCOPED_TRACE(c.name);
    GameObject& o = c.ui ? GameObject::CreateUI(c.name) : GameObject::Create(c.name);
    std::function<float()> offset;
    ShakerBase* shaker = nullptr;
    if (c.ui) {
      auto& s = o.AddComponent<UiShaker>();
      // A range of 40 allows 20 either way, so a width of 210 gives an offset of 10 / 20 = 0.5.
      s.sizeRange = {40.0f, 40.0f};
      o.rectTransform()->sizeDelta = {200.0f, 100.0f};
      // The size swings by at most half its range.
      offset = [&o] { return std::fabs(o.rectTransform()->sizeDelta.x - 200.0f) / 20.0f; };
      shaker = &s;
    } else {
      auto& s = o.AddComponent<Shaker>();
      s.moveRange = {10.0f, 0.0f, 0.0f};
      s.rotateRange = {0.0f, 0.0f, 20.0f};
      o.transform().localPosition = {3.0f, 0.0f, 0.0f};
      offset = [&o] { return std::fabs(o.transform().localPosition.x - 3.0f) / 10.0f; };
      shaker = &s;
    }
    shaker->mode = c.mode;
    shaker->speed = 8.0f;
    Step();
    EXPECT_FALSE(shaker->enabled()) << "idle until shaken";
    shaker->Shake(2.5f);
    // Halves of 0.5 s: 2.5-2.0, 2.0-1.5, 1.5-1.0 at full strength, then 1.0-0.5 and 0.5-0.
    const std::vector<float> peaks = Envelope([this] { Step(); }, offset, 5);
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.begin() + 3), 0.5f) << "full strength";
    EXPECT_LE(peaks[3], 1.0f + 1e-4f);
    EXPECT_LE(peaks[4], 0.5f + 0.02f) << "fading: at most what is left of the last second";
    // Two spare frames let the component finish. The comparisons that follow are exact, so the
    // rest values have to be put back and not merely approached.
    Step(2);
    EXPECT_FALSE(shaker->enabled());
    if (c.ui) {
      EXPECT_EQ(o.rectTransform()->sizeDelta, glm::vec2(200.0f, 100.0f));
    } else {
      EXPECT_EQ(o.transform().localPosition, glm::vec3(3.0f, 0.0f, 0.0f));
      EXPECT_EQ(o.transform().localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
  }
}

TEST_F(ShakerTest, ShakingAgainExtendsTheShakeFromTheSameRestPose) {
  GameObject& o = GameObject::Create("chest");
  auto& s = o.AddComponent<Shaker>();
  s.moveRange = {0.0f, 5.0f, 0.0f};
  Step();
  s.Shake(1.0f);
  Step(20);
  // The second shake must start while the object is off its rest position, or the final check
  // would prove nothing.
  ASSERT_NE(o.transform().localPosition.y, 0.0f);
  // Twenty frames are a third of a second, so the first shake alone would end about 0.67 s from
  // here. The object is still shaking at 1.4 s and done at 1.6 s, which fits 1.5 s from this call.
  s.Shake(1.5f);
  StepSeconds(1.4);
  EXPECT_TRUE(s.enabled()) << "the new length counts from the second shake";
  StepSeconds(0.2);
  EXPECT_FALSE(s.enabled());
  EXPECT_EQ(o.transform().localPosition.y, 0.0f) << "the first rest pose, not a shaken one";
}

TEST_F(ShakerTest, ShakeAllReachesEveryShakerOrThoseOfATag) {
  std::vector<Shaker*> shakers;
  for (const char* tag : {"Chest", "Untagged", "Chest"}) {
    GameObject& o = GameObject::Create("s");
    o.setTag(tag);
    shakers.push_back(&o.AddComponent<Shaker>());
  }
  auto& caster = GameObject::Create("caster").AddComponent<ShakerBroadcaster>();
  Step();
  caster.targetTag = "Chest";
  caster.ShakeAll(1.0f);
  EXPECT_TRUE(shakers[0]->enabled());
  EXPECT_FALSE(shakers[1]->enabled());
  EXPECT_TRUE(shakers[2]->enabled());
  // The static call takes no tag and so also reaches the untagged shaker that the broadcaster
  // passed over.
  ShakerBase::ShakeAll(1.0f);
  EXPECT_TRUE(shakers[1]->enabled());
}

}  // namespace
