// The scene object under which a level is built: the track segments end to end, the finish,
// and the racers; it tells the racers to start. Loading tears down the previous level first.
#pragma once

#include <vector>

#include "framework/core/Base.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"

class Player;

class Playground : public Corvix::Base {
 public:
  KEL_NO_FIELDS

  /// The held playground; else the first in the scene; else a new one named "Playground".
  static Playground& Instance();
  /// The human racer (the racer of the human's record) of the level built last. None when it
  /// could not be made: no computer racer ever stands in for the person at the screen.
  static Player* player();
  /// Every racer of the level built last, in id order.
  static const std::vector<Platform::Ref<Player>>& players();
  /// Starts every racer.
  static void Play();

  /// Builds the level held in Kel::PlayInfo. False (logged) when the human racer could not be
  /// made: the level is built but must not start.
  bool Load();

 protected:
  void Awake() override;
  void OnDestroy() override;
};
