// Fades the scenery that stands between the play camera and what it must show (the human
// racer, on the finish the podium), and brings it back once the view is clear. It changes
// only how renderers draw: colliders, bodies and transforms are never touched, so play is the
// same whatever the camera sees.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Transform.h"

namespace Kel {

class SightFade {
 public:
  struct Settings {
    /// Opacity of a renderer in the way, as a share of its own.
    float fadedAlpha = 0.25f;
    /// Seconds from clear to faded and back.
    float fadeSeconds = 0.2f;
  };

  SightFade();

  /// One step: renderers crossing a line from `eye` to one of `targets` fade, the rest come
  /// back. Renderers under one of `spared` (racers, the podium) and balls never fade.
  void Update(const glm::vec3& eye, std::span<const glm::vec3> targets,
              std::span<Platform::Transform* const> spared, const Settings& settings, float dt);
  /// Every faded renderer at once back to how it was.
  void Restore();

  /// How far `renderer` is faded, 0 (as authored) to 1 (fully faded).
  float FadeOf(const Platform::MeshRenderer& renderer) const;

 private:
  struct Entry {
    Platform::Ref<Platform::MeshRenderer> renderer;
    float alpha = 1.0f;
    bool transparent = false;
    float fade = 0.0f;
    bool inTheWay = false;
  };

  static bool Spared(const Platform::MeshRenderer& renderer,
                     std::span<Platform::Transform* const> spared);
  Entry& EntryFor(Platform::MeshRenderer& renderer);
  /// Brings the list of renderers to look at up to date with the scene's structure.
  void Gather();

  /// A renderer that may be in the way, with its transform. Kept only while the world's
  /// structure version stands: no renderer is made, switched, moved in the hierarchy or
  /// destroyed before that changes, so the pointers hold until then.
  struct Candidate {
    Platform::MeshRenderer* renderer = nullptr;
    Platform::Transform* transform = nullptr;
    // The world box around the mesh, as of the pose stamp and the mesh's own box it came from.
    uint64_t stamp = 0;
    Platform::Bounds local;
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
  };

  /// Whether the candidate's mesh crosses a line from `eye` to one of `targets`; `low` and
  /// `high` bound the eye and the targets.
  bool Blocks(Candidate& c, const glm::vec3& low, const glm::vec3& high, const glm::vec3& eye,
              std::span<const glm::vec3> targets) const;

  std::vector<Entry> entries_;
  std::vector<Candidate> candidates_;
  const void* candidatesWorld_ = nullptr;
  uint64_t candidatesVersion_ = 0;
};

}  // namespace Kel
