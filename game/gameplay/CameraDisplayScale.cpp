/*
 * Multiplies the orthographic size by screen height over defaultHeight: size 5 authored for 1920
 * becomes 6.25 at 2400. A defaultHeight of zero or less leaves it unchanged.
 */
#include "game/gameplay/CameraDisplayScale.h"

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/window/Screen.h"

void CameraDisplayScale::Start() {
  auto* camera = gameObject().GetComponent<Platform::Camera>();
  if (camera == nullptr || defaultHeight <= 0)
    return;
  camera->orthographicSize = camera->orthographicSize *
                             static_cast<float>(Platform::Screen::height()) /
                             static_cast<float>(defaultHeight);
}
