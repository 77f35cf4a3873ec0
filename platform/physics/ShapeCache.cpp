/*
 * Builds each Bullet shape on first request and shares it; Sweep drops those only the map still
 * owns.
 */
#include "platform/physics/ShapeCache.h"

namespace Platform {

std::shared_ptr<btCollisionShape> ShapeCache::Get(bool sphere, const glm::vec3& size) {
  // Zeroed y and z let spheres of equal radius match whatever else `size` holds.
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

void ShapeCache::Sweep() {
  std::erase_if(shapes_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace Platform
