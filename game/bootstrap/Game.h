// The game's entry component in the first scene: it sets the advertising flags, installs the
// analytics defaults once loading completes and opens the main menu. As the screen manager's
// component it also runs the back key, which an advertisement on screen keeps from the screens.
#pragma once

#include "framework/screens/GameManager.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class Game : public GameManager {
 public:
  KEL_NO_FIELDS

  /// The scene's Game component; a new object "Game" with one when there is none.
  static Game& Instance();

 protected:
  void Awake() override;
  void OnDestroy() override;
  bool BackKeyTakenAbove() const override;

 private:
  static void OnLoadCompleted();
  int subscription_ = 0;
};

}  // namespace Corvix
