#include "platform/physics/Physics.h"
#include "platform/scene/Guarded.h"
#include "platform/scene/World.h"

#include <bullet/btBulletCollisionCommon.h>
#include <bullet/btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/object/ScratchList.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/Colliders.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Platform {

namespace {

// Before main, so every block Bullet ever has comes from the same allocator.
[[maybe_unused]] const bool bulletPooled = BulletMemory::Install();

constexpr int kLayerCount = 32;
constexpr int kIgnoreRaycastLayer = 2;
/// A manifold point this close counts as touching; the pair then lasts while Bullet keeps any
/// point (its breaking threshold is wider), so a resting body does not re-enter every step.
constexpr float kTouchDistance = 0.005f;

btVector3 ToBt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

bool Near(const glm::vec3& a, const glm::vec3& b) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(1e-6f)));
}
// Component by component, as for positions: a dot product near 1 cannot tell a body's own
// slightly unnormalised pose from a small turn by code at float precision.
bool Near(const glm::quat& a, const glm::quat& b) {
  const glm::vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
  const glm::vec4 s(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);  // q and -q turn alike
  return glm::all(glm::lessThanEqual(glm::abs(d), glm::vec4(1e-6f))) ||
         glm::all(glm::lessThanEqual(glm::abs(s), glm::vec4(1e-6f)));
}

/// Asks for the first `lines` cache lines of an object.
void Prefetch(const void* object, int lines) {
  if (object == nullptr)
    return;  // a collider not synced yet has no body: no offset from null
  const auto* at = static_cast<const char*>(object);
  for (int i = 0; i < lines; ++i)
    __builtin_prefetch(at + 64 * i);
}

bool Alive(const Ref<Collider>& c) {
  return c && c->isActiveAndEnabled();
}

int ClampLayer(int layer) {
  return layer >= 0 && layer < kLayerCount ? layer : 0;
}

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

}  // namespace

/// Collision shapes by kind and size, one for all bodies of that shape (every ball of a kind
/// shares one sphere); an entry goes once its last body has gone.
class ShapeCache {
 public:
  /// A sphere of radius `size.x`, or a box of half sizes `size`.
  std::shared_ptr<btCollisionShape> Get(bool sphere, const glm::vec3& size) {
    const Key key{sphere, size.x, sphere ? 0.0f : size.y, sphere ? 0.0f : size.z};
    auto [it, added] = shapes_.try_emplace(key);
    if (added) {
      if (sphere) {
        it->second = std::make_shared<btSphereShape>(key.x);
      } else {
        it->second = std::make_shared<btBoxShape>(btVector3(key.x, key.y, key.z));
      }
    }
    return it->second;
  }
  /// Forgets the shapes no body uses any more.
  void Sweep() {
    std::erase_if(shapes_, [](const auto& entry) { return entry.second.use_count() == 1; });
  }

 private:
  struct Key {
    bool sphere;
    float x, y, z;
    auto operator<=>(const Key&) const = default;
  };
  std::map<Key, std::shared_ptr<btCollisionShape>> shapes_;
};

class PhysicsWorld;
bool ApplyLayerSettingsTo(PhysicsWorld& w, const Json& document);

/// The Bullet side of one collider, built from its fields at the next sync. What every sync
/// reads comes first, in the first two cache lines.
struct alignas(64) PhysicsBody {
  // What the Bullet object was built from; a difference rebuilds it.
  Collider::ShapeDesc shapeDesc;
  glm::vec3 center{0.0f};
  glm::vec3 scale{1.0f};
  int layer = 0;
  bool kinematic = false;
  bool trigger = false;  // as the Bullet object's flags have it
  uint64_t matrixVersion = 0;

  // The sync's short cuts: while the transform's pose stamp stands, the scale and pose it found
  // last time still hold; while the object's components version stands, so does the driving
  // body.
  uint64_t syncedPose = 0;
  uint64_t syncedComponents = 0;
  Rigidbody* syncedBody = nullptr;

  btRigidBody* rigid = nullptr;  // `object` when a Rigidbody drives it
  std::unique_ptr<btCollisionObject> object;
  // The pose last written to (or read from) the transform: anything else is a move by code.
  glm::vec3 writtenPos{0.0f};
  glm::quat writtenRot{1.0f, 0.0f, 0.0f, 0.0f};

  Ref<Rigidbody> rb;
  float mass = 0.0f;
  std::shared_ptr<btCollisionShape> shape;  // shared with every body of the same shape
  std::unique_ptr<btCompoundShape> compound;

