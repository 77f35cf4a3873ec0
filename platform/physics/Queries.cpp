// The scene's questions to the physics world: what touches a sphere, what a ray meets first,
// which trigger boxes are active. Each brings the world up to date first (once per batch).
#include <bullet/btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace Platform {

namespace {

/// Colliders whose objects touch the probe, once each, active ones on the mask's layers.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject& probe, int mask, std::vector<Collider*>& found)
      : probe(probe), mask(mask), found(found) {}
  const btCollisionObject& probe;
  int mask;
  std::vector<Collider*>& found;

  // Replaces Bullet's own group and mask test, so the layer matrix plays no part in a query: only
  // the other object's layer bit counts. A mask of 5 (bits 0 and 2) lets layers 0 and 2 through.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (proxy->m_collisionFilterGroup & mask) != 0;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports points that are near but still apart, with a positive distance; only
    // touching (0) or overlapping (negative) ones count.
    if (cp.getDistance() > 0.0f)
      return 0;
    // The probe may be either side of the pair, so it is told apart by address.
    const btCollisionObject* other =
        w0->getCollisionObject() == &probe ? w1->getCollisionObject() : w0->getCollisionObject();
    auto* c = static_cast<Collider*>(other->getUserPointer());
    // One pair can report several contact points, so a collider already in the list is not added
    // again.
    if (c != nullptr && c->isActiveAndEnabled() &&
        std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
    return 0;
  }
};

/// The nearest solid, active collider on the mask's layers.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, int mask)
      : ClosestRayResultCallback(from, to), mask(mask) {}
  int mask;

  // Filtering happens before the hit test, so a trigger or disabled collider in front of a wall
  // does not hide the wall.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* c = static_cast<const Collider*>(o->getUserPointer());
    return (proxy->m_collisionFilterGroup & mask) != 0 && o->hasContactResponse() && c != nullptr &&
           c->isActiveAndEnabled();
  }
};

void Overlap(const glm::vec3& center, float radius, int mask, std::vector<Collider*>& found) {
  found.clear();
  btCollisionWorld& world = PhysicsWorld::Get().QueryWorld();
  // A negative radius becomes 0, which asks about the centre point alone.
  btSphereShape shape(std::max(radius, 0.0f));
  // The probe is never added to the world. It points at `shape`, which is declared first and so
  // outlives it.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback callback(probe, mask, found);
  world.contactTest(&probe, callback);
}

}  // namespace

namespace Physics {

std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask) {
  std::vector<Collider*> found;
  Overlap(center, radius, layerMask, found);
  return found;
}

size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                     int layerMask) {
  Overlap(center, radius, layerMask, results);
  return results.size();
}

std::vector<BoxCollider*> ActiveTriggerBoxes() {
  std::vector<BoxCollider*> found;
  ActiveTriggerBoxes(found);
  return found;
}

void ActiveTriggerBoxes(std::vector<BoxCollider*>& results) {
  results.clear();
  // Reads the components' own fields, not Bullet's objects, so unlike the other queries this one
  // does not sync. Results come in order of registration.
  for (Collider* c : PhysicsWorld::Get().colliders()) {
    auto* box = dynamic_cast<BoxCollider*>(c);
    if (box != nullptr && box->isTrigger && box->isActiveAndEnabled())
      results.push_back(box);
  }
}

QueryBatch::QueryBatch() {
  // Batches nest by count: the synced state lasts until the outermost one closes.
  PhysicsWorld::Get().OpenBatch();
}

QueryBatch::~QueryBatch() {
  PhysicsWorld::Get().CloseBatch();
}

bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit) {
  btCollisionWorld& world = PhysicsWorld::Get().QueryWorld();
  const float length = glm::length(ray.direction);
  // Also guards the division below. On each false return `hit` keeps what it held.
  if (length <= 0.0f || maxDistance <= 0.0f)
    return false;
  // With a unit direction `maxDistance` is a true length: direction (0, 0, 2) and 10 end the ray
  // 10 away, not 20.
  const glm::vec3 dir = ray.direction / length;
  const btVector3 from = ToBt(ray.origin);
  const btVector3 to = ToBt(ray.origin + dir * maxDistance);
  RayCallback callback(from, to, layerMask);
  world.rayTest(from, to, callback);
  if (!callback.hasHit())
    return false;
  hit.collider = static_cast<Collider*>(callback.m_collisionObject->getUserPointer());
  hit.point = ToGlm(callback.m_hitPointWorld);
  hit.normal = ToGlm(callback.m_hitNormalWorld);
  // The fraction runs from 0 to 1 along the segment: 0.25 of a 40 long ray is a distance of 10.
  hit.distance = callback.m_closestHitFraction * maxDistance;
  return true;
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  return Raycast(ray, maxDistance, DefaultRaycastLayers(), hit);
}

}  // namespace Physics

}  // namespace Platform
