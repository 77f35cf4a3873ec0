// The peer scene: one level's worth of physics and logic that any engine can build, so frame
// costs compare on the same work. Built four times in one process: on our engine, on our engine
// with no balls thrown (the engine's and the racers' own frame cost), and on raw Bullet with
// nothing around it, once as Bullet comes (its default world settings) and once given the
// world settings our engine uses (the floor). Prints one line per run and our frame over each
// raw Bullet's.
// Run with: cmake --preset bench && cmake --build build/bench --target kel-peer-bench &&
// build/bench/bench/kel-peer-bench [full|empty|raw|raw-defaults]
// A scene named on the command line runs alone, for a profiler.
//
// [SECTION] heap counting
// [SECTION] the scene, shared by both builds
// [SECTION] on our engine
// [SECTION] on raw Bullet
// [SECTION] measuring
#include <bullet/btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "CountingAllocator.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

// ---- [SECTION] heap counting ---------------------------------------------------------------

namespace {

// CountingAllocator sees every allocation; this tells apart those made for Bullet's requests,
// which go to the engine's pools as in the game (or to the C library under AddressSanitizer).
std::atomic<int64_t> bulletAllocations{0};
const bool bulletPooled = Platform::BulletMemory::Install();

void* BulletAlloc(size_t size) {
  const int64_t before = Bench::Allocations();
  void* block = bulletPooled ? Platform::BulletMemory::Allocate(size) : std::malloc(size);
  bulletAllocations.fetch_add(Bench::Allocations() - before, std::memory_order_relaxed);
  return block;
}
void BulletFree(void* p) {
  if (bulletPooled) {
    Platform::BulletMemory::Free(p);
  } else {
    std::free(p);
  }
}

using namespace Platform;

// ---- [SECTION] the scene, shared by both builds --------------------------------------------

constexpr int kSegments = 6;
constexpr float kSegmentLength = 12.0f;
constexpr std::array<float, 2> kLanes{1.0f, -1.0f};
constexpr float kRacerHeight = 0.9f;  // body centre above what it stands on
constexpr float kTrampolineHeight = 0.3f;
constexpr float kTrampolineZ = 2.0f;
constexpr float kHoopY = 4.0f;
constexpr float kHoopZ = 8.0f;
constexpr int kRimBoxes = 8;
constexpr float kRimRadius = 0.35f;
constexpr float kFinishZ = kSegments * kSegmentLength;
constexpr float kPodiumZ = 6.0f;  // within the finish segment
struct Podium {
  float x, height;
};
constexpr std::array<Podium, 4> kPodiums{
    {{1.0f, 1.0f}, {-1.0f, 0.75f}, {2.4f, 0.5f}, {-2.4f, 0.3f}}};

constexpr float kBallRadius = 0.12f;
constexpr glm::vec3 kThrowOffset{0.0f, 1.0f, 0.3f};
constexpr glm::vec3 kThrowVelocity{0.0f, 5.5f, 4.5f};
constexpr float kThrowInterval = 0.5f;
constexpr float kSecondLaneDelay = 0.25f;
constexpr float kBallLife = 5.0f;
// The engine's tuning, which raw Bullet gets too.
constexpr PhysicsSettings kPhysics{};

constexpr int kWarmupFrames = 120;
constexpr int kMeasuredFrames = 6000;
constexpr int kWindows = 10;
constexpr int kFramesPerSecond = 60;
constexpr float kFixedStep = kPhysics.fixedStep;
// Whole steps a second, for the raw scene's frame-to-step count.
constexpr int kStepsPerSecond = static_cast<int>(1.0f / kFixedStep + 0.5f);
static_assert(kStepsPerSecond * kFixedStep > 0.999f && kStepsPerSecond * kFixedStep < 1.001f,
              "the raw scene steps a whole number of times a second");

/// One static box: a child of its segment, which sits at `origin`.
struct StaticBox {
  int segment = 0;
  glm::vec3 origin{0.0f};
  glm::vec3 local{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 size{1.0f};
  bool trigger = false;
  const char* name = "";

  // As the engine's transform composes it under an unrotated, unscaled parent.
  glm::vec3 world() const { return origin + local; }
};

std::vector<StaticBox> PeerLayout() {
  std::vector<StaticBox> boxes;
  const glm::vec3 groundSize(6.0f, 0.5f, kSegmentLength);
  const glm::vec3 groundAt(0.0f, -0.25f, kSegmentLength / 2);
  for (int s = 0; s < kSegments; ++s) {
    const glm::vec3 origin(0.0f, 0.0f, kSegmentLength * static_cast<float>(s));
    auto add = [&](const char* name, glm::vec3 local, glm::vec3 size, bool trigger = false,
                   glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
      boxes.push_back({s, origin, local, rotation, size, trigger, name});
    };
    add("Ground", groundAt, groundSize);
    for (float x : kLanes)
      add("Trampoline", {x, kTrampolineHeight / 2, kTrampolineZ}, {1.2f, kTrampolineHeight, 1.2f});
    for (float x : kLanes) {
      add("Backboard", {x, kHoopY + 0.4f, kHoopZ + 0.5f}, {1.6f, 1.2f, 0.1f});
      for (int i = 0; i < kRimBoxes; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kRimBoxes;
        // Long side (z) along the ring's tangent (-sin a, 0, cos a).
        add("Rim", {x + kRimRadius * std::cos(a), kHoopY, kHoopZ + kRimRadius * std::sin(a)},
            {0.05f, 0.05f, 0.29f}, false, glm::angleAxis(-a, glm::vec3(0.0f, 1.0f, 0.0f)));
      }
      add("Hoop", {x, kHoopY - 0.13f, kHoopZ}, {0.5f, 0.2f, 0.5f}, true);
    }
  }
  const glm::vec3 finish(0.0f, 0.0f, kFinishZ);
  boxes.push_back(
      {kSegments, finish, groundAt, {1.0f, 0.0f, 0.0f, 0.0f}, groundSize, false, "Ground"});
  for (const Podium& p : kPodiums) {
    boxes.push_back({kSegments,
                     finish,
                     {p.x, p.height / 2, kPodiumZ},
                     {1.0f, 0.0f, 0.0f, 0.0f},
                     {1.2f, p.height, 1.2f},
                     false,
                     "Podium"});
  }
  return boxes;
}

struct Stop {
  float z, base;
};

/// Stops 0..5 are the lane's trampolines, stop 6 its podium.
Stop StopOf(int lane, int stop) {
  if (stop < kSegments)
    return {kSegmentLength * static_cast<float>(stop) + kTrampolineZ,
            kTrampolineHeight + kRacerHeight};
  return {kFinishZ + kPodiumZ, kPodiums[static_cast<size_t>(lane)].height + kRacerHeight};
}

/// Where a racer's body centre is at time t: hopping on its stop, and every 12 s an arc to
/// the next stop in 2 s.
glm::vec3 RacerPosition(int lane, float t) {
  constexpr float kLegTime = 12.0f;
  constexpr float kMoveTime = 2.0f;
  const float x = kLanes[static_cast<size_t>(lane)];
  const float hop = std::abs(std::sin(t)) * 3.0f;
  const int leg = std::min(static_cast<int>(t / kLegTime), kSegments);
  const float u = (t - kLegTime * static_cast<float>(leg)) / kMoveTime;
  const Stop to = StopOf(lane, leg);
  if (leg == 0 || u >= 1.0f)
    return {x, to.base + hop, to.z};
  const Stop from = StopOf(lane, leg - 1);
  const float s = u * u * (3.0f - 2.0f * u);
  const float arc = std::sin(std::numbers::pi_v<float> * u);
  return {x, from.base + (to.base - from.base) * s + 7.0f * arc + hop * (1.0f - arc),
          from.z + (to.z - from.z) * s};
}

/// When a lane's racer throws: every half second, the second lane a quarter second later.
struct ThrowClock {
  float offset = 0.0f;
  int thrown = 0;
  bool Due(float t) const { return t >= offset + kThrowInterval * static_cast<float>(thrown); }
};

ThrowClock ClockOf(int lane) {
  return {lane == 0 ? 0.0f : kSecondLaneDelay, 0};
}

struct Counters {
  int64_t ballFrames = 0;  // live balls summed over the measured frames
  int64_t triggers = 0;
  int64_t contacts = 0;
  int64_t steps = 0;
  bool operator==(const Counters&) const = default;
};

// ---- [SECTION] on our engine ---------------------------------------------------------------

// What the balls saw, reset with each scene (one engine runs at a time).
struct Tally {
  int64_t live = 0;
  int64_t triggers = 0;
  int64_t contacts = 0;
};
Tally g_tally;

class BallProbe : public Component {
 public:
  float diesAt = 0.0f;

