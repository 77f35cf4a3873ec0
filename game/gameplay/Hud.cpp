#include "game/gameplay/Hud.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "game/factory/Factory.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/window/Screen.h"
#include "services/config/Config.h"

Hud* Hud::Setup(int id) {
  playerId_ = id;
  if (flagImage)
    flagImage->setEnabled(false);
  if (nameLabel)
    nameLabel->setEnabled(false);
  return this;
}

void Hud::Start() {
  rest_ = transform().localPosition;
  placed_ = true;
  StartCoroutine(Reveal());
}

Platform::Task<> Hud::Reveal() {
  co_await Platform::WaitForSeconds(kRevealDelay);
  if (nameLabel) {
    Corvix::LocalText::Show(nameLabel.get(),
                            playerId_ == 0 ? "You" : Kel::Factory::HUD::GetName(playerId_));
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

Kel::Sight::ScreenRect Hud::FreeArea() const {
  const Platform::Canvas* screens = Corvix::GameManager::Canvas();
  const float unit = screens != nullptr ? screens->scaleFactor() : 1.0f;
  const float width = static_cast<float>(Platform::Screen::width());
  const float height = static_cast<float>(Platform::Screen::height());
  // The banner's room is kept whether or not a banner shows, so labels do not jump with it.
  const float banner = Infrastructure::Config::AdPlaces().bannerHeight * height;
  // The screens' bars sit inside the safe area, so the room is counted from its edges.
  const Platform::Rect safe = Platform::Screen::safeArea();
  Kel::Sight::ScreenRect area;
  area.min = {screenInsets.x * unit, safe.y + banner + screenInsets.y * unit};
  area.max = {width - screenInsets.z * unit, safe.max().y - screenInsets.w * unit};
  // Nor under what the open screen hangs from its top edge: the menu's level plate and road,
  // the play screen's hint.
  if (const Corvix::GameState* screen = Corvix::GameManager::CurrentState()) {
    for (const Platform::Transform* child : screen->transform().children()) {
      const auto* rect = dynamic_cast<const Platform::RectTransform*>(child);
      if (rect == nullptr || rect->anchorMin.y < 1.0f || !child->gameObject().activeInHierarchy())
        continue;
      const float bottom = Platform::RectTransformUtility::ScreenRect(*rect).y;
      area.max.y = std::min(area.max.y, bottom - screenInsets.y * unit);
    }
  }
  return area;
}

void Hud::FaceCamera(const Platform::Camera& camera) {
  const glm::vec3 from = camera.transform().position();
  const glm::vec3 to = transform().position();
  if (glm::length(to - from) < 1e-5f)
    return;
  // Forward points from the camera to the label: its back faces the camera.
  transform().LookAt(to + (to - from));
}

bool Hud::ScreenBox(const Platform::Camera& camera, Kel::Sight::ScreenRect& box) const {
  glm::vec3 corners[8];
  int count = 0;
  if (const Platform::RectTransform* rect = gameObject().rectTransform()) {
    rect->GetWorldCorners(corners);
    count = 4;
  }
  if (flagImage && flagImage->isActiveAndEnabled()) {
    if (const Platform::RectTransform* flag = flagImage->gameObject().rectTransform()) {
      flag->GetWorldCorners(corners + count);
      count += 4;
    }
  }
  if (count == 0)
    return false;
  box.min = glm::vec2(1e30f);
  box.max = glm::vec2(-1e30f);
  for (int i = 0; i < count; ++i) {
    const glm::vec3 s = camera.WorldToScreenPoint(corners[i]);
    if (s.z <= camera.nearClipPlane)
      return false;
    box.min = glm::min(box.min, glm::vec2(s));
    box.max = glm::max(box.max, glm::vec2(s));
  }
  return true;
}

void Hud::LateUpdate() {
  const Platform::Camera* camera = Platform::Camera::main();
  if (camera == nullptr)
    return;
  if (placed_)
    transform().localPosition = rest_;
  FaceCamera(*camera);
  const Kel::Sight::ScreenRect area = FreeArea();
  // Twice: facing the camera again after a slide turns the label a little.
  for (int pass = 0; pass < 2; ++pass) {
    Kel::Sight::ScreenRect box;
    if (!ScreenBox(*camera, box))
      return;
    const glm::vec2 shift = Kel::Sight::ShiftInside(box, area);
    if (glm::length(shift) < 0.5f)
      return;
    const glm::vec3 at = camera->WorldToScreenPoint(transform().position());
    transform().setPosition(camera->ScreenToWorldPoint(glm::vec3(glm::vec2(at) + shift, at.z)));
    FaceCamera(*camera);
  }
}
