// The physics world of one engine run: the Bullet world and its settings, the registered
// colliders, the layer matrix, and one step in order (sync the bodies, step Bullet, write the
// poses back, deliver the contacts). The body sync, the contact events and the queries do the
// work; this class holds them together. Physics files only.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/BodySync.h"
#include "platform/physics/Contacts.h"
#include "platform/physics/LayerMatrix.h"
#include "platform/physics/PhysicsSettings.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionWorld;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace Platform {

class Collider;

class PhysicsWorld {
 public:
  /// With the running engine's physics settings (the defaults without an engine) and the
  /// layers of Configs/Physics when resources are loaded.
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of the running engine.
  static PhysicsWorld& Get();

  void Register(Collider& c);
  /// Takes the collider's object out at once (a switched-off or destroyed collider).
  void Unregister(Collider& c);

  /// Pushes transform and field changes into Bullet; the colliders gone since leave.
  void Sync();
  void Step(float dt);

  const PhysicsSettings& settings() const { return settings_; }
  void setGravity(const glm::vec3& gravity);
  LayerMatrix& layers() { return layers_; }
  const std::vector<Collider*>& colliders() const { return colliders_; }

  /// For the queries: Bullet's world, brought up to date (inside a batch only the first time).
  btCollisionWorld& QueryWorld();
  void OpenBatch() { ++queryBatches_; }
  void CloseBatch();

 private:
  PhysicsSettings settings_;
  LayerMatrix layers_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;  // outlives the world that calls it
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  BodySync sync_;
  ContactEvents contacts_;
  std::vector<Collider*> colliders_;
  int queryBatches_ = 0;
  bool batchSynced_ = false;
};

}  // namespace Platform
