// The Bullet side of one collider: what its Bullet object was built from, the short cuts of the
// sync and the poses of the last two steps. A collider owns its record; the body sync fills it,
// the contacts and the Rigidbody read it. Only the physics files include this header.
#pragma once

#include <bullet/btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object/Ref.h"
#include "platform/physics/Colliders.h"

namespace Platform {

/// Built from a collider's fields at the next sync. What every sync reads comes first, in the
/// first two cache lines.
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

}  // namespace Platform