  void OnTriggerEnter(Collider&) override { ++g_tally.triggers; }
  void OnCollisionEnter(const Collision& collision) override {
    // Both balls of a ball-ball contact hear of it; one counts it.
    const auto* other = collision.gameObject->GetComponent<BallProbe>();
    if (other == nullptr || InstanceId() < other->InstanceId())
      ++g_tally.contacts;
  }

 protected:
  void Awake() override { ++g_tally.live; }
  void OnDestroy() override { --g_tally.live; }
  // Not Destroy(object, 5): its deadline is a float against the double clock, so a throw on a
  // whole half second can go a frame late; game time keeps it on the frame raw Bullet uses.
  void Update() override {
    if (Time::time() >= diesAt)
      Destroy(&gameObject());
  }
};

class Racer : public Component {
 public:
  int lane = 0;
  bool throws = true;
  std::shared_ptr<const Mesh> ballMesh;
  Material ballMaterial;

 protected:
  void Start() override { clock_ = ClockOf(lane); }
  void Update() override {
    const float t = Time::time();
    transform().localPosition = RacerPosition(lane, t);
    for (; throws && clock_.Due(t); ++clock_.thrown)
      Throw(t);
  }

 private:
  void Throw(float t) {
    GameObject& ball = GameObject::Create("Ball");
    ball.transform().localPosition = transform().localPosition + kThrowOffset;
    ball.transform().localScale = glm::vec3(2.0f * kBallRadius);  // of the unit sphere
    ball.AddComponent<MeshRenderer>(ballMesh, ballMaterial);
    ball.AddComponent<SphereCollider>();
    auto& body = ball.AddComponent<Rigidbody>();
    body.mass = 1.0f;
    body.drag = 0.0f;
    body.angularDrag = 0.0f;
    body.collisionDetectionMode = CollisionDetectionMode::Continuous;
    body.constraints = RigidbodyConstraints::FreezePositionX;
    body.setVelocity(kThrowVelocity);
    ball.AddComponent<BallProbe>().diesAt = t + kBallLife;
  }

