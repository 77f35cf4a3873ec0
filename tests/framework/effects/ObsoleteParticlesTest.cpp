/*
 * Plays two quad-based particle components under the fixture's canvas and reads their public quads
 * lists between steps. Both tests add their component through Element, then step once so that it
 * has started before anything is counted. The first test places quads by hand with Add, the second
 * lets the emitter make them by rate and by burst.
 */
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/effects/UiParticle.h"
#include "framework/effects/UiSimpleParticle.h"
#include "platform/scene/GameObject.h"

namespace {

using Corvix::UiParticle;
using Corvix::UiSimpleParticle;
using Platform::AnimationCurve;

class ObsoleteParticlesTest : public KelTest::UiFixture {
 protected:
  Platform::GameObject& Element(const char* name) {
    Platform::GameObject& o = Platform::GameObject::CreateUI(name, &canvas().transform());
    o.rectTransform()->sizeDelta = {200.0f, 100.0f};
    return o;
  }
};

TEST_F(ObsoleteParticlesTest, SimpleQuadsFlyStartToEndBlownUpByGravityAndDieWithEvents) {
  auto& g = Element("Simple").AddComponent<UiSimpleParticle>();
  g.gravityOverLife = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
  int quadStops = 0;
  int particleStops = 0;
  g.OnQuadStop.Subscribe([&] { ++quadStops; });
  g.OnParticleStop.Subscribe([&] { ++particleStops; });
  Step();
  const float unit = 100.0f / canvas().scaleFactor();
  g.Add({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {}, 1.0f);
  // Set after the two-point Add, which was given its own life of 1 second; the one-point Add below
  // takes its life from here, so the second quad lasts 2 seconds.
  g.startLife = {2.0f, 2.0f};
  g.Add({0.0f, 0.0f, 0.0f});
  ASSERT_EQ(g.quads.size(), 2u);
  EXPECT_FLOAT_EQ(g.quads[1].end.x, 0.0f) << "the one-point form flies to the origin";
  EXPECT_NEAR(g.quads[0].right.y, -1.0f, 1e-5f) << "across the line";
  Step(30);
  const auto& q = g.quads[0];
  EXPECT_NEAR(q.age, 0.5f, 1e-3f);
  EXPECT_NEAR(q.end.y, unit * 0.5f, unit * 0.02f) << "half a second of gravity on the end";
  EXPECT_NEAR(q.position.x, 50.0f, 1.0f) << "half way along with a linear velocity curve";
  EXPECT_NEAR(q.position.y, q.end.y * 0.5f, 1.0f);
  const auto& mesh = g.Rebuild();
  EXPECT_EQ(mesh.vertexCount(), 8);
  // 30 + 31 frames make just over 1 second, past the first quad's life but not the second's;
  // OnParticleStop waits until the list is empty.
  Step(31);
  EXPECT_EQ(g.quads.size(), 1u);
  EXPECT_EQ(quadStops, 1);
  EXPECT_EQ(particleStops, 0);
  Step(60);
  EXPECT_TRUE(g.quads.empty());
  EXPECT_EQ(quadStops, 2);
  EXPECT_EQ(particleStops, 1);
}

TEST_F(ObsoleteParticlesTest, OldEmitterWaitsOneIntervalAndScalesItsPointsOutward) {
  auto& p = Element("Old").AddComponent<UiParticle>();
  p.rateOverTime = 10.0f;
  p.startLife = {100.0f, 100.0f};
  Step();  // start: plays on awake
  ASSERT_TRUE(p.playing());
  Step(4);
  EXPECT_TRUE(p.quads.empty()) << "no quad at once";
  // With the 4 frames before, about 0.17 seconds have passed: one interval of 0.1 is over, the
  // second is not.
  StepSeconds(0.1);
  ASSERT_EQ(p.quads.size(), 1u);
  StepSeconds(0.9);
  EXPECT_GE(p.quads.size(), 8u);
  EXPECT_LE(p.quads.size(), 10u);
  for (const auto& q : p.quads) {
    EXPECT_LE(std::abs(q.start.x), 50.0f + 1e-3f) << "half the own width, times 0.5";
    EXPECT_LE(std::abs(q.start.y), 25.0f + 1e-3f);
    EXPECT_NEAR(q.end.x, 3.0f * q.start.x, 1e-3f) << "outside scale over inside scale";
    EXPECT_NEAR(q.end.y, 3.0f * q.start.y, 1e-3f);
  }

  p.Stop(true);
  p.rateOverTime = 0.0f;
  // Time, least and greatest count: three quads at 0.2 seconds, so none at 0.15 and three at 0.25.
  p.bursts = {{0.2f, 3.0f, 3.0f}};
  p.Play();
  StepSeconds(0.15);
  EXPECT_TRUE(p.quads.empty());
  StepSeconds(0.1);
  EXPECT_EQ(p.quads.size(), 3u);
  p.Stop(false);
  EXPECT_EQ(p.quads.size(), 3u) << "a plain stop keeps the quads";
}

}  // namespace
