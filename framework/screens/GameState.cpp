/*
 * Default screen behaviour: closing takes the longest time HideAll reports for the object, and
 * back defers to GameManager.
 */
#include "framework/screens/GameState.h"

#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/scene/GameObject.h"

namespace Corvix {

float GameState::PreClose() {
  return UiShowHide::HideAll(gameObject());
}

void GameState::Back() {
  GameManager::Back(this);
}

void GameState::Reset() {
  gameObject().setName(ClassName());
}

}  // namespace Corvix
