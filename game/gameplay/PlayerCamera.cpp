#include "game/gameplay/PlayerCamera.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <glm/gtc/constants.hpp>

#include "game/config/Config.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/gameplay/Segment.h"
#include "game/gameplay/SightLine.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "services/config/Config.h"

namespace {

Platform::Transform* MainCamera() {
  Platform::Camera* camera = Platform::Camera::main();
  return camera != nullptr ? &camera->transform() : nullptr;
}

/// Heights above a racer's feet that the camera keeps in sight: legs, chest, head.
constexpr std::array<float, 3> kBody{0.35f, 0.8f, 1.25f};
/// The chest, where the configured finish pose aims.
constexpr float kChest = 0.8f;
/// How far the finish pose may back off to fit its subjects, and in what steps.
constexpr int kBackOffSteps = 24;
constexpr float kBackOffStep = 0.5f;

const Segment* Finish() {
  for (const auto& s : Segment::all()) {
    if (s && s->isEnd)
      return s.get();
  }
  return nullptr;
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
  spared_.reserve(8);
}

void PlayerCamera::OnDisable() {
  sight_.Restore();
}

void PlayerCamera::LateUpdate() {
  Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  bool finish = false;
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
      finish = true;
      break;
    case Player::StateMode::Losing:
      break;  // holds its last pose
  }
  if (Platform::Transform* camera = MainCamera()) {
    camera->localPosition = position;
    camera->setLocalEulerAngles(rotation);
    CollectSubjects(finish);
    ClearSight();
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

void PlayerCamera::CollectSubjects(bool withPodium) {
  subjectCount_ = 0;
  const Player* hero = Playground::player();
  if (hero == nullptr)
    return;
  const glm::vec3 feet = hero->transform().position();
  for (float h : kBody)
    subjects_[subjectCount_++] = feet + glm::vec3(0.0f, h, 0.0f);
  if (!withPodium)
    return;
  if (const Segment* finish = Finish()) {
    for (const auto& place : finish->rankPlaces) {
      if (place && subjectCount_ + 2 <= subjects_.size()) {
        const glm::vec3 p = place->position();
        subjects_[subjectCount_++] = p + glm::vec3(0.0f, 0.1f, 0.0f);
        subjects_[subjectCount_++] = p + glm::vec3(0.0f, kBody.back(), 0.0f);
      }
    }
  }
}

void PlayerCamera::ClearSight() {
  const Platform::Transform* camera = MainCamera();
  if (camera == nullptr)
    return;
  if (const Platform::Engine* engine = Platform::Engine::Current();
      engine != nullptr && !engine->options().render && !fadeWhenNothingDraws)
    return;
  spared_.clear();
  for (const auto& racer : Playground::players()) {
    if (racer)
      spared_.push_back(&racer->transform());
  }
  if (const Segment* finish = Finish()) {
    // The podium is what the finish shows: it never fades, even in front of another racer.
    for (const auto& place : finish->rankPlaces) {
      if (place && place->parent() != nullptr &&
          std::find(spared_.begin(), spared_.end(), place->parent()) == spared_.end())
        spared_.push_back(place->parent());
    }
  }
  const Kel::SightFade::Settings settings{fadedAlpha, fadeSeconds};
  sight_.Update(camera->position(), std::span(subjects_.data(), subjectCount_), spared_, settings,
                Platform::Time::deltaTime());
}

void PlayerCamera::CinematicFinished() {
  const Player* hero = Playground::player();
  Platform::Camera* camera = Platform::Camera::main();
  if (hero == nullptr)
    return;
  const auto& chase = Kel::Config::StaticData().camera.playing;
  const auto& pose = Kel::Config::StaticData().camera.finished;
  const float time = static_cast<float>(Platform::Time::time());
  const glm::vec3 sway(std::sin(0.6f * time), std::cos(0.4f * time), std::sin(0.4f * time));
  const glm::vec3 turn(std::sin(0.4f * time), std::sin(0.5f * time), std::cos(0.6f * time));
  const glm::vec3 feet = hero->transform().position();
  const glm::vec3 chest = feet + glm::vec3(0.0f, kChest, 0.0f);

  // From behind, the racer and the podium ahead line up along the tall side of the screen; the
  // camera swings round to the finish pose over the second half of the flight.
  float progress = 1.0f;
  if (const PlayerMovement* movement = hero->Movement();
      movement != nullptr && hero->State() == Player::StateMode::Finishing)
    progress = std::clamp(movement->time / glm::pi<float>(), 0.0f, 1.0f);
  const float swing = glm::smoothstep(0.3f, 1.0f, progress);
  const glm::vec3 offset = glm::mix(chase.position, pose.position, swing);
  // Each pose's angles count as a trim around the aim at the chest they were chosen for.
  auto trimOf = [](const Kel::Model::PositionRotation& p) {
    return p.rotation -
           Kel::Sight::LookAngles(glm::vec3(0.0f, kChest, 0.0f) - p.position, p.rotation.y);
  };
  const glm::vec3 trim = glm::mix(trimOf(chase), trimOf(pose), swing);

  // Aim at the middle of the racer and the podium.
  CollectSubjects(true);
  glm::vec3 low = chest;
  glm::vec3 high = chest;
  for (size_t i = 0; i < subjectCount_; ++i) {
    low = glm::min(low, subjects_[i]);
    high = glm::max(high, subjects_[i]);
  }
  const glm::vec3 focus = 0.5f * (low + high);

  glm::vec3 eye = feet + offset + 0.3f * sway;
  if (camera != nullptr) {
    // Back off along the line of sight until every subject is inside the view's margins.
    Platform::Transform& view = camera->transform();
    const glm::vec3 kept = view.localPosition;
    const glm::quat keptTurn = view.localRotation;
    view.setLocalEulerAngles(Kel::Sight::LookAngles(focus - eye, rotation.y) + trim);
    const glm::vec3 back = -view.forward();
    // The bottom of the view under the banner's room does not count.
    const glm::vec2 lo(finishMargin,
                       Infrastructure::Config::AdPlaces().bannerHeight + finishMargin);
    const glm::vec2 hi(1.0f - finishMargin);
    for (int step = 0; step < kBackOffSteps; ++step) {
      view.localPosition = eye;
      const bool fits = std::all_of(subjects_.begin(), subjects_.begin() + subjectCount_,
                                    [&](const glm::vec3& s) {
                                      const glm::vec3 v = camera->WorldToViewportPoint(s);
                                      return v.z > camera->nearClipPlane && v.x >= lo.x &&
                                             v.x <= hi.x && v.y >= lo.y && v.y <= hi.y;
                                    });
      if (fits)
        break;
      eye += back * kBackOffStep;
    }
    view.localPosition = kept;
    view.localRotation = keptTurn;
  }
  const float dt = Platform::Time::deltaTime();
  position = Lerp(position, eye, pose.blending * dt);
  // The aim follows from where the camera is now, quickly, so the subjects stay framed.
  const glm::vec3 aim = Kel::Sight::LookAngles(focus - position, rotation.y) + trim;
  rotation = Lerp(rotation, aim + 0.3f * turn, glm::vec3(finishAimRate * dt));
}
