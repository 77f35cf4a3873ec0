// The record of the level being played, one per engine run: the level, the racers, the run's
// counters, and the four hooks through which the playing state hands the level's outcome to
// the campaign or challenge logic. That logic resets and fills it at every level start; the
// playground builds the level from it; racers and balls count in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/config/Info.h"

namespace Kel {

class PlayInfo {
 public:
  /// Called with true to close the playing screen, or with whether the racer keeps moving.
  using BoolCallback = std::function<void(bool)>;
  using BoolHook = std::function<void(BoolCallback)>;
  using Callback = std::function<void()>;
  using Hook = std::function<void(Callback)>;

  static Info::Stats& stats() { return State().stats; }
  static Info::Level& level() { return State().level; }
  /// A blank racer record; nothing reads it.
  static Info::Player& player() { return State().player; }
  /// One record per racer in id order; id 0 is the human.
  static std::vector<Info::Player>& players() { return State().players; }
  static Info::Reward& earnedReward() { return State().earnedReward; }
  /// The skill (Configs/Skills) the computer racers throw with; empty: the random thrower.
  static std::string& rivalSkill() { return State().rivalSkill; }

  // Invoke a copy of a hook: its handler may reset this record, which clears the hook.

  /// The player asks to leave the level; the logic calls back with true to close the screen.
  static BoolHook& onLeave() { return State().onLeave; }
  /// The human racer starts losing in a challenge; the argument says whether it keeps moving.
  static BoolHook& onLosing() { return State().onLosing; }
  /// The level ended lost; the callback closes the playing screen.
  static BoolHook& onLosed() { return State().onLosed; }
  /// The level ended won; the callback closes the playing screen.
  static Hook& onWin() { return State().onWin; }

  /// Fresh records (winnerId −1, everything else 0, empty lists), the racer list emptied in
  /// place, and the four hooks cleared.
  static void Reset();

  static void AddBall(int amount) { stats().currentBalls += amount; }
  /// May go below 0; the lose checks compare with <= 0.
  static void RemoveBall() { stats().currentBalls -= 1; }
  static void AddMidAirBall() { stats().midAirBalls += 1; }
  static void RemoveMidAirBall() { stats().midAirBalls -= 1; }

 private:
  struct Data {
    Info::Stats stats;
    Info::Level level;
    Info::Player player;
    std::vector<Info::Player> players;
    Info::Reward earnedReward;
    std::string rivalSkill;
    BoolHook onLeave;
    BoolHook onLosing;
    BoolHook onLosed;
    Hook onWin;
  };
  static Data& State();
};

}  // namespace Kel
