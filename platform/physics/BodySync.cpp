/*
 * Carries state both ways between the scene's colliders and a Bullet world. Sync first compares
 * each active collider with what its PhysicsBody recorded last time, then does nothing, adjusts
 * the Bullet object in place, or has Build replace it; it also refills the list of colliders that
 * have a rigid body. KeepPreStepVelocities and WriteBack walk that list, so they belong after a
 * Sync, on either side of the world's step. The pose last written to or read from a transform is
 * kept in the body, which is how the next Sync tells a move by code from the simulation's own
 * result.
 */
#include "platform/physics/BodySync.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Platform {

namespace {

/// Positions and rotations closer than this (per component) are the same pose.
constexpr float kSamePose = 1e-6f;
/// The shortest fixed step the damping is worked out for, s.
constexpr float kShortestStep = 1e-4f;

// The limit is inclusive and applies to each axis alone. A NaN compares as not near, so it counts
// as a change.
bool Near(const glm::vec3& a, const glm::vec3& b) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(kSamePose)));
}
// Component by component, as for positions: a dot product near 1 cannot tell a body's own
// slightly unnormalised pose from a small turn by code at float precision.
bool Near(const glm::quat& a, const glm::quat& b) {
  const glm::vec4 d(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
  // For a negated quaternion the sum is near zero while the difference is not, so either test
  // passing means the same rotation.
  const glm::vec4 s(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);  // q and -q turn alike
  return glm::all(glm::lessThanEqual(glm::abs(d), glm::vec4(kSamePose))) ||
         glm::all(glm::lessThanEqual(glm::abs(s), glm::vec4(kSamePose)));
}

/// Asks for the first `lines` cache lines of an object, which must exist.
void Prefetch(const void* object, int lines) {
  const auto* at = static_cast<const char*>(object);
  for (int i = 0; i < lines; ++i)
    __builtin_prefetch(at + 64 * i);
}

// An index outside the matrix falls back to layer 0. Build shifts by the result to form a
// collision group, so it must never be given an unclamped layer.
int ClampLayer(int layer) {
  return layer >= 0 && layer < LayerMatrix::kLayerCount ? layer : 0;
}

// Returns null for a second collider on the same object even though it has an attached body, so
// SyncOne builds that one as a static.
Rigidbody* DrivingBody(Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  if (rb == nullptr)
    return nullptr;
  // One collider per body: the first on the object; further ones stay static.
  return c.gameObject().GetComponent<Collider>() == &c ? rb : nullptr;
}

// A set constraint bit gives 0 on its axis and a clear one gives 1. With only the x bit set the
// result is (0, 1, 1), which cancels motion on x alone.
btVector3 Factor(int constraints, int x, int y, int z) {
  return btVector3((constraints & x) ? 0 : 1, (constraints & y) ? 0 : 1, (constraints & z) ? 0 : 1);
}

}  // namespace

// The world, settings and layers are held by reference and must outlive this object.
BodySync::BodySync(btDiscreteDynamicsWorld& world, const PhysicsSettings& settings,
                   const LayerMatrix& layers)
    : world_(world), settings_(settings), layers_(layers) {
  bodies_.reserve(64);
}

// Appends to `gone` without clearing it, and leaves those colliders' Bullet objects in the world
// until Remove is called for them.
void BodySync::Sync(const std::vector<Collider*>& colliders, std::vector<Collider*>& gone) {
  bodies_.clear();
  const size_t count = colliders.size();
  for (size_t i = 0; i < count; ++i) {
    // The colliders, their objects, transforms and bodies lie all over the heap; fetching
    // the next ones' while this one is synced keeps the loop from waiting on memory. Each
    // step ahead reads pointers the step before fetched.
    if (i + 8 < count)
      Prefetch(colliders[i + 8], 2);
    // The pointer followed here is the one prefetched four rounds earlier, at distance 8; distance
    // 2 below relies on this step in the same way.
    if (i + 4 < count) {
      const Collider& next = *colliders[i + 4];
      Prefetch(&next.gameObject(), 3);
      // A collider made since the last sync has no body yet.
      if (const PhysicsBody* body = next.body_.get())
        Prefetch(body, 2);
    }
    if (i + 2 < count)
      Prefetch(&colliders[i + 2]->transform(), 4);
    Collider* c = colliders[i];
    if (!c->isActiveAndEnabled()) {
      gone.push_back(c);  // destroyed this frame: out of the world before anything else
      continue;
    }
    SyncOne(*c);
    // SyncOne leaves every collider with a body_, so this needs no null check. Kinematic bodies
    // have a rigid too and are listed with the dynamic ones.
    if (c->body_->rigid != nullptr)
      bodies_.push_back(c);
  }
}

