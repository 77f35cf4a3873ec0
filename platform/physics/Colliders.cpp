/*
 * Joins the collider and Rigidbody components to the Bullet bodies kept for them. Colliders enter
 * and leave the physics world from their enable, disable and destroy callbacks. A Rigidbody holds
 * no Bullet pointer: Body() finds it through the colliders on the same object. While there is
 * none, velocities and forces wait in the pending fields for the body sync. Between steps, Update
 * can show a pose blended from the last two.
 */
#include "platform/physics/Colliders.h"

#include <algorithm>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Platform {

// ---- Collider ------------------------------------------------------------------------------

Collider::Collider() = default;

// The world refers to its colliders by plain pointer, so one still registered must leave before
// its memory goes.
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

// ---- Rigidbody -----------------------------------------------------------------------------

PhysicsBody* Rigidbody::Body() const {
  // Null until a sync has built a body for this very component, so callers need a fallback.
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
    // Frozen axes are masked out: with X frozen, (3, 2, 0) becomes (0, 2, 0).
    b->rigid->setLinearVelocity(ToBt(v) * factor);
    b->rigid->activate(true);
  }
  // Stored with a body too, since velocity() falls back to it once the body is gone.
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
  const float m = std::max(mass, PhysicsWorld::Get().settings().minMass);
  PhysicsBody* b = Body();
  if (b != nullptr && b->kinematic)
    return;
  const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  // Bullet divides by mass, so these two modes multiply by it first: at mass 2 an acceleration of
  // 5 is a force of 10.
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
  // With a step of 0.02 s, a frame 0.005 s past fixedTime gives 0.25, a quarter of the way from
  // prevPos to currPos.
  const float alpha = static_cast<float>(std::clamp((time.time - time.fixedTime) / step, 0.0, 1.0));
  transform().setPosition(glm::mix(b->prevPos, b->currPos, alpha));
  transform().setRotation(glm::slerp(b->prevRot, b->currRot, alpha));
  // Read back after writing, or the next sync would take the blended pose for a move by code and
  // place the body there.
  b->writtenPos = transform().position();
  b->writtenRot = transform().rotation();
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody>("Rigidbody");
  ComponentRegistry::Register<SphereCollider>("SphereCollider");
  ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace Platform