  ThrowClock clock_;
};

class EngineScene {
 public:
  explicit EngineScene(bool balls) {
    g_tally = {};
    EngineOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.frameTime = 1.0 / kFramesPerSecond;
    options.echoLog = false;
    options.seed = 1;
    options.physics = kPhysics;
    options.dataDir = std::filesystem::temp_directory_path() / "kel-peer-bench";
    engine_ = std::make_unique<Engine>(options);

    const auto box = Mesh::Procedural("box");
    const Material solid = Material::Lit({0.4f, 0.6f, 0.3f, 1.0f});
    const Material trigger = Material::Unlit({1.0f, 1.0f, 1.0f, 0.2f});
    int segment = -1;
    Transform* parent = nullptr;
    for (const StaticBox& b : PeerLayout()) {
      if (b.segment != segment) {
        segment = b.segment;
        GameObject& s = GameObject::Create(segment < kSegments ? "Segment" : "Finish");
        s.transform().localPosition = b.origin;
        parent = &s.transform();
      }
      GameObject& o = GameObject::Create(b.name, parent);
      o.transform().localPosition = b.local;
      o.transform().localRotation = b.rotation;
      o.transform().localScale = b.size;  // of the unit box
      o.AddComponent<MeshRenderer>(box, b.trigger ? trigger : solid);
      o.AddComponent<BoxCollider>().isTrigger = b.trigger;
    }

    const auto sphere = Mesh::Procedural("sphere");
    for (int lane = 0; lane < static_cast<int>(kLanes.size()); ++lane) {
      GameObject& o = GameObject::Create("Racer");
      auto& racer = o.AddComponent<Racer>();
      racer.lane = lane;
      racer.throws = balls;
      racer.ballMesh = sphere;
      racer.ballMaterial = Material::Lit({0.9f, 0.45f, 0.1f, 1.0f});
    }
  }

  void Frame() { engine_->RunFrame(); }
  int64_t liveBalls() const { return g_tally.live; }
  int64_t steps() const { return std::llround(Time::state().fixedTime / kFixedStep); }
  int64_t triggers() const { return g_tally.triggers; }
  int64_t contacts() const { return g_tally.contacts; }

