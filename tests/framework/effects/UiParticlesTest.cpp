/*
 * Drives an emitter and the renderer that holds its particles through whole engine frames, and
 * compares counts, positions and mesh vertices with values worked out by hand. The emitter decides
 * when, where and how fast particles start; the renderer ages, moves, draws and removes them, and
 * raises the events that the fixture counts. Emission tests call Play() and then Step(), as the
 * particle list is enough for them. Tests of motion and looks read the mesh, so they need a
 * Rebuild() after the step. Some tests skip the emitter and put particles straight into the
 * renderer with Add().
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/effects/UiParticleEmitter.h"
#include "framework/effects/UiParticleRenderer.h"
#include "platform/prefab/Prefab.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using Corvix::UiParticleEmitter;
using Corvix::UiParticleRenderer;
using Platform::AnimationCurve;
using Platform::Json;
using Platform::MinMaxCurve;

/// An emitter of 200 × 100 units with its renderer on a child, under the test canvas. The
/// headless run draws nothing, so Frame() rebuilds the renderer's mesh the way the canvas would.
class UiParticlesTest : public KelTest::UiFixture {
 protected:
  // The renderer has to exist before the Step() at the end, because the emitter looks for it below
  // itself when it starts. Playing on awake is off so that each test picks its own first frame,
  // and the 100 second lifetime and duration keep deaths and cycle restarts out of tests that do
  // not ask for them.
  UiParticlesTest() {
    Platform::GameObject& root = Platform::GameObject::CreateUI("Sparkles", &canvas().transform());
    root.rectTransform()->sizeDelta = {200.0f, 100.0f};
    Platform::GameObject& child = Platform::GameObject::CreateUI("Quads", &root.transform());
    // This size matters only when spriteSize is zero: the quad then takes half of it, 20 × 10, as
    // its half extents.
    child.rectTransform()->sizeDelta = {40.0f, 20.0f};
    renderer = &child.AddComponent<UiParticleRenderer>();
    emitter = &root.AddComponent<UiParticleEmitter>();
    emitter->playOnAwake = false;
    emitter->startLifetime = MinMaxCurve::FromConstant(100.0f);
    emitter->duration = 100.0f;
    renderer->OnParticleDead.Subscribe([this] { ++dead; });
    renderer->OnFinished.Subscribe([this] { ++finished; });
    Step();  // start: the emitter finds its renderer
  }
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Step();
      renderer->Rebuild();
    }
  }
  /// Centre of particle `i`'s quad in the last mesh.
  glm::vec2 DrawnCentre(int i = 0) const {
    // Four vertices in a row belong to one particle, so particle 2 owns 8 to 11. Their mean is the
    // centre whatever the turn or size. The index is not checked: the last Rebuild() must have
    // drawn more than `i` particles.
    const auto& v = renderer->lastMesh().vertices();
    glm::vec2 sum(0.0f);
    for (int k = 0; k < 4; ++k)
      sum += glm::vec2(v[static_cast<size_t>(i * 4 + k)].position);
    return sum / 4.0f;
  }
  int count() const { return static_cast<int>(renderer->particles.size()); }

  UiParticleRenderer* renderer = nullptr;
  UiParticleEmitter* emitter = nullptr;
  // Both counters run over the whole test. Clear() raises neither, so a test with several parts
  // has to reckon with what earlier parts left here.
  int dead = 0;
  int finished = 0;
};

TEST_F(UiParticlesTest, RateGivesTenASecondFirstOnThePlayFrameAndAtMostOneAFrame) {
  ASSERT_EQ(emitter->particleRenderer.get(), renderer) << "found below the emitter at start";
  emitter->Play();
  std::vector<int> emittedOnFrame;
  // 120 frames are 2 seconds. With a gap of 6 throughout, particles come on frames 1, 7, ... 115,
  // which makes 20; with a gap of 7 they come on 1, 8, ... 120, which makes 18. Those are the
  // bounds checked below.
  for (int frame = 1; frame <= 120; ++frame) {
    const int before = count();
    Step();
    if (count() > before)
      emittedOnFrame.push_back(frame);
    ASSERT_LE(count() - before, 1);
  }
  ASSERT_FALSE(emittedOnFrame.empty());
  EXPECT_EQ(emittedOnFrame.front(), 1) << "the first comes at once";
  for (size_t i = 1; i < emittedOnFrame.size(); ++i) {
    const int gap = emittedOnFrame[i] - emittedOnFrame[i - 1];
    EXPECT_TRUE(gap == 6 || gap == 7) << "a tenth of a second at 60 frames a second, gap " << gap;
  }
  EXPECT_GE(emittedOnFrame.size(), 18u);
  EXPECT_LE(emittedOnFrame.size(), 20u);

  renderer->Clear();
  // Changed while playing, without a new Play(). The rate asks for about 17 particles a frame, yet
  // the cap of one holds and ten frames give ten.
  emitter->rateOverTime = 1000.0f;
  Step(10);
  EXPECT_EQ(count(), 10) << "one rate particle per frame at most";
  renderer->Clear();
  emitter->rateOverTime = 0.0f;
  Step(10);
  EXPECT_EQ(count(), 0);
}

TEST_F(UiParticlesTest, BurstsFireAtTheirTimesOnePerFrameWithCountsRoundedUp) {
  emitter->rateOverTime = 0.0f;
  // Each entry is time, least count, greatest count. Three of them share the time of 1 second to
  // show that a single frame handles one burst, and that an empty burst still uses up its turn.
  emitter->bursts = {
      {0.5f, 2.3f, 2.3f}, {1.0f, 4.0f, 4.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
  emitter->Play();
  StepSeconds(0.45);
  EXPECT_EQ(count(), 0);
  StepSeconds(0.1);
  EXPECT_EQ(count(), 3) << "a draw of 2.3 makes three";
  StepSeconds(0.4);
  EXPECT_EQ(count(), 3);
  // Now at about 1.05 seconds. The burst of 4 has fired, 3 + 4 = 7, but how many of the other two
  // had their frame depends on rounding, hence a lower bound here and the exact 8 after three more
  // frames.
  StepSeconds(0.1);
  const int afterSecond = count();
  EXPECT_GE(afterSecond, 7);
  Step(3);
  EXPECT_EQ(count(), 8) << "the 0-count burst makes none, the last one more";
  EXPECT_EQ(emitter->burstIndex, 4);

  // A random count lies between the bounds, rounded up.
  emitter->bursts = {{0.0f, 2.0f, 4.0f}};
  // Indexed by count; the assertions in the loop keep the index within 2 to 4.
  std::vector<int> seen(6, 0);
  // Play() rewinds to time 0, so the burst fires again on the next step. Rounding up turns nearly
  // every draw into 3 or 4; a 2 needs a draw of exactly 2.0, so it is allowed but not demanded.
  for (int run = 0; run < 60; ++run) {
    renderer->Clear();
    emitter->Play();
    Step();
    ASSERT_GE(count(), 2);
    ASSERT_LE(count(), 4);
    ++seen[static_cast<size_t>(count())];
  }
  EXPECT_GT(seen[3], 0);
  EXPECT_GT(seen[4], 0);
}

TEST_F(UiParticlesTest, LoopingRestartsTheCycleAndAOneShotEndsWithOnFinished) {
  emitter->rateOverTime = 0.0f;
  emitter->bursts = {{0.0f, 1.0f, 1.0f}};
  emitter->duration = 1.0f;
  emitter->Play();
  StepSeconds(3.5);
  EXPECT_EQ(count(), 4) << "one burst per cycle: at 0, 1, 2 and 3 seconds";
  EXPECT_TRUE(emitter->IsPlaying());

  renderer->Clear();
  emitter->loop = false;
  emitter->bursts.clear();
  emitter->rateOverTime = 10.0f;
  emitter->startLifetime = MinMaxCurve::FromConstant(0.5f);
  emitter->Play();
  int emitted = 0;
  for (int frame = 0; frame < 180; ++frame) {
    // Living plus dead stays the same when a particle dies and rises when one is emitted, so the
    // difference over a step counts emissions even on frames where others die.
    const int before = count() + dead;
    Step();
    emitted += count() + dead - before;
    // The cycle of 1 second ends near frame 60; the few frames on top absorb rounding.
    if (frame > 65) {
      EXPECT_FALSE(emitter->IsPlaying()) << "stopped after one cycle";
    }
  }
  EXPECT_GE(emitted, 9);
  EXPECT_LE(emitted, 11);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(dead, emitted) << "every particle dies once";
  // Particles overlap while the emitter runs, a new one each 0.1 seconds against a life of 0.5, so
  // the renderer first runs empty after the cycle has ended.
  EXPECT_EQ(finished, 1) << "after the last one only";
}

TEST_F(UiParticlesTest, ParticlesAgeOnUnscaledTimeAndDieAfterTheirLifetime) {
  // Scaled time stands still from here on, so the ages can only come from unscaled time.
  Platform::Time::setTimeScale(0.0f);
  renderer->Add(1.0f, 1.0f, 0.0f, {}, glm::vec3(0.0f), glm::vec3(0.0f));
  renderer->Add(0.5f, 1.0f, 0.0f, {}, glm::vec3(0.0f), glm::vec3(0.0f));
  // 29 frames are 0.483 seconds, just short of the shorter life of 0.5. Three more make 0.533 and
  // end that particle alone, so OnFinished has to wait for the one that lives 1 second.
  Step(29);
  ASSERT_EQ(count(), 2);
  EXPECT_NEAR(renderer->particles[0].age, 29.0f / 60.0f, 1e-3f) << "a paused game still ages them";
  Step(3);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(dead, 1);
  EXPECT_EQ(finished, 0);
  Step(30);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(dead, 2);
  EXPECT_EQ(finished, 1);
  // The scale is set through a static call and not on an object of this test, so it is put back.
  Platform::Time::setTimeScale(1.0f);
}

TEST_F(UiParticlesTest, StopTrueClearsAtOnceStopFalseLetsThemFinish) {
  emitter->rateOverTime = 1000.0f;
  emitter->startLifetime = MinMaxCurve::FromConstant(0.5f);
  emitter->Play();
  // At one particle a frame this makes five. None reaches its life of 0.5 seconds before the count
  // below, so a five there means that Stop(false) ended emission and removed nothing.
  Step(5);
  emitter->Stop(false);
  Step();
  EXPECT_EQ(count(), 5);
  StepSeconds(0.6);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(finished, 1);

  emitter->SetIsPlaying(true);
  Step(5);
  emitter->Stop(true);
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(emitter->IsPlaying());
  Step();
  EXPECT_EQ(count(), 0);
  // Still the 1 from the first run.
  EXPECT_EQ(finished, 1) << "clearing is not dying";
}

TEST_F(UiParticlesTest, MotionCurvesMoveAFreeParticleByTheirSeconds) {
  struct Case {
    const char* what;
    glm::vec3 velocity;
    float speedFactor, wind, gravity;
    glm::vec2 afterOneSecond;
  };
  const std::vector<Case> cases = {
      {"launch velocity", {60.0f, -30.0f, 0.0f}, 1.0f, 0.0f, 0.0f, {60.0f, -30.0f}},
      {"velocity factor", {60.0f, 0.0f, 0.0f}, 0.5f, 0.0f, 0.0f, {30.0f, 0.0f}},
      {"wind pushes along x", {0.0f, 0.0f, 0.0f}, 1.0f, 2.0f, 0.0f, {20.0f, 0.0f}},
      {"positive gravity lifts", {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 3.0f, {0.0f, 30.0f}},
  };
  for (const Case& c : cases) {
    renderer->Clear();
    // All three curves are set for each case because the renderer is shared and would otherwise
    // keep those of the case before.
    renderer->velocityOverLife = MinMaxCurve::FromConstant(c.speedFactor);
    renderer->windOverLife = MinMaxCurve::FromConstant(c.wind);
    renderer->gravityOverLife = MinMaxCurve::FromConstant(c.gravity);
    // A life of 5 seconds against one second of travel: a curve value applied per lifetime instead
    // of per second would give another distance. The start away from the origin is taken off again
    // below.
    renderer->Add(5.0f, 1.0f, 0.0f, {}, glm::vec3(10.0f, 10.0f, 0.0f), c.velocity);
    Frame(60);
    const glm::vec2 moved = DrawnCentre() - glm::vec2(10.0f, 10.0f);
    EXPECT_NEAR(moved.x, c.afterOneSecond.x, 0.05f) << c.what;
    EXPECT_NEAR(moved.y, c.afterOneSecond.y, 0.05f) << c.what;
  }
}

TEST_F(UiParticlesTest, HomingParticlesEndExactlyOnTheEndPoint) {
  // The pull towards the end point rises evenly from 0 at birth to 1 at the end of life.
  renderer->destinationFactor = MinMaxCurve::FromCurve(AnimationCurve::Linear(0, 0, 1, 1));
  emitter->rateOverTime = 0.0f;
  emitter->bursts = {{0.0f, 3.0f, 3.0f}};
  emitter->startLifetime = MinMaxCurve::FromConstant(1.0f);
  const glm::vec3 target(300.0f, -200.0f, 0.0f);
  emitter->Play(target);
  // The fourth component is 1 when Play() was given an end point.
  EXPECT_FLOAT_EQ(emitter->endPoint.w, 1.0f);
  Frame();
  ASSERT_EQ(count(), 3);
  float startDistance[3];
  for (int i = 0; i < 3; ++i) {
    startDistance[i] = glm::distance(DrawnCentre(i), glm::vec2(target));
    // Even from (100, -50), the corner of the 200 × 100 emitter nearest to the target, the way is
    // √(200² + 150²) = 250 units.
    EXPECT_GT(startDistance[i], 250.0f);
  }
  // With the frame above that is 59 of the 60 frames of life, so the particles are still there to
  // be measured. For a start 360 units away the bound below comes to (720 + 60) / 60 + 1 = 14
  // units.
  Frame(58);
  ASSERT_EQ(count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(renderer->particles[static_cast<size_t>(i)].movementMode,
              UiParticleRenderer::MovementMode::GotoEnd);
    // The pull acts on the start-to-end line and on the free path (50 units a second here), so
    // the gap closes about twice as fast as the factor rises.
    const float left = 1.0f - renderer->particles[static_cast<size_t>(i)].age;
    EXPECT_LT(glm::distance(DrawnCentre(i), glm::vec2(target)),
              left * (2.0f * startDistance[i] + 60.0f) + 1.0f)
        << "nearly there";
    // A copy, so that its age can be set to the full lifetime without touching the renderer's own
    // particle. That last position has to be asked for directly, as a particle of this age is due
    // for removal.
    UiParticleRenderer::Particle p = renderer->particles[static_cast<size_t>(i)];
    p.age = 1.0f;
    const glm::vec3 end = renderer->NextPosition(p, 1.0f / 60.0f);
    EXPECT_NEAR(end.x, target.x, 1e-3f);
    EXPECT_NEAR(end.y, target.y, 1e-3f);
  }

  // Play() without an end point makes free particles again.
  renderer->Clear();
  emitter->Play();
  Step();
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(renderer->particles[0].movementMode, UiParticleRenderer::MovementMode::Free);
}

TEST_F(UiParticlesTest, ShapesPlaceAndAimParticles) {
  emitter->rateOverTime = 0.0f;
  emitter->startSpeed = MinMaxCurve::FromConstant(50.0f);
  emitter->emitShapeRect = {0.0f, 0.0f, 0.5f, 1.0f};  // 100 × 100 of the 200 × 100 emitter
  emitter->emitShapeCircle = {0.0f, 0.0f, 0.5f};      // radii 50 × 25
  struct Case {
    const char* what;
    UiParticleEmitter::EmitShape shape;
    UiParticleEmitter::EmitFrom from;
    /// How far outside of its shape a start point lies (0 inside or on it).
    float (*outside)(glm::vec2);
    bool onOutline;
  };
  // The result is negative inside, 0 on the edge and positive outside: (50, 10) gives max(0, -40)
  // = 0 and the centre gives -50. The unary plus turns the lambda into a plain function pointer,
  // the type of the `outside` field.
  const auto rectOut =
      +[](glm::vec2 p) { return std::max(std::abs(p.x) - 50.0f, std::abs(p.y) - 50.0f); };
  // A ratio and not a distance in units: the centre gives -1, (25, 0) gives -0.5 and a point on
  // the ellipse gives 0.
  const auto ellipseOut = +[](glm::vec2 p) {
    return std::sqrt((p.x / 50.0f) * (p.x / 50.0f) + (p.y / 25.0f) * (p.y / 25.0f)) - 1.0f;
  };
  const std::vector<Case> cases = {
      {"rectangle inside", UiParticleEmitter::EmitShape::Rectangle,
       UiParticleEmitter::EmitFrom::Volume, rectOut, false},
      {"rectangle outline", UiParticleEmitter::EmitShape::Rectangle,
       UiParticleEmitter::EmitFrom::Eadge, rectOut, true},
      {"circle inside", UiParticleEmitter::EmitShape::Circle, UiParticleEmitter::EmitFrom::Volume,
       ellipseOut, false},
      {"circle outline", UiParticleEmitter::EmitShape::Circle, UiParticleEmitter::EmitFrom::Eadge,
       ellipseOut, true},
  };
  for (const Case& c : cases) {
    renderer->Clear();
    emitter->emitShape = c.shape;
    emitter->emitFrom = c.from;
    emitter->bursts = {{0.0f, 200.0f, 200.0f}};
    emitter->Play();
    Step();
    ASSERT_EQ(count(), 200) << c.what;
    float deepest = 0.0f;
    for (const auto& p : renderer->particles) {
      const glm::vec2 at(p.position);
      const float out = c.outside(at);
      EXPECT_LE(out, 1e-3f) << c.what;
      if (c.onOutline) {
        EXPECT_NEAR(out, 0.0f, 1e-3f) << c.what;
      }
      deepest = std::min(deepest, out);
      // Launched outward from the centre at the start speed.
      if (glm::length(at) > 1e-3f) {
        // A point on the centre has no outward direction, so it is left out. The direction itself
        // is only required to lead away from the centre, by a positive dot product.
        EXPECT_NEAR(glm::length(p.startSpeed), 50.0f, 1e-3f) << c.what;
        EXPECT_GT(glm::dot(glm::vec2(p.startSpeed), at), 0.0f) << c.what;
      }
    }
    if (!c.onOutline) {
      // Separates a filled shape from its outline: for the ellipse, at least one of the 200 points
      // has to lie within half the radius.
      EXPECT_LT(deepest, -0.5f) << c.what << ": fills the inside";
    }
  }

  renderer->Clear();
  emitter->overrideDirection.active = true;
  emitter->overrideDirection.x = MinMaxCurve::FromConstant(0.0f);
  // The length of 2 must not count: the direction is normalised before the start speed is applied,
  // which gives -50 and not -100.
  emitter->overrideDirection.y = MinMaxCurve::FromConstant(-2.0f);
  emitter->bursts = {{0.0f, 5.0f, 5.0f}};
  emitter->Play();
  Step();
  ASSERT_EQ(count(), 5);
  for (const auto& p : renderer->particles) {
    EXPECT_NEAR(p.startSpeed.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.startSpeed.y, -50.0f, 1e-4f) << "a fixed direction at the start speed";
  }
}

TEST_F(UiParticlesTest, QuadsAreRotatedSizedAndTinted) {
  renderer->spriteSize = {10.0f, 5.0f};
  renderer->sizeOverLife = MinMaxCurve::FromConstant(2.0f);
  // Degrees here, while the particle's own angle in Add() is in radians.
  renderer->rotateOverLife = MinMaxCurve::FromConstant(45.0f);
  renderer->colorOverLife = Platform::MinMaxGradient::FromColor({1.0f, 0.5f, 1.0f, 1.0f});
  // The three tints each halve a different channel, so leaving one out would leave that channel at
  // full strength.
  renderer->color = {1.0f, 1.0f, 0.5f, 1.0f};
  renderer->Add(10.0f, 1.5f, std::numbers::pi_v<float> / 4.0f, {0.5f, 1.0f, 1.0f, 1.0f},
                glm::vec3(20.0f, 30.0f, 0.0f), glm::vec3(0.0f));
  // Rebuilt without a step, so the particle still sits where it was added.
  const auto& mesh = renderer->Rebuild();
  ASSERT_EQ(mesh.vertexCount(), 4);
  ASSERT_EQ(mesh.indices().size(), 6u);
  // 45° by the curve plus π/4 of its own: a quarter turn, so (±w, ±h) become (∓h, ±w).
  const float w = 10.0f * 3.0f;
  const float h = 5.0f * 3.0f;
  // A quarter turn takes (x, y) to (-y, x). The first vertex, bottom left at (-w, -h), therefore
  // lands on (h, -w); top left, top right and bottom right follow in that order.
  const glm::vec2 corners[4] = {{h, -w}, {-h, -w}, {-h, w}, {h, w}};
  for (int k = 0; k < 4; ++k) {
    const auto& v = mesh.vertices()[static_cast<size_t>(k)];
    EXPECT_NEAR(v.position.x, 20.0f + corners[k].x, 1e-3f) << k;
    EXPECT_NEAR(v.position.y, 30.0f + corners[k].y, 1e-3f) << k;
    EXPECT_EQ(v.color, Platform::ToBytes({0.5f, 0.5f, 0.5f, 1.0f})) << "all three tints";
  }

  // The same particle, with its turn and size undone: -45° cancels its own π/4, and 1/1.5 times
  // its 1.5 gives 1. With no sprite size the half extents are 20 × 10.
  renderer->spriteSize = {0.0f, 0.0f};
  renderer->rotateOverLife = MinMaxCurve::FromConstant(-45.0f);
  renderer->sizeOverLife = MinMaxCurve::FromConstant(1.0f / 1.5f);
  const auto& plain = renderer->Rebuild();
  ASSERT_EQ(plain.vertexCount(), 4);
  EXPECT_NEAR(plain.vertices()[0].position.x, 20.0f - 20.0f, 1e-3f)
      << "half the renderer's own 40 × 20";
  EXPECT_NEAR(plain.vertices()[0].position.y, 30.0f - 10.0f, 1e-3f);
}

TEST_F(UiParticlesTest, EmitterAndRendererComeFromAPrefabNode) {
  // Comes before the node is made, since the node names its components by text.
  Corvix::RegisterModule();
  // Here both components sit on one object, unlike in the fixture. Bursts are written as x, y, z
  // for time, least and greatest count, and enums as numbers, so an emitShape of 1 has to read
  // back as Circle.
  const Json node = {{"name", "Fx"},
                     {"rect", {{"size", {{"x", 100}, {"y", 100}}}}},
                     {"components",
                      {{{"component", "Corvix.UiParticleRenderer"},
                        {"spriteSize", {{"x", 8}, {"y", 8}}},
                        {"sizeOverLife", {{"mode", 3}, {"constantMin", 1}, {"constantMax", 3}}}},
                       {{"component", "Corvix.UiParticleEmitter"},
                        {"rateOverTime", 0},
                        {"emitShape", 1},
                        {"bursts", {{{"x", 0}, {"y", 2}, {"z", 2}}}},
                        {"startLifetime", {{"mode", 0}, {"constantMax", 0.25}}}}}}};
  Platform::GameObject* fx = Platform::InstantiateNode(node, &canvas().transform(), "test");
  ASSERT_NE(fx, nullptr);
  auto* r = fx->GetComponent<UiParticleRenderer>();
  auto* e = fx->GetComponent<UiParticleEmitter>();
  ASSERT_NE(r, nullptr);
  ASSERT_NE(e, nullptr);
  // Mode 3 picks between the two constants: a second argument of 0.5 lies halfway from 1 to 3.
  EXPECT_FLOAT_EQ(r->sizeOverLife.Evaluate(0.0f, 0.5f), 2.0f);
  EXPECT_EQ(e->emitShape, UiParticleEmitter::EmitShape::Circle);
  int finishedHere = 0;
  r->OnFinished.Subscribe([&] { ++finishedHere; });
  Step(2);
  EXPECT_EQ(r->particles.size(), 2u) << "plays on awake with its burst";
  StepSeconds(0.3);
  EXPECT_EQ(r->particles.size(), 0u);
  EXPECT_EQ(finishedHere, 1);
}

}  // namespace