  // The body fields as last given to Bullet; the same ones are not given again.
  struct Applied {
    float drag = 0.0f, angularDrag = 0.0f, fixedDeltaTime = 0.0f;
    int constraints = 0;
    bool useGravity = false;
    CollisionDetectionMode mode = CollisionDetectionMode::Discrete;
    glm::vec3 gravity{0.0f};
    bool operator==(const Applied&) const = default;
  };
  std::optional<Applied> applied;

  // The poses of the last two steps, for interpolation.
  glm::vec3 prevPos{0.0f}, currPos{0.0f};
  glm::quat prevRot{1.0f, 0.0f, 0.0f, 0.0f}, currRot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 preStepVelocity{0.0f};

  // The object first: it points at the shapes.
  ~PhysicsBody() { object.reset(); }
  PhysicsBody() = default;
  PhysicsBody(const PhysicsBody&) = delete;
  PhysicsBody& operator=(const PhysicsBody&) = delete;

  bool dynamic() const { return rigid != nullptr && !kinematic; }
};

class PhysicsWorld {
 public:
  PhysicsWorld()
      : config_(std::make_unique<btDefaultCollisionConfiguration>()),
        dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
        broadphase_(std::make_unique<btDbvtBroadphase>()),
        solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
        world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                         solver_.get(), config_.get())) {
    world_->setGravity(ToBt(gravity_));
    world_->getPairCache()->setOverlapFilterCallback(&pairFilter_);
    // Static bounds change only when the sync moves a static, which updates them itself.
    world_->setForceUpdateAllAabbs(false);
    // Room for a busy level's contacts up front, rather than a growth now and then in play.
    pairs_.reserve(256);
    currentPairs_.reserve(256);
    freshContacts_.reserve(64);
    bodies_.reserve(64);
    names_[0] = "Default";
    names_[kIgnoreRaycastLayer] = "Ignore Raycast";
    if (Resources::Current() == nullptr)
      return;
    if (auto asset = Resources::Load<JsonAsset>("Configs/Physics")) {
      ApplyLayerSettingsTo(*this, asset->document);
    } else {
      Log::Warning("[Physics] No Configs/Physics; only the default layers exist");
    }
  }

  ~PhysicsWorld() {
    for (Collider* c : colliders_) {
      RemoveFromWorld(*c);
      c->body_.reset();
      c->registered_ = false;
    }
  }

  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld& Get();

  void Register(Collider& c) {
    if (c.registered_)
      return;
    c.registered_ = true;
    colliders_.push_back(&c);
  }

  void Unregister(Collider& c) {
    if (!c.registered_)
      return;
    RemoveFromWorld(c);
    c.body_.reset();
    shapes_.Sweep();
    c.registered_ = false;
    std::erase(colliders_, &c);
    std::erase(bodies_, &c);
    const uint64_t id = c.InstanceId();
    std::erase_if(pairs_, [id](const auto& p) { return p.first == id || p.second == id; });
  }

  void Sync() {
    // No game code runs in the loop: each ancestor's pose is checked once, not once per collider
    // under it.
    const Transform::TrustedPoses trusted;
    ScratchList<Collider*> list;
    std::vector<Collider*>& gone = *list;
    bodies_.clear();
    const size_t count = colliders_.size();
    for (size_t i = 0; i < count; ++i) {
      // The colliders, their objects, transforms and bodies lie all over the heap; fetching
      // the next ones' while this one is synced keeps the loop from waiting on memory. Each
      // step ahead reads pointers the step before fetched.
      if (i + 8 < count)
        Prefetch(colliders_[i + 8], 2);
      if (i + 4 < count) {
        const Collider& next = *colliders_[i + 4];
        Prefetch(&next.gameObject(), 3);
        Prefetch(next.body_.get(), 2);
      }
      if (i + 2 < count)
        Prefetch(&colliders_[i + 2]->transform(), 4);
      Collider* c = colliders_[i];
      if (!c->isActiveAndEnabled()) {
        gone.push_back(c);  // destroyed this frame: out of the world before anything else
        continue;
      }
      SyncOne(*c);
      if (c->body_->rigid != nullptr)
        bodies_.push_back(c);
    }
    for (Collider* c : gone)
      Unregister(*c);
  }

  void Step(float dt) {
    Sync();
    if (dt <= 0.0f)
      return;
    // A static's velocity stays 0; only bodies are visited.
    for (Collider* c : bodies_) {
      PhysicsBody& b = *c->body_;
      b.preStepVelocity = ToGlm(b.rigid->getLinearVelocity());
    }
    world_->stepSimulation(dt, 0, dt);
    for (Collider* c : bodies_)
      WriteBack(*c);
    DeliverEvents();
  }

  glm::vec3 gravity() const { return gravity_; }
  void setGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
  }

  // ---- layers ----
  std::array<std::string, kLayerCount> names_;
  std::array<uint32_t, kLayerCount> ignore_{};
  uint64_t matrixVersion_ = 1;

  int NameToLayer(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i) {
      if (!names_[i].empty() && names_[i] == name)
        return i;
    }
    return -1;
  }

  // ---- queries ----
  /// Brings the world up to date for a query; inside a batch only the first time.
  void SyncForQuery() {
    if (queryBatches_ > 0 && batchSynced_)
      return;
    Sync();
    batchSynced_ = queryBatches_ > 0;
  }
  void OpenBatch() { ++queryBatches_; }
  void CloseBatch() {
    if (--queryBatches_ == 0)
      batchSynced_ = false;
  }

  void OverlapSphere(const glm::vec3& center, float radius, int mask,
                     std::vector<Collider*>& found) {
    found.clear();
    SyncForQuery();
    btSphereShape shape(std::max(radius, 0.0f));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Callback : btCollisionWorld::ContactResultCallback {
      explicit Callback(std::vector<Collider*>& out) : found(out) {}
      const btCollisionObject* probe = nullptr;
      int mask = 0;
      std::vector<Collider*>& found;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & mask) != 0;
      }
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                               const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0.0f)
          return 0;
        const btCollisionObject* other =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        auto* c = static_cast<Collider*>(other->getUserPointer());
        if (c != nullptr && c->isActiveAndEnabled() &&
            std::find(found.begin(), found.end(), c) == found.end())
          found.push_back(c);
        return 0;
      }
    } callback(found);
    callback.probe = &probe;
    callback.mask = mask;
    world_->contactTest(&probe, callback);
  }

  bool Raycast(const Ray& ray, float maxDistance, int mask, RaycastHit& hit) {
    SyncForQuery();
    const float length = glm::length(ray.direction);
    if (length <= 0.0f || maxDistance <= 0.0f)
      return false;
    const glm::vec3 dir = ray.direction / length;
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + dir * maxDistance);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
      int mask = 0;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* c = static_cast<const Collider*>(o->getUserPointer());
        return (proxy->m_collisionFilterGroup & mask) != 0 && o->hasContactResponse() &&
               c != nullptr && c->isActiveAndEnabled();
      }
    } callback(from, to);
    callback.mask = mask;
    world_->rayTest(from, to, callback);
    if (!callback.hasHit())
      return false;
    hit.collider = static_cast<Collider*>(callback.m_collisionObject->getUserPointer());
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = ToGlm(callback.m_hitNormalWorld);
    hit.distance = callback.m_closestHitFraction * maxDistance;
    return true;
  }

  const std::vector<Collider*>& colliders() const { return colliders_; }

 private:
  void RemoveFromWorld(Collider& c) {
    if (!c.body_ || !c.body_->object)
      return;
    if (c.body_->rigid != nullptr) {
      world_->removeRigidBody(c.body_->rigid);
    } else {
      world_->removeCollisionObject(c.body_->object.get());
    }
  }

  static Rigidbody* DrivingBody(Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    if (rb == nullptr)
      return nullptr;
    // One collider per body: the first on the object; further ones stay static.
    return c.gameObject().GetComponent<Collider>() == &c ? rb : nullptr;
  }

  void SyncOne(Collider& c) {
    PhysicsBody* known = c.body_.get();
    Transform& t = c.transform();
    const uint64_t pose = t.poseStamp();
    const uint64_t components = c.gameObject().componentsVersion();
    const Collider::ShapeDesc desc = c.Shape();
    const int layer = ClampLayer(c.gameObject().layer());
    // Most colliders are statics nobody touched: the same pose, components, fields and layer
    // as last time leave nothing to do.
    if (known != nullptr && known->rigid == nullptr && known->syncedPose == pose &&
        known->syncedComponents == components && known->syncedBody == nullptr &&
        known->trigger == c.isTrigger && known->center == c.center && known->layer == layer &&
        known->matrixVersion == matrixVersion_ && known->shapeDesc == desc)
      return;
    const bool unmoved = known != nullptr && known->syncedPose == pose;
    Rigidbody* rb = known != nullptr && known->syncedComponents == components ? known->syncedBody
                                                                              : DrivingBody(c);
    const glm::vec3 scale = unmoved ? known->scale : glm::abs(t.lossyScale());
    PhysicsBody* b = known;
    if (b == nullptr || b->shapeDesc != desc || !Near(b->center, c.center) ||
        !Near(b->scale, scale) || b->rb.get() != rb || (rb && rb->isKinematic != b->kinematic) ||
        b->layer != layer || b->matrixVersion != matrixVersion_) {
      Build(c, rb, desc, scale, layer);
      b = c.body_.get();
    }
    btCollisionObject& o = *b->object;

    if (b->trigger != c.isTrigger) {
      const int flags = o.getCollisionFlags();
      o.setCollisionFlags(c.isTrigger ? (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                                      : (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE));
      b->trigger = c.isTrigger;
      if (b->rigid != nullptr)
        o.activate(true);
    }
    if (rb != nullptr)
      ApplyBodyFields(*rb, *b);

    // Poses: a move target, or a transform moved by code, goes into the world. A transform
    // whose pose has not been recomputed since the last look has not moved.
    const bool samePose = unmoved && b == known && rb == nullptr;
    glm::vec3 pos = samePose ? b->writtenPos : t.position();
    glm::quat rot = samePose ? b->writtenRot : t.rotation();
    bool moved = !samePose && (!Near(pos, b->writtenPos) || !Near(rot, b->writtenRot));
    if (rb != nullptr && rb->hasMoveTarget_) {
      rb->hasMoveTarget_ = false;
      pos = rb->moveTarget_;
      t.setPosition(pos);
      moved = true;
    }
    if (moved) {
      const btTransform placed(ToBt(rot), ToBt(pos));
      o.setWorldTransform(placed);
      o.setInterpolationWorldTransform(placed);
      b->writtenPos = t.position();
      b->writtenRot = t.rotation();
      b->prevPos = b->currPos = pos;
      b->prevRot = b->currRot = rot;
      if (b->rigid == nullptr) {
        world_->updateSingleAabb(&o);
      } else {
        o.activate(true);
      }
    }
    // Only a move recomputes the pose, and so its stamp.
    b->syncedPose = moved ? t.poseStamp() : pose;
    b->syncedComponents = components;
    b->syncedBody = rb;
  }

  void ApplyBodyFields(Rigidbody& rb, PhysicsBody& b) {
    btRigidBody& body = *b.rigid;
    if (!b.kinematic && rb.mass != b.mass) {
      const float mass = std::max(rb.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      body.setMassProps(mass, inertia);
      body.updateInertiaTensor();
      b.mass = rb.mass;
    }
    const PhysicsBody::Applied fields{rb.drag,        rb.angularDrag, Time::fixedDeltaTime(),
                                      rb.constraints, rb.useGravity,  rb.collisionDetectionMode,
                                      gravity_};
    if (b.applied == fields)
      return;
    b.applied = fields;
    const float dt = std::max(fields.fixedDeltaTime, 1e-4f);
    auto damping = [dt](float drag) {
      return std::clamp(1.0f - std::pow(1.0f + std::max(drag, 0.0f) * dt, -1.0f / dt), 0.0f, 1.0f);
    };
    body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    const int k = rb.constraints;
    using namespace RigidbodyConstraints;
    body.setLinearFactor(btVector3((k & FreezePositionX) ? 0 : 1, (k & FreezePositionY) ? 0 : 1,
                                   (k & FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((k & FreezeRotationX) ? 0 : 1, (k & FreezeRotationY) ? 0 : 1,
                                    (k & FreezeRotationZ) ? 0 : 1));
    body.setGravity(rb.useGravity && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (rb.collisionDetectionMode == CollisionDetectionMode::Continuous) {
      const Collider::ShapeDesc& d = b.shapeDesc;
      const float extent = d.sphere ? d.extents.x * std::max({b.scale.x, b.scale.y, b.scale.z})
                                    : std::min({d.extents.x * b.scale.x, d.extents.y * b.scale.y,
                                                d.extents.z * b.scale.z});
      body.setCcdMotionThreshold(0.5f * extent);
      body.setCcdSweptSphereRadius(0.9f * extent);
    } else {
      body.setCcdMotionThreshold(0.0f);
      body.setCcdSweptSphereRadius(0.0f);
    }
  }

  void Build(Collider& c, Rigidbody* rb, const Collider::ShapeDesc& desc, const glm::vec3& scale,
             int layer) {
    btVector3 keptVelocity(0, 0, 0), keptAngular(0, 0, 0);
    bool keep = false;
    const bool replaces = c.body_ != nullptr;
    if (c.body_ && c.body_->rigid != nullptr) {
      keptVelocity = c.body_->rigid->getLinearVelocity();
      keptAngular = c.body_->rigid->getAngularVelocity();
      keep = true;
    }
    RemoveFromWorld(c);
    auto b = std::make_unique<PhysicsBody>();
    b->shapeDesc = desc;
    b->center = c.center;
    b->scale = scale;
    b->layer = layer;
    b->matrixVersion = matrixVersion_;
    b->rb = Ref<Rigidbody>(rb);
    b->kinematic = rb != nullptr && rb->isKinematic;
    if (desc.sphere) {
      const float radius = std::max(desc.extents.x, 1e-4f) * std::max({scale.x, scale.y, scale.z});
      b->shape = shapes_.Get(true, glm::vec3(radius, 0.0f, 0.0f));
    } else {
      b->shape = shapes_.Get(false, glm::max(desc.extents * scale, 1e-4f));
    }
    btCollisionShape* shape = b->shape.get();
    if (c.center != glm::vec3(0.0f)) {
      b->compound = std::make_unique<btCompoundShape>();
      b->compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(c.center * scale)),
                                 b->shape.get());
      shape = b->compound.get();
    }

    const glm::vec3 pos = c.transform().position();
    const glm::quat rot = c.transform().rotation();
    const btTransform pose(ToBt(rot), ToBt(pos));
    b->writtenPos = b->prevPos = b->currPos = pos;
    b->writtenRot = b->prevRot = b->currRot = rot;
    const int group = static_cast<int>(1u << layer);
    const int mask = static_cast<int>(~ignore_[layer]);

    if (rb != nullptr) {
      const float mass = b->kinematic ? 0.0f : std::max(rb->mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (mass > 0.0f)
        shape->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
      info.m_startWorldTransform = pose;
      info.m_friction = 0.6f;
      info.m_restitution = 0.0f;
      auto body = std::make_unique<btRigidBody>(info);
      b->rigid = body.get();
      b->mass = rb->mass;
      if (b->kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
      }
      b->object = std::move(body);
      b->object->setUserPointer(&c);
      c.body_ = std::move(b);
      PhysicsBody& built = *c.body_;
      world_->addRigidBody(built.rigid, group, mask);
      ApplyBodyFields(*rb, built);
      btRigidBody& r = *built.rigid;
      const btVector3 factor = r.getLinearFactor();
      if (keep) {
        r.setLinearVelocity(keptVelocity * factor);
        r.setAngularVelocity(keptAngular * r.getAngularFactor());
      } else if (!built.kinematic) {
        r.setLinearVelocity(ToBt(rb->pendingVelocity_) * factor);
        r.setAngularVelocity(ToBt(rb->pendingAngular_) * r.getAngularFactor());
      }
      if (!built.kinematic) {
        r.applyCentralForce(ToBt(rb->pendingForce_));
        r.applyCentralImpulse(ToBt(rb->pendingImpulse_));
      }
      rb->pendingForce_ = rb->pendingImpulse_ = glm::vec3(0.0f);
      if (c.gameObject().GetComponent<Collider>() == &c &&
          c.gameObject().GetComponents<Collider>().size() > 1)
        Log::Warning("[Physics] \"" + c.gameObject().name() +
                     "\": a Rigidbody moves only its first collider; the others stay static");
    } else {
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape);
      object->setWorldTransform(pose);
      object->setFriction(0.6f);
      object->setUserPointer(&c);
      b->object = std::move(object);
      c.body_ = std::move(b);
      // Asleep, as Bullet keeps its own static bodies: its bounds are not refreshed every
      // step, and no pair of it with a sleeping body is tested.
      c.body_->object->setActivationState(ISLAND_SLEEPING);
      world_->addCollisionObject(c.body_->object.get(), group, mask);
    }
    if (c.isTrigger)
      c.body_->object->setCollisionFlags(c.body_->object->getCollisionFlags() |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c.body_->trigger = c.isTrigger;
    if (replaces)
      shapes_.Sweep();
  }

  void WriteBack(Collider& c) {
    PhysicsBody& b = *c.body_;
    if (!b.dynamic())
      return;
    const btTransform& t = b.rigid->getWorldTransform();
    const glm::vec3 pos = ToGlm(t.getOrigin());
    const glm::quat rot = ToGlm(t.getRotation());
    b.prevPos = b.currPos;
    b.prevRot = b.currRot;
    b.currPos = pos;
    b.currRot = rot;
    c.transform().setPosition(pos);
    c.transform().setRotation(rot);
    b.writtenPos = c.transform().position();
    b.writtenRot = c.transform().rotation();
  }

  struct Contact {
    Ref<Collider> a, b;
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normalOnB{0.0f};  // from b towards a
    glm::vec3 velA{0.0f}, velB{0.0f};
  };

  void DeliverEvents() {
    // The lists of this step are kept between steps, so a step allocates nothing once they have
    // grown; swapped out while in use, in case a handler ends up here again.
    std::vector<std::pair<uint64_t, uint64_t>> current;
    std::vector<Contact> fresh;
    current.swap(currentPairs_);
    fresh.swap(freshContacts_);
    current.clear();
    fresh.clear();
    const int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
      btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0)
        continue;
      auto* ca = static_cast<Collider*>(m->getBody0()->getUserPointer());
      auto* cb = static_cast<Collider*>(m->getBody1()->getUserPointer());
      if (ca == nullptr || cb == nullptr)
        continue;
      const uint64_t ia = ca->InstanceId(), ib = cb->InstanceId();
      const std::pair<uint64_t, uint64_t> key = ia < ib ? std::pair(ia, ib) : std::pair(ib, ia);
      const bool known = std::binary_search(pairs_.begin(), pairs_.end(), key);
      int touching = -1;
      for (int p = 0; p < m->getNumContacts() && touching < 0; ++p) {
        if (m->getContactPoint(p).getDistance() < kTouchDistance)
          touching = p;
      }
      if (!known && touching < 0)
        continue;
      current.push_back(key);
      if (known)
        continue;
      const btManifoldPoint& pt = m->getContactPoint(touching);
      Contact contact;
      contact.a = Ref<Collider>(ca);
      contact.b = Ref<Collider>(cb);
      contact.trigger = ca->isTrigger || cb->isTrigger;
      contact.point = 0.5f * (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB()));
      contact.normalOnB = ToGlm(pt.m_normalWorldOnB);
      contact.velA = ca->body_->preStepVelocity;
      contact.velB = cb->body_->preStepVelocity;
      fresh.push_back(std::move(contact));
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
    pairs_.swap(current);
    currentPairs_.swap(current);  // the last step's pairs: their room serves the next step

    for (const Contact& contact : fresh) {
      if (contact.trigger) {
        DeliverTrigger(contact.a, contact.b);
        DeliverTrigger(contact.b, contact.a);
      } else {
        DeliverCollision(contact.a, contact.b, contact.point, contact.normalOnB,
                         contact.velA - contact.velB);
        DeliverCollision(contact.b, contact.a, contact.point, -contact.normalOnB,
                         contact.velB - contact.velA);
      }
    }
    fresh.clear();
    freshContacts_.swap(fresh);
  }

  /// Every enabled component of self's object, while both sides are still alive.
  template <class Fn>
  static void ForEachReceiver(const Ref<Collider>& self, const Ref<Collider>& other, Fn&& fn) {
    if (!Alive(self) || !Alive(other))
      return;
    // One list per depth of deliveries in progress (a handler may make more), kept for reuse.
    static std::vector<std::vector<Ref<Component>>> lists;
    static size_t depth = 0;
    if (lists.size() <= depth)
      lists.resize(depth + 1);
    std::vector<Ref<Component>> receivers;
    receivers.swap(lists[depth]);
    receivers.clear();
    for (const auto& owned : self->gameObject().components())
      receivers.emplace_back(owned.get());
    struct Restore {
      std::vector<Ref<Component>>& list;
      size_t at;
      ~Restore() {
        depth = at;
        list.clear();
        lists[at].swap(list);  // by index: a deeper delivery may have grown `lists`
      }
    } restore{receivers, depth++};
    for (const Ref<Component>& ref : receivers) {
      if (!Alive(self) || !Alive(other))
        return;
      Component* c = ref.get();
      if (c != nullptr && c->isActiveAndEnabled() && dynamic_cast<Transform*>(c) == nullptr)
        fn(*c);
    }
  }

  static void DeliverTrigger(const Ref<Collider>& self, const Ref<Collider>& other) {
    ForEachReceiver(self, other, [&](Component& c) {
      Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*other.get()); });
    });
  }

  static void DeliverCollision(const Ref<Collider>& self, const Ref<Collider>& other,
                               const glm::vec3& point, const glm::vec3& normal,
                               const glm::vec3& relative) {
    ForEachReceiver(self, other, [&](Component& c) {
      Collision collision;
      collision.collider = other.get();
      collision.rigidbody = other->attachedRigidbody();
      collision.gameObject = &other->gameObject();
      collision.point = point;
      collision.normal = normal;
      collision.relativeVelocity = relative;
      Guarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(collision); });
    });
  }

  PairFilter pairFilter_;  // outlives the world that calls it
  ShapeCache shapes_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<Collider*> colliders_;
  // The colliders a Rigidbody drives, as of the last sync.
  std::vector<Collider*> bodies_;
  // The pairs in contact after the last step, sorted.
  std::vector<std::pair<uint64_t, uint64_t>> pairs_;
  std::vector<std::pair<uint64_t, uint64_t>> currentPairs_;
  std::vector<Contact> freshContacts_;
  int queryBatches_ = 0;
  bool batchSynced_ = false;
};