 private:
  std::unique_ptr<Engine> engine_;
};

// ---- [SECTION] on raw Bullet ---------------------------------------------------------------

btVector3 ToBt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}

/// The same bodies in a bare btDiscreteDynamicsWorld, stepped on the same frames, with the
/// balls thrown and removed on the same frames and the new pairs counted the engine's way.
/// Tuned, the world is set up as the engine sets up its own; otherwise as Bullet comes (every
/// bound refreshed each step, the statics awake), which moves its counters a little.
class RawScene {
 public:
  explicit RawScene(bool tuned) {
    world_.setGravity(ToBt(kPhysics.gravity));
    if (tuned) {
      world_.getSolverInfo().m_numIterations = kPhysics.solverIterations;
      world_.setForceUpdateAllAabbs(false);
    }
    int id = 0;
    for (const StaticBox& b : PeerLayout()) {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(BoxShape(b.size));
      object->setWorldTransform(btTransform(
          btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w), ToBt(b.world())));
      object->setFriction(kPhysics.friction);
      object->setRestitution(kPhysics.restitution);
      if (b.trigger)
        object->setCollisionFlags(object->getCollisionFlags() |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
      object->setUserIndex(++id);
      object->setUserIndex2(b.trigger ? kTrigger : kSolid);
      // Bullet's static group: no static pairs. Tuned, asleep as Bullet keeps its static
      // bodies: with the world's forced bounds updates off, a static's bounds are never
      // refreshed.
      if (tuned)
        object->setActivationState(ISLAND_SLEEPING);
      world_.addCollisionObject(object.get());
      statics_.push_back(std::move(object));
    }
    nextId_ = id + 1;
    ballShape_.calculateLocalInertia(1.0f, ballInertia_);
    pairs_.reserve(256);
    seen_.reserve(256);
  }

  ~RawScene() {
    for (const Ball& b : balls_) {
      if (b.added)
        world_.removeRigidBody(b.body.get());
    }
    for (const auto& o : statics_)
      world_.removeCollisionObject(o.get());
  }

  RawScene(const RawScene&) = delete;
  RawScene& operator=(const RawScene&) = delete;

  void Frame() {
    const float t = static_cast<float>(static_cast<double>(frame_) / kFramesPerSecond);
    const int64_t due = frame_ * kStepsPerSecond / kFramesPerSecond;
    while (steps_ < due) {
      for (Ball& b : balls_) {
        if (!b.added) {
          world_.addRigidBody(b.body.get());
          b.added = true;
        }
      }
      const float part = kFixedStep / static_cast<float>(kPhysics.subSteps);
      for (int i = 0; i < kPhysics.subSteps; ++i)
        world_.stepSimulation(part, 0, part);
      CountNewPairs();
      ++steps_;
    }
    for (int lane = 0; lane < static_cast<int>(kLanes.size()); ++lane) {
      for (; clocks_[static_cast<size_t>(lane)].Due(t); ++clocks_[static_cast<size_t>(lane)].thrown)
        Throw(RacerPosition(lane, t) + kThrowOffset, t + kBallLife);
    }
    // Balls die in the order they were thrown.
    while (!balls_.empty() && t >= balls_.front().diesAt) {
      if (balls_.front().added)
        world_.removeRigidBody(balls_.front().body.get());
      balls_.pop_front();
    }
    ++frame_;
  }

  int64_t liveBalls() const { return static_cast<int64_t>(balls_.size()); }
  int64_t steps() const { return steps_; }
  int64_t triggers() const { return triggers_; }
  int64_t contacts() const { return contacts_; }

 private:
  enum Kind { kSolid = 0, kTrigger = 1, kBall = 2 };
  struct Ball {
    std::unique_ptr<btRigidBody> body;
    float diesAt = 0.0f;
    bool added = false;
  };

  btCollisionShape* BoxShape(const glm::vec3& size) {
    for (const auto& [s, shape] : boxShapes_) {
      if (s == size)
        return shape.get();
    }
    boxShapes_.emplace_back(size, std::make_unique<btBoxShape>(ToBt(0.5f * size)));
    return boxShapes_.back().second.get();
  }

