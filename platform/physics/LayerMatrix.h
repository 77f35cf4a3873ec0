// The named layers and which pairs of them never collide, read from the layer settings
// document (see Physics.h). A version number changes with every edit, so the body sync knows
// to rebuild what it built with the old filter bits. Only the physics files include this header.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/serialize/Json.h"

namespace Platform {

class LayerMatrix {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kIgnoreRaycastLayer = 2;

  /// Only "Default" (0) and "Ignore Raycast" (2), every layer colliding with every other.
  LayerMatrix();

  /// The layer number of a named layer, or -1.
  int NameToLayer(std::string_view name) const;
  /// The name of a layer, or empty (also out of range).
  std::string LayerToName(int layer) const;
  /// Replaces the names and the matrix; false (logged) when it is not an object.
  bool Apply(const Json& document);
  /// False (logged) for a layer out of range.
  bool SetIgnore(int layerA, int layerB, bool ignore);
  bool Ignores(int layerA, int layerB) const;
  /// The layers that `layer` meets, as Bullet's filter mask.
  uint32_t CollidesWith(int layer) const { return ~ignore_[static_cast<size_t>(layer)]; }
  uint64_t version() const { return version_; }

 private:
  std::array<std::string, kLayerCount> names_;
  std::array<uint32_t, kLayerCount> ignore_{};
  uint64_t version_ = 1;
};

}  // namespace Platform
