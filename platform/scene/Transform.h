// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// Every object has exactly one, created with it; the hierarchy itself lives here.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Component.h"

namespace Platform {

class Transform : public Component {
 public:
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  Transform* parent() const { return parent_; }
  /// Attaches under a new parent (none: the scene root). With `worldPositionStays` the world
  /// pose is kept; otherwise the local values are.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  /// A descendant by slash-separated names ("Panel/Button"); nullptr when there is none.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform& other) const;
  Transform& root();

  glm::mat4 localToWorldMatrix() const;
  /// Changes whenever the world pose is recomputed after this transform's or an ancestor's
  /// local values changed: an unchanged stamp means an unmoved transform.
  uint64_t poseStamp() const { return Pose().stamp; }
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  glm::vec3 lossyScale() const;
  glm::vec3 eulerAngles() const;
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);
  void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

  glm::vec3 forward() const;
  glm::vec3 up() const;
  glm::vec3 right() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;
  void Translate(const glm::vec3& delta);
  void Rotate(const glm::vec3& eulerDegrees);
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

  std::string TypeName() const override { return "Transform"; }

  /// While one is alive, a pose checked once is trusted without checking it again up its
  /// chain, until a member function of any transform changes one. For engine loops that read
  /// many poses and run no game code in between (the physics sync), since fields written
  /// directly cannot be seen then.
  class TrustedPoses {
   public:
    TrustedPoses();
    ~TrustedPoses();
    TrustedPoses(const TrustedPoses&) = delete;
    TrustedPoses& operator=(const TrustedPoses&) = delete;
  };

 private:
  friend class GameObject;
  friend class World;
  /// The world pose, kept until this transform's local values or an ancestor's change. The
  /// local fields are written directly, so the check compares them with the values it was
  /// computed from, and an ancestor's recomputation shows as a new stamp.
  struct WorldPose {
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
    uint64_t parentStamp = 0;
    uint64_t stamp = 0;      // 0: not computed
    uint64_t trustedIn = 0;  // the trusted pass it was last checked in
    glm::mat4 matrix{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  const WorldPose& Pose() const;

  bool ReceivesFrameCalls() const override { return false; }
  void DetachFromParent();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable WorldPose world_;
};

}  // namespace Platform
