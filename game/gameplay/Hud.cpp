#include "game/gameplay/Hud.h"

#include <glm/glm.hpp>

#include "game/factory/Factory.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"

Hud* Hud::Setup(int id) {
  playerId_ = id;
  if (flagImage)
    flagImage->setEnabled(false);
  if (nameLabel)
    nameLabel->setEnabled(false);
  return this;
}

void Hud::Start() {
  StartCoroutine(Reveal());
}

Platform::Task<> Hud::Reveal() {
  co_await Platform::WaitForSeconds(kRevealDelay);
  if (nameLabel) {
    nameLabel->text = playerId_ == 0 ? "You" : Kel::Factory::HUD::GetName(playerId_);
    nameLabel->SetVerticesDirty();
    nameLabel->setEnabled(true);
  }
  if (playerId_ == 0)
    co_return;  // the player's own racer has no flag
  co_await Platform::WaitForSeconds(kRevealDelay);
  if (flagImage) {
    flagImage->sprite = Kel::Factory::HUD::GetFlag(playerId_);
    flagImage->SetVerticesDirty();
    flagImage->setEnabled(true);
  }
}

void Hud::LateUpdate() {
  const Platform::Camera* camera = Platform::Camera::main();
  if (camera == nullptr)
    return;
  const glm::vec3 from = camera->transform().position();
  const glm::vec3 to = transform().position();
  if (glm::length(to - from) < 1e-5f)
    return;
  // Forward points from the camera to the label: its back faces the camera.
  transform().LookAt(to + (to - from));
}