  void Throw(const glm::vec3& at, float diesAt) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &ballShape_, ballInertia_);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), ToBt(at));
    info.m_friction = kPhysics.friction;
    info.m_restitution = kPhysics.restitution;
    auto body = std::make_unique<btRigidBody>(info);
    const btVector3 factor(0.0f, 1.0f, 1.0f);  // x frozen
    body->setLinearFactor(factor);
    body->setLinearVelocity(ToBt(kThrowVelocity) * factor);
    body->setCcdMotionThreshold(kPhysics.ccdMotionFactor * kBallRadius);
    body->setCcdSweptSphereRadius(kPhysics.ccdSweptSphereFactor * kBallRadius);
    body->setUserIndex(nextId_++);
    body->setUserIndex2(kBall);
    balls_.push_back({std::move(body), diesAt, false});
  }

  /// A pair is new when one of its points comes within the engine's touch distance; it lasts
  /// while its manifold keeps any point.
  void CountNewPairs() {
    seen_.clear();
    const int count = dispatcher_.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0)
        continue;
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if (a->getUserIndex2() != kBall && b->getUserIndex2() != kBall)
        continue;
      const int ia = a->getUserIndex(), ib = b->getUserIndex();
      const std::pair<int, int> key = ia < ib ? std::pair(ia, ib) : std::pair(ib, ia);
      const bool known = std::binary_search(pairs_.begin(), pairs_.end(), key);
      bool touching = false;
      for (int p = 0; p < m->getNumContacts() && !touching; ++p)
        touching = m->getContactPoint(p).getDistance() < kPhysics.touchDistance;
      if (!known && !touching)
        continue;
      seen_.push_back(key);
      if (known)
        continue;
      if (a->getUserIndex2() == kTrigger || b->getUserIndex2() == kTrigger) {
        ++triggers_;
      } else {
        ++contacts_;
      }
    }
    std::sort(seen_.begin(), seen_.end());
    pairs_.swap(seen_);
  }

  // The world goes first: it still reaches its objects, dispatcher and broadphase as it goes.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::vector<std::pair<glm::vec3, std::unique_ptr<btBoxShape>>> boxShapes_;
  btSphereShape ballShape_{kBallRadius};
  btVector3 ballInertia_{0.0f, 0.0f, 0.0f};
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::deque<Ball> balls_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};

  std::array<ThrowClock, 2> clocks_{ClockOf(0), ClockOf(1)};
  std::vector<std::pair<int, int>> pairs_, seen_;
  int nextId_ = 1;
  int64_t frame_ = 0;
  int64_t steps_ = 0;
  int64_t triggers_ = 0;
  int64_t contacts_ = 0;
};

// ---- [SECTION] measuring -------------------------------------------------------------------

struct Figures {
  double medianUs = 0.0;  // of the windows' frame times
  double meanUs = 0.0;
  double allocsPerFrame = 0.0;  // Bullet's included
  double bulletPerFrame = 0.0;
  Counters counters;
  std::array<double, kWindows> windowUs{};  // in the order they ran
};

/// One scene's measured frames, run a window at a time so that two scenes can take turns and
/// see the same load on the machine.
template <class Scene>
class Measured {
 public:
  static constexpr int kWindowFrames = kMeasuredFrames / kWindows;

  explicit Measured(Scene& scene) : scene_(scene) {
    for (int i = 0; i < kWarmupFrames; ++i)
      scene_.Frame();
    stepsBefore_ = scene_.steps();
  }

  void RunWindow() {
    using Clock = std::chrono::steady_clock;
    const int64_t all = Bench::Allocations();
    const int64_t bullet = bulletAllocations.load();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kWindowFrames; ++i) {
      scene_.Frame();
      ballFrames_ += scene_.liveBalls();
    }
    const Clock::time_point end = Clock::now();
    allocations_ += Bench::Allocations() - all;
    bulletAllocations_ += bulletAllocations.load() - bullet;
    windowUs_[static_cast<size_t>(windows_++)] =
        std::chrono::duration<double, std::micro>(end - start).count() / kWindowFrames;
  }

  Figures Result() const {
    Figures f;
    std::array<double, kWindows> sorted = windowUs_;
    std::sort(sorted.begin(), sorted.end());
    f.medianUs = 0.5 * (sorted[kWindows / 2 - 1] + sorted[kWindows / 2]);
    for (double us : windowUs_)
      f.meanUs += us / kWindows;
    f.allocsPerFrame = static_cast<double>(allocations_) / kMeasuredFrames;
    f.bulletPerFrame = static_cast<double>(bulletAllocations_) / kMeasuredFrames;
    f.windowUs = windowUs_;
    f.counters = {ballFrames_, scene_.triggers(), scene_.contacts(), scene_.steps() - stepsBefore_};
    return f;
  }

 private:
  Scene& scene_;
  std::array<double, kWindows> windowUs_{};
  int windows_ = 0;
  int64_t stepsBefore_ = 0;
  int64_t ballFrames_ = 0;
  int64_t allocations_ = 0;
  int64_t bulletAllocations_ = 0;
};