bool ApplyLayerSettingsTo(PhysicsWorld& w, const Json& document) {
  if (!document.is_object()) {
    Log::Error("[Physics] Layer settings are not a JSON object; keeping the current layers");
    return false;
  }
  std::array<std::string, kLayerCount> names;
  names[0] = "Default";
  if (auto it = document.find("layers"); it != document.end()) {
    if (!it->is_array()) {
      Log::Error("[Physics] \"layers\" is not an array; only \"Default\" exists");
    } else {
      const size_t n = std::min<size_t>(it->size(), kLayerCount);
      if (it->size() > kLayerCount)
        Log::Error("[Physics] More than 32 layers; the rest are ignored");
      for (size_t i = 0; i < n; ++i) {
        if ((*it)[i].is_string()) {
          names[i] = (*it)[i].get<std::string>();
        } else {
          Log::Error("[Physics] Layer " + std::to_string(i) + " is not a name; left unnamed");
        }
      }
    }
  }
  w.names_ = names;
  w.ignore_.fill(0);
  if (auto it = document.find("ignore"); it != document.end() && it->is_array()) {
    for (const Json& pair : *it) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        Log::Error("[Physics] An \"ignore\" entry is not a pair of layer names: " + pair.dump());
        continue;
      }
      const int a = w.NameToLayer(pair[0].get<std::string>());
      const int b = w.NameToLayer(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        Log::Error("[Physics] Unknown layer in \"ignore\": " + pair.dump());
        continue;
      }
      w.ignore_[a] |= 1u << b;
      w.ignore_[b] |= 1u << a;
    }
  } else if (it != document.end()) {
    Log::Error("[Physics] \"ignore\" is not an array; every layer collides");
  }
  ++w.matrixVersion_;
  return true;
}