// The order matters: the world holds a raw pointer, so the object leaves it before being freed,
// and the shapes are swept once this body has let go of its own. Erasing the collider from bodies_
// keeps the step methods from reading its now null body_.
void BodySync::Remove(Collider& c) {
  TakeOut(c);
  c.body_.reset();
  shapes_.Sweep();
  std::erase(bodies_, &c);
}

void BodySync::KeepPreStepVelocities() {
  // A static's velocity stays 0; only bodies are visited.
  for (Collider* c : bodies_) {
    PhysicsBody& b = *c->body_;
    b.preStepVelocity = ToGlm(b.rigid->getLinearVelocity());
  }
}

void BodySync::WriteBack() {
  for (Collider* c : bodies_) {
    PhysicsBody& b = *c->body_;
    if (!b.dynamic())
      continue;
    const btTransform& t = b.rigid->getWorldTransform();
    const glm::vec3 pos = ToGlm(t.getOrigin());
    const glm::quat rot = ToGlm(t.getRotation());
    // Shifts the last pose back before storing the new one, so prev and curr hold the results of
    // two successive steps.
    b.prevPos = b.currPos;
    b.prevRot = b.currRot;
    b.currPos = pos;
    b.currRot = rot;
    c->transform().setPosition(pos);
    c->transform().setRotation(rot);
    // Reads the pose back instead of keeping `pos` and `rot`, since the transform may return
    // slightly different values after its own conversions. Sync would take such a difference for a
    // move by code and place the body again.
    b.writtenPos = c->transform().position();
    b.writtenRot = c->transform().rotation();
  }
}

// Leaves body_ itself alone, so the caller must drop or replace it afterwards. Does nothing for a
// collider that has no object yet.
void BodySync::TakeOut(Collider& c) {
  if (!c.body_ || !c.body_->object)
    return;
  if (c.body_->rigid != nullptr) {
    world_.removeRigidBody(c.body_->rigid);
  } else {
    world_.removeCollisionObject(c.body_->object.get());
  }
}

void BodySync::SyncOne(Collider& c) {
  PhysicsBody* known = c.body_.get();
  Transform& t = c.transform();
  const uint64_t pose = t.poseStamp();
  const uint64_t components = c.gameObject().componentsVersion();
  const Collider::ShapeDesc desc = c.Shape();
  const int layer = ClampLayer(c.gameObject().layer());
  const uint64_t matrix = layers_.version();
  // Most colliders are statics nobody touched: the same pose, components, fields and layer
  // as last time leave nothing to do.
  if (known != nullptr && known->rigid == nullptr && known->syncedPose == pose &&
      known->syncedComponents == components && known->syncedBody == nullptr &&
      known->trigger == c.isTrigger && known->center == c.center && known->layer == layer &&
      known->matrixVersion == matrix && known->shapeDesc == desc)
    return;
  // With the pose stamp unchanged, the recorded scale still holds and lossyScale need not be
  // worked out. The driving body is likewise looked up again only when the object's components
  // version has changed.
  const bool unmoved = known != nullptr && known->syncedPose == pose;
  Rigidbody* rb = known != nullptr && known->syncedComponents == components ? known->syncedBody
                                                                            : DrivingBody(c);
  const glm::vec3 scale = unmoved ? known->scale : glm::abs(t.lossyScale());
  PhysicsBody* b = known;
  // Compares with the values the body was built from, not those of the last sync, so a slow drift
  // in centre or scale still forces a rebuild once it adds up to more than the tolerance. Mass and
  // the trigger flag are missing here because they are changed in place below.
  if (b == nullptr || b->shapeDesc != desc || !Near(b->center, c.center) ||
      !Near(b->scale, scale) || b->rb.get() != rb || (rb && rb->isKinematic != b->kinematic) ||
      b->layer != layer || b->matrixVersion != matrix) {
    // Build frees the old PhysicsBody, so `known` must not be dereferenced after this and `b` is
    // fetched again.
    Build(c, rb, desc, scale, layer);
    b = c.body_.get();
  }
  btCollisionObject& o = *b->object;

  // Reached with a difference only when isTrigger is switched on an existing body, as Build
  // records the flag itself. A rigid body is woken because a sleeping one would not react to
  // gaining or losing its contact response.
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
  // Say WriteBack left y at 2.0: if code then sets 2.5, the 0.5 difference exceeds kSamePose and
  // the body is placed there; if nobody touches it, the pose matches and the simulation carries on
  // undisturbed.
  bool moved = !samePose && (!Near(pos, b->writtenPos) || !Near(rot, b->writtenRot));
  // The target is used once, and its position wins over one set on the transform; the rotation
  // still comes from the transform.
  if (rb != nullptr && rb->hasMoveTarget_) {
    rb->hasMoveTarget_ = false;
    pos = rb->moveTarget_;
    t.setPosition(pos);
    moved = true;
  }
  if (moved) {
    const btTransform placed(ToBt(rot), ToBt(pos));
    o.setWorldTransform(placed);
    // Both transforms get the new pose, so the jump leaves no gap between them for Bullet to treat
    // as motion. Setting prev and curr alike below does the same for the engine's own pair.
    o.setInterpolationWorldTransform(placed);
    b->writtenPos = t.position();
    b->writtenRot = t.rotation();
    b->prevPos = b->currPos = pos;
    b->prevRot = b->currRot = rot;
    if (b->rigid == nullptr) {
      // Static objects are kept asleep and their bounds are not refreshed by the step, so without
      // this call the object would still be found at its old place.
      world_.updateSingleAabb(&o);
    } else {
      o.activate(true);
    }
  }
  // Only a move recomputes the pose, and so its stamp.
  b->syncedPose = moved ? t.poseStamp() : pose;
  b->syncedComponents = components;
  b->syncedBody = rb;
}

