// What the renderer draws: every enabled camera, mesh renderer, light, line, particle system and
// UI model stage of the running engine, in the order they were enabled. Components add themselves
// when enabled and leave when disabled (stages stay from waking to destruction), so a frame never
// searches the scene.
#pragma once

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"
#include "platform/object/Ref.h"
#include "platform/render/Material.h"

namespace Platform {

class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class ParticleSystem;
class UiModelStage;
class Mesh;

/// A component told whenever a camera is about to draw its object's mesh renderer (once per
/// drawing camera, after culling), while it is enabled. It counts itself in
/// RenderScene::viewWatchers while enabled, so frames without any look for none.
class IViewWatcher {
 public:
  virtual ~IViewWatcher() = default;
  virtual void OnWillRenderObject(Camera& camera) = 0;
};

/// A mesh drawn once more this frame by every camera that shows its layer (overdraw passes).
struct QueuedMesh {
  std::shared_ptr<const Mesh> mesh;
  glm::mat4 model{1.0f};
  Material material;
  int layer = 0;
};

template <class T>
class EnabledList {
 public:
  void Add(T& item) {
    Remove(item);
    items_.emplace_back(&item);
  }
  void Remove(const T& item) {
    std::erase_if(items_, [&](const Ref<T>& r) { return r.get() == &item || r == nullptr; });
  }
  /// The live entries, in enable order (entries whose target is gone are dropped).
  std::vector<T*> Live() {
    std::vector<T*> out;
    out.reserve(items_.size());
    bool stale = false;
    for (const auto& r : items_) {
      if (T* t = r.get()) {
        out.push_back(t);
      } else {
        stale = true;
      }
    }
    if (stale)
      std::erase_if(items_, [](const Ref<T>& r) { return r == nullptr; });
    return out;
  }
  /// The live entries into `out`, which keeps its storage (for a frame that allocates nothing).
  void LiveInto(std::vector<T*>& out) {
    out.clear();
    bool stale = false;
    for (const auto& r : items_) {
      if (T* t = r.get()) {
        out.push_back(t);
      } else {
        stale = true;
      }
    }
    if (stale)
      std::erase_if(items_, [](const Ref<T>& r) { return r == nullptr; });
  }
  /// The first live entry, in enable order, that `pred` accepts; nullptr when none does.
  template <class Pred>
  T* FindLive(Pred&& pred) const {
    for (const auto& r : items_) {
      if (T* t = r.get(); t != nullptr && pred(*t))
        return t;
    }
    return nullptr;
  }
  /// Calls `visit` on every live entry, in enable order, without building a list.
  template <class Visit>
  void ForEachLive(Visit&& visit) const {
    for (const auto& r : items_) {
      if (T* t = r.get())
        visit(*t);
    }
  }
  size_t size() const { return items_.size(); }

 private:
  std::vector<Ref<T>> items_;
};

struct RenderScene {
  EnabledList<Camera> cameras;
  EnabledList<MeshRenderer> meshRenderers;
  EnabledList<Light> lights;
  EnabledList<LineRenderer> lines;
  EnabledList<ParticleSystem> particles;
  EnabledList<UiModelStage> stages;
  /// Enabled IViewWatcher components.
  int viewWatchers = 0;
  /// Drawn by the next frame's cameras, then cleared.
  std::vector<QueuedMesh> queued;

  static RenderScene& Get() { return EngineState<RenderScene>(); }
};

}  // namespace Platform
