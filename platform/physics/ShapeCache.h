// Collision shapes by kind and size, one for all bodies of that shape (every ball of a kind
// shares one sphere); an entry goes once its last body has gone. Only the physics files
// include this header.
#pragma once

#include <bullet/btBulletCollisionCommon.h>

#include <map>
#include <memory>

#include <glm/glm.hpp>

namespace Platform {

class ShapeCache {
 public:
  /// A sphere of radius `size.x`, or a box of half sizes `size`.
  std::shared_ptr<btCollisionShape> Get(bool sphere, const glm::vec3& size);
  /// Forgets the shapes no body uses any more.
  void Sweep();

 private:
  struct Key {
    bool sphere;
    float x, y, z;
    auto operator<=>(const Key&) const = default;
  };
  std::map<Key, std::shared_ptr<btCollisionShape>> shapes_;
};

}  // namespace Platform
