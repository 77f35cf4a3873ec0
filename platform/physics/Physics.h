// Rigid-body physics on Bullet: one world per engine run, tuned by the run's PhysicsSettings and
// stepped once per fixed step by Physics::Simulate, which also moves the transforms and delivers
// trigger-enter and collision-enter to both objects of each new contact pair. Layers and the
// collision matrix come from resources/Configs/Physics.json:
//   { "layers": ["Default", "", "Ignore Raycast", ...],     index = layer number, 0..31
//     "ignore": [["Player", "Ball"], ...] }                  layer pairs that never collide
// Unknown names and bad entries are logged and skipped; without the file only "Default" (0)
// and "Ignore Raycast" (2) exist and every layer collides with every other.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsSettings.h"
#include "platform/render/Ray.h"
#include "platform/serialize/Json.h"

namespace Platform {

class Collider;
class BoxCollider;
class Rigidbody;
class GameObject;

/// What a component learns of a new contact, seen from its own object.
struct Collision {
  Collider* collider = nullptr;    // the other object's collider
  Rigidbody* rigidbody = nullptr;  // the other object's body, or nullptr for a static one
  GameObject* gameObject = nullptr;
  glm::vec3 point{0.0f};
  /// Points from the other object towards this one.
  glm::vec3 normal{0.0f};
  /// This object's velocity minus the other's, as they met (before the step resolved it).
  glm::vec3 relativeVelocity{0.0f};
};

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class LayerMask {
 public:
  /// The layer number of a named layer, or -1.
  static int NameToLayer(std::string_view name);
  /// The name of a layer, or empty.
  static std::string LayerToName(int layer);
  /// The bits of the named layers; unknown names are logged and add nothing.
  template <class... Names>
  static int GetMask(const Names&... names) {
    const std::array<std::string_view, sizeof...(Names)> list{std::string_view(names)...};
    return MaskOf(list.data(), list.size());
  }

 private:
  static int MaskOf(const std::string_view* names, size_t count);
};

namespace Physics {

constexpr int kAllLayers = -1;

/// One fixed step: picks up moved transforms and changed fields, steps the world by `dt`,
/// writes the bodies' poses back and delivers the new contacts' events.
void Simulate(float dt);
/// Pushes transform and field changes into the world without stepping (queries do this too).
void SyncTransforms();

/// The running world's tuning: the engine options' settings, with any gravity set since.
const PhysicsSettings& settings();
glm::vec3 gravity();
void setGravity(const glm::vec3& gravity);

/// Every layer except "Ignore Raycast".
int DefaultRaycastLayers();
/// Replaces the layer names and the matrix from a document of the shape above; false (logged)
/// when it is not an object. Bad entries are skipped.
bool ApplyLayerSettings(const Json& document);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

/// Active colliders (triggers included) touching the sphere, on the layers of `layerMask`.
std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                     int layerMask = kAllLayers);
/// The same into `results` (emptied first; its room is kept), for callers that ask every frame.
size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                     int layerMask = kAllLayers);
/// The active trigger boxes of the scene.
std::vector<BoxCollider*> ActiveTriggerBoxes();
void ActiveTriggerBoxes(std::vector<BoxCollider*>& results);

/// While one is alive, queries bring the world up to date only the first time: for code that
/// asks many questions in a row and changes nothing in the scene between them.
class QueryBatch {
 public:
  QueryBatch();
  ~QueryBatch();
  QueryBatch(const QueryBatch&) = delete;
  QueryBatch& operator=(const QueryBatch&) = delete;
};
/// The nearest solid collider along the ray within `maxDistance` (triggers are not hit).
bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e6f);

}  // namespace Physics

/// Registers "Rigidbody", "SphereCollider" and "BoxCollider" for prefabs.
void RegisterPhysicsComponents();

}  // namespace Platform
