// Particle simulation on the virtual clock (1/60 s frames): emission, bursts, caps, gravity,
// simulation space, stopping, and the colour and size over lifetime.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"

namespace {

using Platform::GameObject;
using Platform::ParticleSystem;

// Steps particle systems through short stretches of simulated time and compares counts, motion and
// appearance with values worked out by hand. Make() supplies a quiet system, and a test then
// switches on only what it examines; such changes take effect because continuous emission and
// bursts wait for the next step. Emit() adds its particles at once, without a step, which gives
// tests an exact number to follow.
class ParticleSystemTest : public KelTest::SceneFixture {
 protected:
  // A system that emits nothing by itself, straight up at speed 0, living 10 s.
  ParticleSystem& Make(bool playOnAwake = true) {
    GameObject& o = GameObject::Create("Particles");
    // Filled in before Attach, so the component already has its settings, playOnAwake among them,
    // when it joins the object.
    auto owned = std::make_unique<ParticleSystem>();
    owned->playOnAwake = playOnAwake;
    owned->emissionRate = 0.0f;
    owned->startSpeed = {0, 0};
    owned->startLifetime = {10, 10};
    // With no radius, particles start at the object's origin, which lets tests predict positions.
    owned->shapeRadius = 0.0f;
    owned->randomSeed = 7;
    return static_cast<ParticleSystem&>(o.Attach(std::move(owned)));
  }
};

TEST_F(ParticleSystemTest, RateAndLifetimeSetTheNumberAlive) {
  ParticleSystem& ps = Make();
  ps.emissionRate = 30.0f;
  ps.startLifetime = {0.5f, 0.5f};
  StepSeconds(0.25);
  EXPECT_NEAR(ps.particleCount(), 7, 1);  // 30/s for a quarter second
  // Two seconds is four lifetimes, long enough for births and deaths to balance at 30 * 0.5 = 15.
  StepSeconds(2.0);
  // Steady state: rate times lifetime.
  EXPECT_NEAR(ps.particleCount(), 15, 1);
  for (const auto& p : ps.particles())
    EXPECT_LT(p.age, 0.5f);
}

TEST_F(ParticleSystemTest, BurstsFireOncePerCycleAndTheCapHolds) {
  ParticleSystem& ps = Make();
  ps.duration = 1.0f;
  // Particles live 10 s here, so none die during the test and the counts simply add up: 20, then
  // 25 after 0.5 s, then 45 once the second cycle begins at 1 s.
  ps.bursts = {{0.0f, 20}, {0.5f, 5}};
  Step();
  EXPECT_EQ(ps.particleCount(), 20);
  // Ends near 0.47 s, just short of the second burst.
  StepSeconds(0.45);
  EXPECT_EQ(ps.particleCount(), 20);
  StepSeconds(0.1);
  EXPECT_EQ(ps.particleCount(), 25);
  StepSeconds(0.5);  // the next cycle starts with its burst at 0
  EXPECT_EQ(ps.particleCount(), 45);
  // The next second brings bursts of 5 and 20, which would make 70; the cap leaves room for only
  // 5.
  ps.maxParticles = 50;
  StepSeconds(1.0);
  EXPECT_EQ(ps.particleCount(), 50);
  // A direct Emit is held to the same cap.
  ps.Emit(3);
  EXPECT_EQ(ps.particleCount(), 50);
}

TEST_F(ParticleSystemTest, GravityPullsAndSpeedPushesAlongTheConeAxis) {
  // Particles fall as the world's bodies do, whatever gravity the world has.
  for (const float g : {Platform::PhysicsSettings{}.gravity.y, -4.0f}) {
    SCOPED_TRACE(g);
    // Restarting comes first, so the gravity and the system set up below belong to the run being
    // measured.
    Restart(DefaultOptions());
    Platform::Physics::setGravity({0.0f, g, 0.0f});
    ParticleSystem& ps = Make();
    ps.gravityModifier = 1.0f;
    ps.Emit(1);
    StepSeconds(1.0);
    ASSERT_EQ(ps.particleCount(), 1);
    const Platform::Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.age, 1.0f, 0.02f);
    // Uses the particle's own age, so a frame more or less does not count as an error.
    EXPECT_NEAR(p.velocity.y, g * p.age, 1e-3f);
    // Looser than the velocity check because adding up whole frames strays from the exact parabola
    // by about |g| / 120 after one second: 0.033 for g = -4.
    EXPECT_NEAR(p.position.y, 0.5f * g * p.age * p.age, 0.1f);
  }

