// The obstacle behaviours that live in track content: the turning shared basket, the glass
// pane that cracks and breaks, the dynamite that blows blocks away, and the effect a basket's
// scoring box leaves when it goes.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object/Ref.h"
#include "platform/physics/Colliders.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

/// A shared basket that turns away once scored in: the arm swings half a turn while the hoop
/// spins a whole one, and balls bounce off its scoring box meanwhile.
class Rotation : public Platform::Component {
 public:
  Platform::Ref<Platform::Transform> basket;
  Platform::Ref<Platform::Transform> pivot;
  Platform::Ref<Platform::BoxCollider> trigger;
  KEL_FIELDS(basket, pivot, trigger)

  /// A turn lasts 1 / speed seconds.
  float speed = 1.0f;

  /// Starts a turn from the present poses.
  void SetRotations();
  float progress() const { return progress_; }

 protected:
  void Update() override;

 private:
  // Rests in its authored pose until the first turn.
  float progress_ = 1.0f;
  bool turned_ = false;
  glm::quat pivotStart_{1, 0, 0, 0};
  glm::quat basketStart_{1, 0, 0, 0};
};

/// A pane with one visual per damage stage: it stops a ball per stage and breaks at the last.
class Glass : public Platform::Component {
 public:
  std::vector<Platform::Ref<Platform::GameObject>> visuals;
  KEL_FIELDS(visuals)

  int index() const { return index_; }
  void OnCollisionEnter(const Platform::Collision& collision) override;

 protected:
  void Awake() override;

 private:
  void Show(int stage);
  int index_ = 0;
};

/// Set off by a ball: destroys every block within the blast radius, and itself.
class Dynamite : public Platform::Component {
 public:
  KEL_NO_FIELDS
  void OnCollisionEnter(const Platform::Collision& collision) override;
};

class Player;

/// On a basket's scoring object: when it is destroyed (a goal), the net takes the goal colour
/// and an effect is left at `offset` for `destroyDelay` seconds.
class EffectOnDestroy : public Platform::Component {
 public:
  std::shared_ptr<const Platform::Prefab> effectPrefab;
  Platform::Ref<Platform::MeshRenderer> net;
  glm::vec3 offset{0.0f};
  float destroyDelay = 5.0f;
  int PlayerModelId = 0;
  KEL_FIELDS(effectPrefab, net, offset, destroyDelay, PlayerModelId)

  /// The net shows who scored last in a shared basket: the goal colour for the human, white for
  /// a rival.
  void ChangeNetColor(const Player& player);

  /// While true, destruction spawns nothing (a level being torn down).
  static bool Disabled();
  static void SetDisabled(bool disabled);

 protected:
  void OnApplicationQuit() override { quitting_ = true; }
  void OnDestroy() override;

 private:
  bool quitting_ = false;
};
