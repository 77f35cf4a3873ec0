#include "game/gameplay/PlayerCamera.h"

#include <algorithm>
#include <cmath>

#include "game/config/Config.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

Platform::Transform* MainCamera() {
  Platform::Camera* camera = Platform::Camera::main();
  return camera != nullptr ? &camera->transform() : nullptr;
}

}  // namespace

glm::vec3 PlayerCamera::Lerp(const glm::vec3& a, const glm::vec3& b, const glm::vec3& t) {
  const glm::vec3 f = glm::clamp(t, glm::vec3(0.0f), glm::vec3(1.0f));
  return a + (b - a) * f;
}

void PlayerCamera::Start() {
  if (Platform::Transform* camera = MainCamera()) {
    position = camera->localPosition;
    rotation = camera->localEulerAngles();
  }
}

void PlayerCamera::LateUpdate() {
  Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  switch (hero->State()) {
    case Player::StateMode::Ready:
      Ready();
      break;
    case Player::StateMode::Playing:
      Playing();
      break;
    case Player::StateMode::Flying:
      FollowHero();
      break;
    case Player::StateMode::Finishing:
    case Player::StateMode::Finished:
      CinematicFinished();
      break;
    case Player::StateMode::Losing:
      break;  // holds its last pose
  }
  if (Platform::Transform* camera = MainCamera()) {
    camera->localPosition = position;
    camera->setLocalEulerAngles(rotation);
  }
}

void PlayerCamera::Ready() {
  const Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  const auto& pose = Kel::Config::StaticData().camera.playing;
  const glm::vec3 r = hero->transform().position();
  position = glm::vec3(r.x, hero->Position().y, r.z) + pose.position;
  rotation = pose.rotation;
}

void PlayerCamera::Playing() {
  if (const Player* hero = Playground::player()) {
    // While bouncing the camera keeps the standing height, so it does not bob along.
    const glm::vec3 r = hero->transform().position();
    Chase(glm::vec3(r.x, hero->Position().y, r.z));
  }
}

void PlayerCamera::FollowHero() {
  if (const Player* hero = Playground::player())
    Chase(hero->transform().position());
}

void PlayerCamera::Chase(const glm::vec3& anchor) {
  const auto& pose = Kel::Config::StaticData().camera.playing;
  const glm::vec3 t = pose.blending * Platform::Time::deltaTime();
  position = Lerp(position, anchor + pose.position, t);
  rotation = Lerp(rotation, pose.rotation, t);
}

void PlayerCamera::CinematicFinished() {
  const Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  const auto& pose = Kel::Config::StaticData().camera.finished;
  const float time = static_cast<float>(Platform::Time::time());
  const glm::vec3 sway(std::sin(0.6f * time), std::cos(0.4f * time), std::sin(0.4f * time));
  const glm::vec3 t = pose.blending * Platform::Time::deltaTime();
  position = Lerp(position, hero->transform().position() + pose.position + 0.3f * sway, t);
  const glm::vec3 turn(std::sin(0.4f * time), std::sin(0.5f * time), std::cos(0.6f * time));
  rotation = Lerp(rotation, pose.rotation + 0.3f * turn, t);
}
