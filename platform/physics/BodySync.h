// Keeps each collider's Bullet object in step with its component: builds it from the collider's
// fields, rebuilds it when its shape, body, scale or layer changes, pushes moves by code and body
// fields in before a step, and writes the dynamic bodies' poses back after it. Owns the shapes
// and the list of driven bodies; the world owns the list of colliders. Physics files only.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/Colliders.h"
#include "platform/physics/ShapeCache.h"

class btDiscreteDynamicsWorld;

namespace Platform {

class LayerMatrix;
struct PhysicsBody;
struct PhysicsSettings;

class BodySync {
 public:
  BodySync(btDiscreteDynamicsWorld& world, const PhysicsSettings& settings,
           const LayerMatrix& layers);
  BodySync(const BodySync&) = delete;
  BodySync& operator=(const BodySync&) = delete;

  /// Brings every active collider's object up to date; the inactive ones (destroyed or switched
  /// off this frame) go into `gone` for the world to take out.
  void Sync(const std::vector<Collider*>& colliders, std::vector<Collider*>& gone);
  /// Takes a collider's object out of the world and drops it.
  void Remove(Collider& c);
  /// Before a step: each body's velocity, as the contacts of the step report it.
  void KeepPreStepVelocities();
  /// After a step: the dynamic bodies' poses into their transforms.
  void WriteBack();

 private:
  void SyncOne(Collider& c);
  void Build(Collider& c, Rigidbody* rb, const Collider::ShapeDesc& desc, const glm::vec3& scale,
             int layer);
  void ApplyBodyFields(Rigidbody& rb, PhysicsBody& b);
  void TakeOut(Collider& c);

  btDiscreteDynamicsWorld& world_;
  const PhysicsSettings& settings_;
  const LayerMatrix& layers_;
  ShapeCache shapes_;
  // The colliders a Rigidbody drives, as of the last sync.
  std::vector<Collider*> bodies_;
};

}  // namespace Platform