// Needs a body whose rigid is set. Kinematic bodies skip the mass update, since they must keep the
// mass of 0 that Build gave them.
void BodySync::ApplyBodyFields(Rigidbody& rb, PhysicsBody& b) {
  btRigidBody& body = *b.rigid;
  if (!b.kinematic && rb.mass != b.mass) {
    const float mass = std::max(rb.mass, settings_.minMass);
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    // Stores the component's value, not the raised one. With a minimum of 0.01 and a mass of 0,
    // Bullet gets 0.01 and 0 is remembered, so the next sync sees no change.
    b.mass = rb.mass;
  }
  const PhysicsBody::Applied fields{rb.drag,          rb.angularDrag, Time::fixedDeltaTime(),
                                    rb.constraints,   rb.useGravity,  rb.collisionDetectionMode,
                                    settings_.gravity};
  if (b.applied == fields)
    return;
  b.applied = fields;
  // The floor also keeps the exponent -1 / dt below from dividing by zero.
  const float dt = std::max(fields.fixedDeltaTime, kShortestStep);
  // Drag per second as Bullet's damping per step.
  auto damping = [dt](float drag) {
    // Bullet scales velocity by (1 - damping)^dt each step, so this value makes that factor 1 / (1
    // + drag * dt). With drag 1 and dt 0.02, 1.02^-50 is about 0.37, the damping about 0.63, and
    // each step keeps 1 / 1.02, about 98%, of the velocity. Negative drag counts as none.
    return std::clamp(1.0f - std::pow(1.0f + std::max(drag, 0.0f) * dt, -1.0f / dt), 0.0f, 1.0f);
  };
  body.setDamping(damping(rb.drag), damping(rb.angularDrag));
  const int k = rb.constraints;
  using namespace RigidbodyConstraints;
  body.setLinearFactor(Factor(k, FreezePositionX, FreezePositionY, FreezePositionZ));
  body.setAngularFactor(Factor(k, FreezeRotationX, FreezeRotationY, FreezeRotationZ));
  body.setGravity(rb.useGravity && !b.kinematic ? ToBt(settings_.gravity) : btVector3(0, 0, 0));
  if (rb.collisionDetectionMode == CollisionDetectionMode::Continuous) {
    const Collider::ShapeDesc& d = b.shapeDesc;
    // A box uses its thinnest scaled side, the one it could pass through a surface along: extents
    // (1, 0.1, 2) at scale (1, 2, 1) give 0.2. A sphere uses its radius at the largest scale, as
    // Build does.
    const float extent =
        d.sphere
            ? d.extents.x * std::max({b.scale.x, b.scale.y, b.scale.z})
            : std::min({d.extents.x * b.scale.x, d.extents.y * b.scale.y, d.extents.z * b.scale.z});
    body.setCcdMotionThreshold(settings_.ccdMotionFactor * extent);
    body.setCcdSweptSphereRadius(settings_.ccdSweptSphereFactor * extent);
  } else {
    // A motion threshold of 0 turns Bullet's continuous test off.
    body.setCcdMotionThreshold(0.0f);
    body.setCcdSweptSphereRadius(0.0f);
  }
}

