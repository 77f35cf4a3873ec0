#include "game/gameplay/SightFade.h"

#include <algorithm>

#include "game/gameplay/PhysicsLayer.h"
#include "game/gameplay/SightLine.h"
#include "platform/render/RenderScene.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace Kel {

SightFade::SightFade() {
  entries_.reserve(32);
  candidates_.reserve(2048);
}

namespace {

/// Asks for the first `lines` cache lines of an object, which must exist.
void Prefetch(const void* object, int lines) {
  const auto* at = static_cast<const char*>(object);
  for (int i = 0; i < lines; ++i)
    __builtin_prefetch(at + 64 * i);
}

}  // namespace

bool SightFade::Blocks(Candidate& c, const glm::vec3& low, const glm::vec3& high,
                       const glm::vec3& eye, std::span<const glm::vec3> targets) const {
  const Platform::Mesh* mesh = c.renderer->mesh.get();
  if (mesh == nullptr)
    return false;
  const Platform::Bounds& local = mesh->bounds();
  // A world box around the mesh first: most of the track is far from every sight line. It is
  // worked out again only when the pose (a new stamp) or the mesh's box changed.
  const uint64_t stamp = c.transform->poseStamp();
  if (stamp != c.stamp || local.center != c.local.center || local.extents != c.local.extents) {
    const glm::mat4 m = c.transform->localToWorldMatrix();
    c.center = glm::vec3(m * glm::vec4(local.center, 1.0f));
    c.extents = glm::vec3(0.0f);
    for (int axis = 0; axis < 3; ++axis)
      c.extents += glm::abs(glm::vec3(m[axis])) * local.extents[axis];
    c.stamp = stamp;
    c.local = local;
  }
  if (glm::any(glm::lessThan(c.center + c.extents, low)) ||
      glm::any(glm::greaterThan(c.center - c.extents, high)))
    return false;
  const glm::mat4 m = c.transform->localToWorldMatrix();
  return std::any_of(targets.begin(), targets.end(), [&](const glm::vec3& t) {
    return Sight::SegmentCrossesBox(m, local, eye, t);
  });
}

bool SightFade::Spared(const Platform::MeshRenderer& renderer,
                       std::span<Platform::Transform* const> spared) {
  const int ball = PhysicsLayer::Ball();
  for (const Platform::Transform* t = &renderer.transform(); t != nullptr; t = t->parent()) {
    if (t->gameObject().layer() == ball)
      return true;
    if (std::find(spared.begin(), spared.end(), t) != spared.end())
      return true;
  }
  return false;
}

SightFade::Entry& SightFade::EntryFor(Platform::MeshRenderer& renderer) {
  for (Entry& e : entries_) {
    if (e.renderer.get() == &renderer)
      return e;
  }
  Entry& e = entries_.emplace_back();
  e.renderer = &renderer;
  e.alpha = renderer.material.color.a;
  e.transparent = renderer.material.transparent;
  return e;
}

void SightFade::Update(const glm::vec3& eye, std::span<const glm::vec3> targets,
                       std::span<Platform::Transform* const> spared, const Settings& settings,
                       float dt) {
  for (Entry& e : entries_)
    e.inTheWay = false;
  if (!targets.empty()) {
    Gather();
    // The look only reads poses: each ancestor's is checked once, not once per renderer.
    const Platform::Transform::TrustedPoses trusted;
    // The renderers and their transforms lie all over the heap; fetching the next ones' while
    // this one is looked at keeps the loop from waiting on memory.
    glm::vec3 low = eye;
    glm::vec3 high = eye;
    for (const glm::vec3& t : targets) {
      low = glm::min(low, t);
      high = glm::max(high, t);
    }
    const size_t count = candidates_.size();
    for (size_t i = 0; i < count; ++i) {
      if (i + 8 < count)
        Prefetch(candidates_[i + 8].renderer, 2);
      if (i + 4 < count)
        Prefetch(candidates_[i + 4].transform, 4);
      Candidate& c = candidates_[i];
      if (Blocks(c, low, high, eye, targets) && !Spared(*c.renderer, spared))
        EntryFor(*c.renderer).inTheWay = true;
    }
  }
  const float step = settings.fadeSeconds > 0.0f ? dt / settings.fadeSeconds : 1.0f;
  for (Entry& e : entries_) {
    Platform::MeshRenderer* r = e.renderer.get();
    if (r == nullptr)
      continue;
    e.fade = std::clamp(e.fade + (e.inTheWay ? step : -step), 0.0f, 1.0f);
    if (e.fade <= 0.0f) {
      r->material.color.a = e.alpha;
      r->material.transparent = e.transparent;
      continue;
    }
    // Blended surfaces skip the depth buffer, so the racer behind shows through.
    r->material.transparent = true;
    r->material.color.a = e.alpha * (1.0f - e.fade * (1.0f - settings.fadedAlpha));
  }
  std::erase_if(entries_, [](const Entry& e) { return e.renderer == nullptr || e.fade <= 0.0f; });
}

void SightFade::Gather() {
  const Platform::World* world = Platform::World::Current();
  if (world == candidatesWorld_ && world != nullptr &&
      world->structureVersion() == candidatesVersion_)
    return;
  candidatesWorld_ = world;
  candidatesVersion_ = world != nullptr ? world->structureVersion() : 0;
  candidates_.clear();
  // Switching a renderer or its object on or off, or destroying it, changes the version, so
  // whether it is active and enabled holds as long as the list does.
  Platform::RenderScene::Get().meshRenderers.ForEachLive([&](Platform::MeshRenderer& r) {
    if (r.isActiveAndEnabled())
      candidates_.push_back({&r, &r.transform()});
  });
}

void SightFade::Restore() {
  for (Entry& e : entries_) {
    if (Platform::MeshRenderer* r = e.renderer.get()) {
      r->material.color.a = e.alpha;
      r->material.transparent = e.transparent;
    }
  }
  entries_.clear();
}

float SightFade::FadeOf(const Platform::MeshRenderer& renderer) const {
  for (const Entry& e : entries_) {
    if (e.renderer.get() == &renderer)
      return e.fade;
  }
  return 0.0f;
}

}  // namespace Kel
