// Sphere and box colliders and the rigid body that moves them. A collider on an object without
// an enabled Rigidbody is static. Fields may change at any time; the next step picks them up.
#pragma once

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Physics.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Platform {

struct PhysicsBody;
class PhysicsWorld;
class BodySync;
class ContactEvents;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  glm::vec3 center{0.0f};
  /// Switchable at run time: a trigger reports overlaps and never pushes.
  bool isTrigger = false;

  /// The enabled Rigidbody on the same object, or nullptr.
  Rigidbody* attachedRigidbody() const;

  KEL_FIELDS(center, isTrigger)

  struct ShapeDesc {
    bool sphere = true;
    glm::vec3 extents{0.0f};  // radius in x for a sphere, half sizes for a box
    bool operator==(const ShapeDesc&) const = default;
  };

 protected:
  // The physics files keep the collider's Bullet side; Rigidbody finds its own through it.
  friend class PhysicsWorld;
  friend class BodySync;
  friend class ContactEvents;
  friend class Rigidbody;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual ShapeDesc Shape() const = 0;

 private:
  std::unique_ptr<PhysicsBody> body_;
  bool registered_ = false;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  KEL_FIELDS_DERIVED(Collider, radius)
  std::string TypeName() const override { return "SphereCollider"; }

 protected:
  ShapeDesc Shape() const override { return {true, {radius, 0.0f, 0.0f}}; }

 private:
  bool UsesFrameLoop() const override { return false; }
};

class BoxCollider final : public Collider {
 public:
  glm::vec3 size{1.0f};
  KEL_FIELDS_DERIVED(Collider, size)
  std::string TypeName() const override { return "BoxCollider"; }

 protected:
  ShapeDesc Shape() const override { return {false, size * 0.5f}; }

 private:
  bool UsesFrameLoop() const override { return false; }
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };
enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

/// Bits of Rigidbody::constraints.
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 1 << 1;
constexpr int FreezePositionY = 1 << 2;
constexpr int FreezePositionZ = 1 << 3;
constexpr int FreezeRotationX = 1 << 4;
constexpr int FreezeRotationY = 1 << 5;
constexpr int FreezeRotationZ = 1 << 6;
constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  /// Linear damping per second (0: none).
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved by code (MovePosition or the transform), pushes dynamic bodies, is never pushed.
  bool isKinematic = false;
  /// Interpolate: each frame shows the pose between the last two steps.
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  int constraints = RigidbodyConstraints::None;

  KEL_FIELDS(mass, drag, angularDrag, useGravity, isKinematic, interpolation,
             collisionDetectionMode, constraints)

  glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void setAngularVelocity(const glm::vec3& w);
  /// The pose of the body at the last step (the transform may show an interpolated one).
  glm::vec3 position() const;
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  /// Puts the body at `position` at the next step; move a kinematic body a little each step
  /// so the bodies it meets are pushed out of its way.
  void MovePosition(const glm::vec3& position);

  std::string TypeName() const override { return "Rigidbody"; }
  /// Interpolated poses are written before any game update reads the transform.
  int ExecutionOrder() const override { return -30000; }

 protected:
  void Update() override;

 private:
  friend class BodySync;  // takes the pending velocity, forces and move target
  PhysicsBody* Body() const;

  glm::vec3 pendingVelocity_{0.0f};
  glm::vec3 pendingAngular_{0.0f};
  glm::vec3 pendingForce_{0.0f};
  glm::vec3 pendingImpulse_{0.0f};
  bool hasMoveTarget_ = false;
  glm::vec3 moveTarget_{0.0f};
};

}  // namespace Platform