// Expects a clamped layer and a scale without negative parts, as SyncOne passes them. Leaves
// c.body_ set to a new body that is already in the world.
void BodySync::Build(Collider& c, Rigidbody* rb, const Collider::ShapeDesc& desc,
                     const glm::vec3& scale, int layer) {
  btVector3 keptVelocity(0, 0, 0), keptAngular(0, 0, 0);
  bool keep = false;
  const bool replaces = c.body_ != nullptr;
  // A rebuild, for example after a scale change in mid-flight, must not stop the body, so its
  // velocities are carried over to the new one.
  if (c.body_ && c.body_->rigid != nullptr) {
    keptVelocity = c.body_->rigid->getLinearVelocity();
    keptAngular = c.body_->rigid->getAngularVelocity();
    keep = true;
  }
  TakeOut(c);
  auto b = std::make_unique<PhysicsBody>();
  b->shapeDesc = desc;
  b->center = c.center;
  b->scale = scale;
  b->layer = layer;
  b->matrixVersion = layers_.version();
  b->rb = Ref<Rigidbody>(rb);
  b->kinematic = rb != nullptr && rb->isKinematic;
  const float least = settings_.minExtent;
  if (desc.sphere) {
    // A sphere stays a sphere under uneven scale: radius 0.5 at scale (1, 3, 2) becomes 1.5.
    const float radius = std::max(desc.extents.x, least) * std::max({scale.x, scale.y, scale.z});
    b->shape = shapes_.Get(true, glm::vec3(radius, 0.0f, 0.0f));
  } else {
    // The minimum applies after scaling, so a box flattened to 0 on one axis still gets some
    // thickness.
    b->shape = shapes_.Get(false, glm::max(desc.extents * scale, least));
  }
  btCollisionShape* shape = b->shape.get();
  // Bullet centres a shape on its object's origin, so an offset collider needs a compound around
  // it. The offset is scaled by hand because the scale is baked into the child shape.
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
  // Layer 3 becomes group bit 8. Group and mask are handed over when the object is added, which is
  // why a new matrix version causes a rebuild.
  const int group = static_cast<int>(1u << layer);
  const int mask = static_cast<int>(layers_.CollidesWith(layer));

  if (rb != nullptr) {
    // Bullet treats mass 0 as immovable by forces, which a kinematic body requires; the minimum
    // keeps a dynamic one from becoming so by accident.
    const float mass = b->kinematic ? 0.0f : std::max(rb->mass, settings_.minMass);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f)
      shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = settings_.friction;
    info.m_restitution = settings_.restitution;
    auto body = std::make_unique<btRigidBody>(info);
    b->rigid = body.get();
    b->mass = rb->mass;
    if (b->kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Keeps the kinematic body from falling asleep, so that moves made by code go on affecting
      // what it touches.
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    b->object = std::move(body);
    b->object->setUserPointer(&c);
    c.body_ = std::move(b);
    PhysicsBody& built = *c.body_;
    world_.addRigidBody(built.rigid, group, mask);
    // Must follow addRigidBody, which gives the body the world's gravity and would override
    // useGravity, and precede the lines below, which need the axis factors set here.
    ApplyBodyFields(*rb, built);
    btRigidBody& r = *built.rigid;
    const btVector3 factor = r.getLinearFactor();
    // The pending velocities serve only a collider that had no rigid body before; otherwise the
    // carried-over motion wins. Multiplying by the factors removes speed along frozen axes.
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
    // Cleared so that a later rebuild cannot apply them twice. For a kinematic body they are
    // dropped unused.
    rb->pendingForce_ = rb->pendingImpulse_ = glm::vec3(0.0f);
    if (c.gameObject().GetComponent<Collider>() == &c &&
        c.gameObject().GetComponents<Collider>().size() > 1)
      Log::Warning("[Physics] \"" + c.gameObject().name() +
                   "\": a Rigidbody moves only its first collider; the others stay static");
  } else {
    // `rigid` stays null here, and the other methods tell a static collider from a driven one by
    // that.
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    object->setWorldTransform(pose);
    object->setFriction(settings_.friction);
    object->setRestitution(settings_.restitution);
    object->setUserPointer(&c);
    b->object = std::move(object);
    c.body_ = std::move(b);
    // Asleep, as Bullet keeps its own static bodies: its bounds are not refreshed every
    // step, and no pair of it with a sleeping body is tested.
    c.body_->object->setActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(c.body_->object.get(), group, mask);
  }
  if (c.isTrigger)
    c.body_->object->setCollisionFlags(c.body_->object->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
  c.body_->trigger = c.isTrigger;
  // Only a replaced body can have released a shape, so a first build skips the sweep.
  if (replaces)
    shapes_.Sweep();
}

}  // namespace Platform
