// `kel --level N`: campaign level N built and started as soon as the game has loaded, without
// the menus. Click, touch or Space throws (or the scripted player with --autotap); the first
// racer to head for the podium ends the level, the others are sent there too, and once the
// player's racer stands on the podium the result is printed and the run ends.
#pragma once

#include <optional>
#include <string>

#include "game/config/Info.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace App {

class QuickPlay : public Platform::Component {
 public:
  KEL_NO_FIELDS

  /// The level's end is reported this long after the player's racer lands on the podium.
  static constexpr float kCelebrationSeconds = 3.0f;
  /// A level still running after this much game time is given up (a headless guard).
  static constexpr float kGiveUpSeconds = 900.0f;

  /// Builds level `number` (false when it cannot be built) and starts it on the next frame.
  bool Begin(int number, bool autotap);

  /// "won", "lost" or empty while the level runs.
  const std::string& result() const { return result_; }
  float seconds() const { return seconds_; }
  /// One line for a person: the level, the result and the game time it took.
  std::string Summary() const;

 protected:
  void Update() override;

 private:
  void OnRacerState(int id, int state);
  void End();

  int number_ = 0;
  bool started_ = false;
  bool ended_ = false;
  float startedAt_ = 0.0f;
  float seconds_ = 0.0f;
  std::optional<float> celebrateUntil_;
  std::string result_;
};

}  // namespace App
