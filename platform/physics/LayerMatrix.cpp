/*
 * Keeps the layer names and, for each layer, a row of bits for the layers it ignores. Edits set or
 * clear both halves of a pair, so the matrix stays symmetric and a test reads one row. An accepted
 * edit raises the version, which marks bodies built with the old masks as stale. The LayerMask and
 * Physics functions at the end work on the matrix held by the physics world.
 */
#include "platform/physics/LayerMatrix.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace Platform {

namespace {

// Guards the array index and also the shift, which is undefined for 32 or more.
bool InRange(int layer) {
  return layer >= 0 && layer < LayerMatrix::kLayerCount;
}

}  // namespace

LayerMatrix::LayerMatrix() {
  names_[0] = "Default";
  names_[kIgnoreRaycastLayer] = "Ignore Raycast";
}

// Unnamed layers are passed over, so an empty name gives -1; of two layers with one name the lower
// number wins.
int LayerMatrix::NameToLayer(std::string_view name) const {
  for (int i = 0; i < kLayerCount; ++i) {
    if (!names_[i].empty() && names_[i] == name)
      return i;
  }
  return -1;
}

std::string LayerMatrix::LayerToName(int layer) const {
  return InRange(layer) ? names_[static_cast<size_t>(layer)] : std::string();
}

// Only a document that is not an object changes nothing; smaller mistakes are logged and skipped,
// and the result is still true.
bool LayerMatrix::Apply(const Json& document) {
  if (!document.is_object()) {
    Log::Error("[Physics] Layer settings are not a JSON object; keeping the current layers");
    return false;
  }
  // Starts blank, so names from before do not carry over, "Ignore Raycast" included.
  std::array<std::string, kLayerCount> names;
  names[0] = "Default";
  if (auto it = document.find("layers"); it != document.end()) {
    if (!it->is_array()) {
      Log::Error("[Physics] \"layers\" is not an array; only \"Default\" exists");
    } else {
      const size_t n = std::min<size_t>(it->size(), kLayerCount);
      if (it->size() > kLayerCount)
        Log::Error("[Physics] More than 32 layers; the rest are ignored");
      for (size_t i = 0; i < n; ++i) {
        if ((*it)[i].is_string()) {
          names[i] = (*it)[i].get<std::string>();
        } else {
          Log::Error("[Physics] Layer " + std::to_string(i) + " is not a name; left unnamed");
        }
      }
    }
  }
  // Must come before the pairs below, which NameToLayer looks up in these names.
  names_ = names;
  ignore_.fill(0);
  if (auto it = document.find("ignore"); it != document.end() && it->is_array()) {
    for (const Json& pair : *it) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        Log::Error("[Physics] An \"ignore\" entry is not a pair of layer names: " + pair.dump());
        continue;
      }
      const int a = NameToLayer(pair[0].get<std::string>());
      const int b = NameToLayer(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        Log::Error("[Physics] Unknown layer in \"ignore\": " + pair.dump());
        continue;
      }
      // For layers 1 and 3, row 1 gains 8 (bit 3) and row 3 gains 2 (bit 1).
      ignore_[a] |= 1u << b;
      ignore_[b] |= 1u << a;
    }
  } else if (it != document.end()) {
    Log::Error("[Physics] \"ignore\" is not an array; every layer collides");
  }
  ++version_;
  return true;
}

bool LayerMatrix::SetIgnore(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) {
    Log::Error("[Physics] IgnoreLayerCollision: layer out of range");
    return false;
  }
  if (ignore) {
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
  ++version_;
  return true;
}

bool LayerMatrix::Ignores(int a, int b) const {
  if (!InRange(a) || !InRange(b))
    return false;
  return (ignore_[a] >> b) & 1u;
}

// ---- the public face: LayerMask and the layer calls of Physics ----------------------------

int LayerMask::NameToLayer(std::string_view name) {
  return PhysicsWorld::Get().layers().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
  return PhysicsWorld::Get().layers().LayerToName(layer);
}

// Layers 0 and 3 give 1 | 8 = 9; with no known name the mask is 0.
int LayerMask::MaskOf(const std::string_view* names, size_t count) {
  uint32_t mask = 0;
  for (size_t i = 0; i < count; ++i) {
    const int layer = NameToLayer(names[i]);
    if (layer < 0) {
      Log::Warning("[Physics] Unknown layer \"" + std::string(names[i]) + "\" in a mask");
      continue;
    }
    mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

namespace Physics {

// Looked up by name, as a settings document may move or drop that layer; at layer 2 the result is
// every bit but bit 2.
int DefaultRaycastLayers() {
  const int layer = LayerMask::NameToLayer("Ignore Raycast");
  return layer < 0 ? kAllLayers : static_cast<int>(~(1u << layer));
}

bool ApplyLayerSettings(const Json& document) {
  return PhysicsWorld::Get().layers().Apply(document);
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
  PhysicsWorld::Get().layers().SetIgnore(a, b, ignore);
}

bool GetIgnoreLayerCollision(int a, int b) {
  return PhysicsWorld::Get().layers().Ignores(a, b);
}

}  // namespace Physics

}  // namespace Platform
