/*
 * Runs the track obstacles, each on its own object. The shared basket turns over several frames,
 * closing its scoring trigger at the start and opening it again at the end, while panes and
 * dynamite act at once on a collision. The effect left by a scoring object hangs on its
 * destruction, so one switch, held per engine and shared by all instances, lets a teardown destroy
 * such objects quietly.
 */
#include "game/gameplay/Obstacles.h"

#include <string>

#include "game/config/Config.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/PhysicsLayer.h"
#include "game/gameplay/Player.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

struct EffectState {
  bool disabled = false;
};

}  // namespace

// ---- Rotation --------------------------------------------------------------------------------

void Rotation::SetRotations() {
  if (pivot)
    pivotStart_ = pivot->rotation();
  if (basket)
    basketStart_ = basket->rotation();
  progress_ = 0.0f;
  turned_ = true;
  if (trigger)
    trigger->isTrigger = false;  // balls bounce off while it turns
}

// The pose is worked out from the start poses each frame, so rounding does not build up. At speed
// 2 and progress 0.25, t is 0.5: the arm stands at -90 degrees and the hoop at -180.
void Rotation::Update() {
  if (!turned_)
    return;
  if (progress_ < 1.0f) {
    const float t = std::min(progress_ * speed, 1.0f);
    // Turned as angles rather than by interpolating between the end poses: a half turn has no
    // shortest way round and a whole turn ends where it began, so the poses alone would not
    // say which way (or whether) to turn.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (pivot)
      pivot->setRotation(glm::angleAxis(glm::radians(-180.0f * t), up) * pivotStart_);
    // The turn is multiplied on the right here, so the hoop spins about its own up axis, while the
    // arm's, on the left, is about the fixed up axis.
    if (basket)
      basket->setRotation(basketStart_ * glm::angleAxis(glm::radians(-360.0f * t), up));
    progress_ += Platform::Time::deltaTime();
  }
  if (progress_ >= 1.0f && trigger)
    trigger->isTrigger = true;
}

// ---- Glass -----------------------------------------------------------------------------------

void Glass::Awake() {
  Show(0);
}

// A stage outside the list hides every visual, and an empty entry still uses up its stage number.
void Glass::Show(int stage) {
  for (size_t i = 0; i < visuals.size(); ++i) {
    if (visuals[i])
      visuals[i]->SetActive(static_cast<int>(i) == stage);
  }
}

// Any collision counts, not just a ball's. With three visuals the first two hits show stages 1 and
// 2, and the third destroys the pane; with no visuals the first hit does.
void Glass::OnCollisionEnter(const Platform::Collision&) {
  ++index_;
  if (index_ < static_cast<int>(visuals.size())) {
    Show(index_);
    Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().glassCracking);
  } else {
    Platform::Destroy(&gameObject());
    Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().glassBreaking);
  }
}

// ---- Dynamite --------------------------------------------------------------------------------

void Dynamite::OnCollisionEnter(const Platform::Collision& collision) {
  if (collision.gameObject == nullptr || collision.gameObject->layer() != PhysicsLayer::Ball()) {
    return;
  }
  // OverlapSphere takes a bit mask, not a layer number: layer 8 would become 256. Only the block
  // layer's bit is set, so objects on other layers survive the blast.
  const int blocks = 1 << PhysicsLayer::Block();
  for (Platform::Collider* block : Platform::Physics::OverlapSphere(
           transform().position(), Kel::Config::Gameplay().dynamite, blocks)) {
    Platform::Destroy(&block->gameObject());
  }
  Platform::Destroy(&gameObject());
  Kel::GameSounds::PlayVaried(Kel::Factory::Sounds().dynamite);
}

// ---- EffectOnDestroy -------------------------------------------------------------------------

bool EffectOnDestroy::Disabled() {
  return Platform::EngineState<EffectState>().disabled;
}
void EffectOnDestroy::SetDisabled(bool disabled) {
  Platform::EngineState<EffectState>().disabled = disabled;
}

void EffectOnDestroy::ChangeNetColor(const Player& player) {
  if (!net)
    return;
  net->material.color =
      player.IsHuman() ? Kel::Config::Gameplay().goalColor : Platform::Color{1, 1, 1, 1};
}

// Leaving early also keeps the net's colour, not only the effect.
void EffectOnDestroy::OnDestroy() {
  if (Disabled() || quitting_)
    return;
  if (net) {
    const Platform::Color goal = Kel::Config::Gameplay().goalColor;
    net->material.color = goal;
  }
  if (!effectPrefab)
    return;
  Platform::GameObject* effect = Platform::Instantiate(effectPrefab);
  if (effect == nullptr)
    return;
  // The offset is in this object's local space, so it is turned into a world position while the
  // transform still exists.
  effect->transform().setPosition(transform().TransformPoint(offset));
  Platform::Destroy(effect, destroyDelay);
}