void Print(const char* name, const Figures& f) {
  std::printf(
      "%-20s frames %d  steps %lld  µs/frame %.2f median, %.2f mean  balls in flight %.2f  "
      "triggers %lld  ball contacts %lld  allocs/frame %.2f (Bullet's %.2f)\n",
      name, kMeasuredFrames, static_cast<long long>(f.counters.steps), f.medianUs, f.meanUs,
      static_cast<double>(f.counters.ballFrames) / kMeasuredFrames,
      static_cast<long long>(f.counters.triggers), static_cast<long long>(f.counters.contacts),
      f.allocsPerFrame, f.bulletPerFrame);
}

/// Our frame over another's: each of our windows ran next to one of theirs, so the window by
/// window ratios see the same load.
void PrintRatio(const char* name, const Figures& ours, const Figures& theirs) {
  std::array<double, kWindows> paired{};
  for (size_t w = 0; w < paired.size(); ++w)
    paired[w] = ours.windowUs[w] / theirs.windowUs[w];
  std::sort(paired.begin(), paired.end());
  std::printf(
      "full scene / %s: %.2fx median, %.2fx mean, %.2fx window by window (median of the %d "
      "side-by-side pairs); counters %s\n",
      name, ours.medianUs / theirs.medianUs, ours.meanUs / theirs.meanUs,
      0.5 * (paired[kWindows / 2 - 1] + paired[kWindows / 2]), kWindows,
      ours.counters == theirs.counters ? "identical" : "differ");
}

}  // namespace

template <class Scene, class... Args>
Figures RunAlone(Args... args) {
  Scene scene(args...);
  Measured<Scene> run(scene);
  for (int w = 0; w < kWindows; ++w)
    run.RunWindow();
  return run.Result();
}

int main(int argc, char** argv) {
  btAlignedAllocSetCustom(BulletAlloc, BulletFree);
  if (argc > 1) {
    const std::string_view only = argv[1];
    if (only == "full") {
      Print("engine, full scene", RunAlone<EngineScene>(true));
    } else if (only == "empty") {
      Print("engine, no balls", RunAlone<EngineScene>(false));
    } else if (only == "raw") {
      Print("raw Bullet, tuned", RunAlone<RawScene>(true));
    } else if (only == "raw-defaults") {
      Print("raw Bullet, defaults", RunAlone<RawScene>(false));
    } else {
      std::fprintf(stderr, "usage: %s [full|empty|raw|raw-defaults]\n", argv[0]);
      return 2;
    }
    return 0;
  }
  const std::vector<StaticBox> layout = PeerLayout();
  const auto triggers =
      std::count_if(layout.begin(), layout.end(), [](const StaticBox& b) { return b.trigger; });
  std::printf(
      "peer scene: %lld static boxes, %lld triggers, %zu racers; %d warm-up and %d "
      "measured frames of 1/%d s, physics at %d Hz\n",
      static_cast<long long>(layout.size()) - triggers, static_cast<long long>(triggers),
      kLanes.size(), kWarmupFrames, kMeasuredFrames, kFramesPerSecond, kStepsPerSecond);

  // One engine at a time; the full scene and the raw Bullet worlds take turns window by window,
  // so their ratios hold on a busy machine.
  const Figures empty = RunAlone<EngineScene>(false);
  Figures full, tuned, defaults;
  {
    EngineScene engineScene(true);
    RawScene tunedScene(true);
    RawScene defaultScene(false);
    Measured<EngineScene> engineRun(engineScene);
    Measured<RawScene> tunedRun(tunedScene);
    Measured<RawScene> defaultRun(defaultScene);
    for (int w = 0; w < kWindows; ++w) {
      engineRun.RunWindow();
      tunedRun.RunWindow();
      defaultRun.RunWindow();
    }
    full = engineRun.Result();
    tuned = tunedRun.Result();
    defaults = defaultRun.Result();
  }
  Print("engine, full scene", full);
  Print("engine, no balls", empty);
  Print("raw Bullet, defaults", defaults);
  Print("raw Bullet, tuned", tuned);
  PrintRatio("raw Bullet, defaults", full, defaults);
  PrintRatio("raw Bullet, tuned", full, tuned);
  return 0;
}
