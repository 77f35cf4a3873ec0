/*
 * Hands the object's own Canvas to GameManager on Awake; without that component the shared canvas
 * stays as it was.
 */
#include "framework/screens/GameCanvas.h"

#include "framework/screens/GameManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace Corvix {

void GameCanvas::Awake() {
  if (auto* canvas = gameObject().GetComponent<Platform::Canvas>())
    GameManager::SetCanvas(canvas);
}

}  // namespace Corvix