PhysicsWorld& PhysicsWorld::Get() {
  return EngineState<PhysicsWorld>();
}

// ---- layers --------------------------------------------------------------------------------

int LayerMask::NameToLayer(std::string_view name) {
  return PhysicsWorld::Get().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount)
    return {};
  return PhysicsWorld::Get().names_[layer];
}

int LayerMask::MaskOf(const std::string_view* names, size_t count) {
  uint32_t mask = 0;
  for (size_t i = 0; i < count; ++i) {
    const int layer = NameToLayer(names[i]);
    if (layer < 0) {
      Log::Warning("[Physics] Unknown layer \"" + std::string(names[i]) + "\" in a mask");
      continue;
    }
    mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

namespace Physics {

void Simulate(float dt) {
  PhysicsWorld::Get().Step(dt);
}

void SyncTransforms() {
  PhysicsWorld::Get().Sync();
}

glm::vec3 gravity() {
  return PhysicsWorld::Get().gravity();
}

void setGravity(const glm::vec3& g) {
  PhysicsWorld::Get().setGravity(g);
}

int DefaultRaycastLayers() {
  const int layer = LayerMask::NameToLayer("Ignore Raycast");
  return layer < 0 ? kAllLayers : static_cast<int>(~(1u << layer));
}

bool ApplyLayerSettings(const Json& document) {
  return ApplyLayerSettingsTo(PhysicsWorld::Get(), document);
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Error("[Physics] IgnoreLayerCollision: layer out of range");
    return;
  }
  PhysicsWorld& w = PhysicsWorld::Get();
  if (ignore) {
    w.ignore_[a] |= 1u << b;
    w.ignore_[b] |= 1u << a;
  } else {
    w.ignore_[a] &= ~(1u << b);
    w.ignore_[b] &= ~(1u << a);
  }
  ++w.matrixVersion_;
}

bool GetIgnoreLayerCollision(int a, int b) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount)
    return false;
  return (PhysicsWorld::Get().ignore_[a] >> b) & 1u;
}