  // gravityModifier is left at its default, and the check that y stays at 0 relies on that default
  // adding no gravity.
  ParticleSystem& up = Make();
  up.startSpeed = {2, 2};
  up.shapeAngle = 0.0f;
  // Tipped onto its side, the cone points along world +x.
  up.transform().setLocalEulerAngles({0, 0, -90});
  up.simulationSpace = Platform::ParticleSimulationSpace::World;
  up.Emit(1);
  StepSeconds(0.5);
  // Speed 2 for 0.5 s covers 1 unit.
  EXPECT_NEAR(up.particles()[0].position.x, 1.0f, 0.05f);
  EXPECT_NEAR(up.particles()[0].position.y, 0.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheObjectAndWorldParticlesStayBehind) {
  ParticleSystem& local = Make();
  ParticleSystem& world = Make();
  world.simulationSpace = Platform::ParticleSimulationSpace::World;
  local.Emit(1);
  world.Emit(1);
  Step();
  local.transform().localPosition = {5, 0, 0};
  world.transform().localPosition = {5, 0, 0};
  // Averaging a quad's four corners cancels its size and leaves the particle's drawn centre.
  auto center = [](const ParticleSystem& ps) {
    Platform::BillboardBatch batch;
    ps.AppendQuads({1, 0, 0}, {0, 1, 0}, batch);
    EXPECT_EQ(batch.vertices.size(), 4u);
    glm::vec3 sum(0.0f);
    for (const auto& v : batch.vertices)
      sum += v.position;
    return sum / 4.0f;
  };
  // Both objects moved to x = 5 after emitting; only the local particle is drawn relative to the
  // object's new place.
  EXPECT_NEAR(center(local).x, 5.0f, 1e-4f);
  EXPECT_NEAR(center(world).x, 0.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, StopLetsParticlesPlayOutAndEndsPlaying) {
  ParticleSystem& ps = Make();
  ps.emissionRate = 60.0f;
  ps.startLifetime = {0.2f, 0.2f};
  StepSeconds(0.1);
  const int alive = ps.particleCount();
  ASSERT_GT(alive, 0);
  // Without an argument, Stop ends emission but keeps live particles, and isPlaying turns false at
  // once even though some remain.
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  Step();
  EXPECT_LE(ps.particleCount(), alive);
  EXPECT_GT(ps.particleCount(), 0);
  StepSeconds(0.3);
  EXPECT_EQ(ps.particleCount(), 0);

  ps.Emit(4);  // works while stopped
  EXPECT_EQ(ps.particleCount(), 4);
  // Passing true removes the live particles immediately instead of letting them age out.
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);

  // A single cycle ends by itself; playing lasts until its last particle dies.
  ParticleSystem& once = Make();
  once.looping = false;
  once.duration = 0.5f;
  once.emissionRate = 20.0f;
  once.startLifetime = {0.3f, 0.3f};
  // Emission ends at 0.5 s, but particles born just before that live until about 0.8 s, so at 0.6
  // s the system is still playing. By 1.0 s they are gone.
  StepSeconds(0.6);
  EXPECT_FALSE(once.isEmitting());
  EXPECT_TRUE(once.isPlaying());
  StepSeconds(0.4);
  EXPECT_EQ(once.particleCount(), 0);
  EXPECT_FALSE(once.isPlaying());
  // A finished single cycle can be started again.
  once.Play();
  StepSeconds(0.1);
  EXPECT_GT(once.particleCount(), 0);
}

TEST_F(ParticleSystemTest, WithoutPlayOnAwakeNothingEmitsUntilPlay) {
  ParticleSystem& ps = Make(false);
  ps.emissionRate = 60.0f;
  StepSeconds(0.5);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  StepSeconds(0.5);
  // 60 per second for 0.5 s. The half second before Play is not made up, or there would be about
  // 60.
  EXPECT_NEAR(ps.particleCount(), 30, 1);
}

TEST_F(ParticleSystemTest, ColourAndSizeChangeOverLifetime) {
  ParticleSystem& ps = Make();
  ps.startColor = {1, 0.5f, 0, 1};
  // Equal start colours leave no random variation between them to disturb the expected values.
  ps.startColor2 = ps.startColor;
  ps.colorOverLifetimeStart = {1, 1, 1, 1};
  ps.colorOverLifetimeEnd = {1, 1, 1, 0};
  ps.startSize = {2, 2};
  ps.sizeOverLifetimeEnd = 0.5f;
  ps.Emit(1);
  StepSeconds(5.0);  // half of the 10 s lifetime
  const auto& p = ps.particles().at(0);
  // The start colour is multiplied by the lifetime colour. Halfway, alpha has gone from 1 to 0.5,
  // while green stays at 0.5 * 1.
  const glm::vec4 c = ps.CurrentColor(p);
  EXPECT_NEAR(c.r, 1.0f, 1e-3f);
  EXPECT_NEAR(c.g, 0.5f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 0.01f);
  // The size factor runs from 1 to 0.5, so halfway it is 0.75, and 2 * 0.75 = 1.5.
  EXPECT_NEAR(ps.CurrentSize(p), 1.5f, 0.01f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
  auto run = [&](uint32_t seed) {
    ParticleSystem& ps = Make();
    // Set after the component is attached but before its first Emit, which is early enough to take
    // effect.
    ps.randomSeed = seed;
    ps.startSpeed = {1, 4};
    ps.shapeRadius = 1.0f;
    ps.shape = Platform::ParticleShape::Sphere;
    ps.Emit(5);
    std::vector<glm::vec3> velocities;
    for (const auto& p : ps.particles())
      velocities.push_back(p.velocity);
    return velocities;
  };
  // Each run makes its own system, so equal results for a and b show that one system's random
  // numbers do not disturb another's.
  const auto a = run(3), b = run(3), c = run(4);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (const auto& v : a) {
    EXPECT_GE(glm::length(v), 1.0f - 1e-4f);
    EXPECT_LE(glm::length(v), 4.0f + 1e-4f);
  }
}

}  // namespace
