/*
 * Keeps the enabled overdraws in a list held by the engine and turns the marks cameras left on
 * them into queued draws. Enabling joins the list and raises the render scene's watcher count;
 * disabling undoes both, so the two must stay paired. Each LateUpdate rebuilds the queue from the
 * marks set since the previous one.
 */
#include "framework/motion/MeshOverdraw.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"

namespace Corvix {
namespace {

struct Overdraws {
  std::vector<Platform::Ref<MeshOverdraw>> enabled;
};

std::vector<Platform::Ref<MeshOverdraw>>& Enabled() {
  return Platform::EngineState<Overdraws>().enabled;
}

}  // namespace

std::vector<MeshOverdraw*> MeshOverdraw::All() {
  std::vector<MeshOverdraw*> live;
  for (const auto& r : Enabled()) {
    if (r != nullptr)
      live.push_back(r.get());
  }
  return live;
}

void MeshOverdraw::Awake() {
  if (meshFilter == nullptr)
    meshFilter = gameObject().GetComponent<Platform::MeshRenderer>();
}

void MeshOverdraw::OnEnable() {
  Enabled().emplace_back(this);
  ++Platform::RenderScene::Get().viewWatchers;
}

void MeshOverdraw::OnDisable() {
  --Platform::RenderScene::Get().viewWatchers;
  std::erase_if(Enabled(), [this](const Platform::Ref<MeshOverdraw>& r) {
    return r == nullptr || r.get() == this;
  });
}

void MeshOverdrawer::Initialize() {
  // The object outlives scene loads, so a repeated call finds it by name and makes no second one.
  if (Platform::GameObject::Find(kObjectName) != nullptr)
    return;
  Platform::GameObject& object = Platform::GameObject::Create(kObjectName);
  object.AddComponent<MeshOverdrawer>();
  Platform::DontDestroyOnLoad(object);
}

void MeshOverdrawer::LateUpdate() {
  auto& queued = Platform::RenderScene::Get().queued;
  // Without this, the draws of earlier frames would pile up in the queue.
  queued.clear();
  for (MeshOverdraw* overdraw : MeshOverdraw::All()) {
    const Platform::MeshRenderer* filter = overdraw->meshFilter.get();
    if (overdraw->visible && filter != nullptr && filter->mesh && overdraw->hasMaterial) {
      queued.push_back({filter->mesh, filter->transform().localToWorldMatrix(), overdraw->material,
                        filter->gameObject().layer()});
    }
    // Cleared even if nothing was queued, so an object that no camera shows again drops out at the
    // next LateUpdate.
    overdraw->visible = false;
  }
}

}  // namespace Corvix