std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask) {
  std::vector<Collider*> found;
  PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, found);
  return found;
}

size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                     int layerMask) {
  PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, results);
  return results.size();
}

std::vector<BoxCollider*> ActiveTriggerBoxes() {
  std::vector<BoxCollider*> found;
  ActiveTriggerBoxes(found);
  return found;
}

void ActiveTriggerBoxes(std::vector<BoxCollider*>& results) {
  results.clear();
  for (Collider* c : PhysicsWorld::Get().colliders()) {
    auto* box = dynamic_cast<BoxCollider*>(c);
    if (box != nullptr && box->isTrigger && box->isActiveAndEnabled())
      results.push_back(box);
  }
}

QueryBatch::QueryBatch() {
  PhysicsWorld::Get().OpenBatch();
}

QueryBatch::~QueryBatch() {
  PhysicsWorld::Get().CloseBatch();
}

bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit) {
  return PhysicsWorld::Get().Raycast(ray, maxDistance, layerMask, hit);
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Raycast(ray, maxDistance, DefaultRaycastLayers(), hit);
}

}  // namespace Physics

// ---- components ----------------------------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
  if (registered_)
    PhysicsWorld::Get().Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  return rb != nullptr && rb->isActiveAndEnabled() ? rb : nullptr;
}

void Collider::OnEnable() {
  PhysicsWorld::Get().Register(*this);
}

