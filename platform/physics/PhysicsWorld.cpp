#include "platform/physics/PhysicsWorld.h"

#include <bullet/btBulletCollisionCommon.h>
#include <bullet/btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/object/ScratchList.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"

namespace Platform {

namespace {

// Before main, so every block Bullet ever has comes from the same allocator.
[[maybe_unused]] const bool bulletPooled = BulletMemory::Install();

/// The layer matrix, and no pair of two static colliders: every layer bit is in use, so
/// Bullet's own static filter group is not free, and without this each pair of touching static
/// boxes keeps a manifold that is updated every step and reported as a collision.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
      return false;
    return !Fixed(a) || !Fixed(b);
  }
  // Bullet flags a kinematic body static too (it has no mass); that one still meets statics.
  static bool Fixed(const btBroadphaseProxy* p) {
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o != nullptr && o->isStaticObject() && !o->isKinematicObject();
  }
};

PhysicsSettings RunSettings() {
  const Engine* engine = Engine::Current();
  return engine != nullptr ? engine->options().physics : PhysicsSettings{};
}

}  // namespace

PhysicsWorld::PhysicsWorld()
    : settings_(RunSettings()),
      pairFilter_(std::make_unique<PairFilter>()),
      config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      sync_(*world_, settings_, layers_),
      contacts_(settings_.touchDistance) {
  world_->setGravity(ToBt(settings_.gravity));
  world_->getSolverInfo().m_numIterations = std::max(settings_.solverIterations, 1);
  world_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
  // Static bounds change only when the sync moves a static, which updates them itself.
  world_->setForceUpdateAllAabbs(false);
  if (Resources::Current() == nullptr)
    return;
  if (auto asset = Resources::Load<JsonAsset>("Configs/Physics")) {
    layers_.Apply(asset->document);
  } else {
    Log::Warning("[Physics] No Configs/Physics; only the default layers exist");
  }
}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    sync_.Remove(*c);
    c->registered_ = false;
  }
}

PhysicsWorld& PhysicsWorld::Get() {
  return EngineState<PhysicsWorld>();
}

void PhysicsWorld::Register(Collider& c) {
  if (c.registered_)
    return;
  c.registered_ = true;
  colliders_.push_back(&c);
}

void PhysicsWorld::Unregister(Collider& c) {
  if (!c.registered_)
    return;
  sync_.Remove(c);
  c.registered_ = false;
  std::erase(colliders_, &c);
  contacts_.Forget(c.InstanceId());
}

void PhysicsWorld::Sync() {
  // No game code runs in the sync: each ancestor's pose is checked once, not once per collider
  // under it.
  const Transform::TrustedPoses trusted;
  ScratchList<Collider*> list;
  std::vector<Collider*>& gone = *list;
  sync_.Sync(colliders_, gone);
  for (Collider* c : gone)
    Unregister(*c);
}

void PhysicsWorld::Step(float dt) {
  Sync();
  if (dt <= 0.0f)
    return;
  sync_.KeepPreStepVelocities();
  // Whole steps of exactly their length: Bullet's own sub-stepping carries rounded remainders
  // over from one step to the next.
  const int subSteps = std::max(settings_.subSteps, 1);
  const float part = subSteps == 1 ? dt : dt / static_cast<float>(subSteps);
  for (int i = 0; i < subSteps; ++i)
    world_->stepSimulation(part, 0, part);
  sync_.WriteBack();
  contacts_.Deliver(*dispatcher_);
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
  settings_.gravity = g;
  world_->setGravity(ToBt(g));
}

btCollisionWorld& PhysicsWorld::QueryWorld() {
  if (queryBatches_ == 0 || !batchSynced_) {
    Sync();
    batchSynced_ = queryBatches_ > 0;
  }
  return *world_;
}

void PhysicsWorld::CloseBatch() {
  if (--queryBatches_ == 0)
    batchSynced_ = false;
}

// ---- the public face: stepping and gravity ------------------------------------------------

namespace Physics {

void Simulate(float dt) {
  PhysicsWorld::Get().Step(dt);
}

void SyncTransforms() {
  PhysicsWorld::Get().Sync();
}

const PhysicsSettings& settings() {
  return PhysicsWorld::Get().settings();
}

glm::vec3 gravity() {
  return PhysicsWorld::Get().settings().gravity;
}

void setGravity(const glm::vec3& g) {
  PhysicsWorld::Get().setGravity(g);
}

}  // namespace Physics

}  // namespace Platform
