/*
 * Keeps the parent and child links between scene objects and turns their local position, rotation
 * and scale into world values. World reads rest on Pose(), which climbs towards the root, compares
 * each level with what its cached result was built from and recomputes the stale ones. World
 * setters work backwards, using the parent's pose to find the local value to store. Member
 * functions that change a pose call Untrust(), so an open TrustedPoses scope drops its earlier
 * checks. Reparenting also reports to the current World, which updates activity.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace Platform {
namespace {

/// Stamps of recomputed world poses; a new one is never equal to an old one.
uint64_t g_poseStamp = 0;
/// The current trusted pass (0: none), and how many TrustedPoses scopes are open.
uint64_t g_trustedPass = 0;
// Only grows, so a trustedIn mark left by an earlier pass cannot match a later one.
uint64_t g_lastPass = 0;
int g_trustDepth = 0;

/// A transform is about to change through a member function: nothing checked before is
/// trusted any more.
void Untrust() {
  // Outside a scope the pass must stay 0. Inside one, moving from pass 4 to 5 makes marks of 4
  // worthless at once, without visiting the transforms that carry them.
  if (g_trustDepth > 0)
    g_trustedPass = ++g_lastPass;
}

}  // namespace

Transform::TrustedPoses::TrustedPoses() {
  if (g_trustDepth++ == 0)
    g_trustedPass = ++g_lastPass;
}

Transform::TrustedPoses::~TrustedPoses() {
  if (--g_trustDepth == 0)
    g_trustedPass = 0;
}

const Transform::WorldPose& Transform::Pose() const {
  // A mark equal to the current pass ends the climb here: this pose and its ancestors were checked
  // since the last change made through a member function. A zero stamp still forces the work.
  if (g_trustedPass != 0 && world_.trustedIn == g_trustedPass && world_.stamp != 0)
    return world_;
  world_.trustedIn = g_trustedPass;
  // The parent is brought up to date first, since its stamp decides whether this pose is stale. A
  // parent that went from stamp 7 to 12 no longer matches a stored parentStamp of 7, so the child
  // is rebuilt too. Stamps start at 1, which leaves 0 for no parent.
  const WorldPose* parentPose = parent_ ? &parent_->Pose() : nullptr;
  const uint64_t parentStamp = parentPose ? parentPose->stamp : 0;
  WorldPose& w = world_;
  if (w.stamp != 0 && w.parentStamp == parentStamp && w.localPosition == localPosition &&
      w.localRotation == localRotation && w.localScale == localScale)
    return w;
  w.localPosition = localPosition;
  w.localRotation = localRotation;
  w.localScale = localScale;
  w.parentStamp = parentStamp;
  w.stamp = ++g_poseStamp;
  // Translation × rotation × scale, put together directly rather than by two products.
  glm::mat4 local = glm::mat4_cast(localRotation);
  local[0] *= localScale.x;
  local[1] *= localScale.y;
  local[2] *= localScale.z;
  local[3] = glm::vec4(localPosition, 1.0f);
  if (parentPose != nullptr) {
    w.matrix = parentPose->matrix * local;
    w.rotation = parentPose->rotation * localRotation;
    w.scale = parentPose->scale * localScale;
  } else {
    w.matrix = local;
    w.rotation = localRotation;
    w.scale = localScale;
  }
  return w;
}

void Transform::DetachFromParent() {
  Untrust();
  if (parent_ == nullptr)
    return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
  world_.stamp = 0;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  Untrust();
  if (parent == parent_)
    return;
  // Attaching to itself or to a descendant would close a loop, and the climbs in Pose() and root()
  // would never end.
  if (parent != nullptr && (parent == this || parent->IsChildOf(*this)))
    return;
  // These must be read before the detach, because they are worked out from the old parent.
  const glm::vec3 worldPosition = position();
  const glm::quat worldRotation = rotation();
  const glm::vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = parent;
  world_.stamp = 0;
  if (parent_ != nullptr)
    parent_->children_.push_back(this);
  if (worldPositionStays) {
    setPosition(worldPosition);
    setRotation(worldRotation);
    const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    // Division per axis undoes the product in lossyScale(): world scale 6 under a parent of scale
    // 2 gives a local 3.
    localScale = worldScale / glm::max(parentScale, glm::vec3(1e-6f));
  }
  if (World* world = World::Current())
    world->OnParentChanged(gameObject());
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount())
    return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr)
    return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr)
    return;
  auto& list = parent_->children_;
  std::erase(list, this);
  // Clamped to the size after removal, so index 5 among three siblings becomes 2, the last place.
  // Poses do not depend on sibling order, so trust is kept.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// Goes down one level per name and follows the first child that matches, active or not, without
// turning back if the rest of the path fails below it. For "Panel/Button" the first round takes
// "Panel", begin becomes 6 and the second round ends at the path's size.
Transform* Transform::Find(const std::string& path) const {
  const Transform* at = this;
  size_t begin = 0;
  while (at != nullptr && begin <= path.size()) {
    const size_t end = std::min(path.find('/', begin), path.size());
    const std::string_view name = std::string_view(path).substr(begin, end - begin);
    const Transform* next = nullptr;
    for (Transform* child : at->children_) {
      if (child->gameObject().name() == name) {
        next = child;
        break;
      }
    }
    at = next;
    if (end == path.size())
      break;
    begin = end + 1;
  }
  return const_cast<Transform*>(at == this ? nullptr : at);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &other)
      return true;
  }
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr)
    t = t->parent_;
  return *t;
}

glm::mat4 Transform::localToWorldMatrix() const {
  return Pose().matrix;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->Pose().matrix * glm::vec4(localPosition, 1.0f))
                 : localPosition;
}

void Transform::setPosition(const glm::vec3& world) {
  Untrust();
  localPosition =
      parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->Pose().rotation * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
  Untrust();
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 Transform::lossyScale() const {
  return parent_ ? parent_->Pose().scale * localScale : localScale;
}

glm::vec3 Transform::eulerAngles() const {
  return glm::degrees(glm::eulerAngles(rotation()));
}
void Transform::setEulerAngles(const glm::vec3& degrees) {
  setRotation(glm::quat(glm::radians(degrees)));
}
glm::vec3 Transform::localEulerAngles() const {
  return glm::degrees(glm::eulerAngles(localRotation));
}
void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
  Untrust();
  localRotation = glm::quat(glm::radians(degrees));
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  Untrust();
  localPosition = position;
  localRotation = rotation;
}

// The track runs along +z with y up, so forward is +z as the content expects.
glm::vec3 Transform::forward() const {
  return rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 Transform::up() const {
  return rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}
glm::vec3 Transform::right() const {
  return rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
  return rotation() * local;
}

void Transform::Translate(const glm::vec3& delta) {
  Untrust();
  localPosition += delta;
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  Untrust();
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  localRotation = localRotation * glm::quat(glm::radians(eulerDegrees));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  const glm::vec3 dir = worldTarget - position();
  // A target at the transform's own position gives no direction, and normalizing a zero vector
  // would put NaN into the rotation.
  if (glm::length(dir) < 1e-6f)
    return;
  // quatLookAtLH looks along +z, matching forward().
  setRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace Platform