void Collider::OnDisable() {
  PhysicsWorld::Get().Unregister(*this);
}

void Collider::OnDestroy() {
  PhysicsWorld::Get().Unregister(*this);
}

PhysicsBody* Rigidbody::Body() const {
  for (const auto& owned : gameObject().components()) {
    const auto* c = dynamic_cast<const Collider*>(owned.get());
    if (c != nullptr && !owned->destroyed() && c->body_ && c->body_->rigid != nullptr &&
        c->body_->rb.get() == this)
      return c->body_.get();
  }
  return nullptr;
}

glm::vec3 Rigidbody::velocity() const {
  const PhysicsBody* b = Body();
  return b ? ToGlm(b->rigid->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
  if (PhysicsBody* b = Body()) {
    // The constraints as they are now: freeing a body and setting it moving in one go must not
    // be undone by the factor of its last step.
    using namespace RigidbodyConstraints;
    const btVector3 factor((constraints & FreezePositionX) ? 0 : 1,
                           (constraints & FreezePositionY) ? 0 : 1,
                           (constraints & FreezePositionZ) ? 0 : 1);
    b->rigid->setLinearFactor(factor);
    b->rigid->setLinearVelocity(ToBt(v) * factor);
    b->rigid->activate(true);
  }
  pendingVelocity_ = v;
}

glm::vec3 Rigidbody::angularVelocity() const {
  const PhysicsBody* b = Body();
  return b ? ToGlm(b->rigid->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  if (PhysicsBody* b = Body()) {
    b->rigid->setAngularVelocity(ToBt(w) * b->rigid->getAngularFactor());
    b->rigid->activate(true);
  }
  pendingAngular_ = w;
}

glm::vec3 Rigidbody::position() const {
  const PhysicsBody* b = Body();
  return b ? b->currPos : transform().position();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  const float m = std::max(mass, 1e-4f);
  PhysicsBody* b = Body();
  if (b != nullptr && b->kinematic)
    return;
  const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  const glm::vec3 f =
      (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? force * m : force;
  if (b == nullptr) {
    (impulse ? pendingImpulse_ : pendingForce_) += f;
    return;
  }
  if (impulse) {
    b->rigid->applyCentralImpulse(ToBt(f));
  } else {
    b->rigid->applyCentralForce(ToBt(f));
  }
  b->rigid->activate(true);
}

void Rigidbody::MovePosition(const glm::vec3& target) {
  hasMoveTarget_ = true;
  moveTarget_ = target;
}

void Rigidbody::Update() {
  if (interpolation != RigidbodyInterpolation::Interpolate)
    return;
  PhysicsBody* b = Body();
  if (b == nullptr || !b->dynamic())
    return;
  const Time::State& time = Time::state();
  const double step = std::max(static_cast<double>(time.fixedDeltaTime), 1e-6);
  const float alpha = static_cast<float>(std::clamp((time.time - time.fixedTime) / step, 0.0, 1.0));
  transform().setPosition(glm::mix(b->prevPos, b->currPos, alpha));
  transform().setRotation(glm::slerp(b->prevRot, b->currRot, alpha));
  b->writtenPos = transform().position();
  b->writtenRot = transform().rotation();
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody>("Rigidbody");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace Platform
