// `kel --autoplay N`: a scripted person plays N campaign levels (or, with --challenges, N
// challenges from the menu's challenge popup) through the real screens. It taps the start
// button where it is drawn, throws when its skill (ThrowPlanner; the perfect player unless
// told) times a throw at the basket, and taps through the win and lose screens and the popups
// on the way (the reward chest, the second chance, a confirmation, five stars for the rating
// prompt), declining ads unless told to watch them; offline, the no-internet prompt ends the
// run. It reports a line per level (with its counts for --report) and a summary, then ends the
// run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/gameplay/ThrowPlanner.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {
class GameState;
}
class Player;
class Popup_Lucky_Spin;
namespace Platform {
class GameObject;
}

namespace App {

class AutoPlayer : public Platform::Component {
 public:
  KEL_NO_FIELDS

  /// How long a person looks at a screen before tapping, drawn per screen.
  static constexpr float kLookMin = 0.6f;
  static constexpr float kLookMax = 1.4f;
  /// A tap that changed nothing is tried again after this, as a person would.
  static constexpr float kRetry = 2.0f;
  static constexpr float kLevelEndWait = 4.5f;
  /// The menu and popups animate in before a person reads them.
  static constexpr float kShowWait = 1.5f;
  /// A level or a screen taking longer than this is given up (a headless guard).
  static constexpr float kLevelGiveUp = 900.0f;
  static constexpr float kScreenGiveUp = 120.0f;
  /// Taps on the no-internet prompt's button before the run ends offline.
  static constexpr int kOfflineTries = 3;

  struct Level {
    int number = 0;
    /// False while it is played, and for a level the run ended in the middle of.
    bool finished = false;
    bool won = false;
    float seconds = 0.0f;
    int throws = 0;
    int gemsAfter = 0;
    bool challenge = false;
    /// Balls of the human's that went through a hoop.
    int hits = 0;
    /// Segments of the track, and the throws made on each one the racer reached.
    int segments = 0;
    std::vector<int> segmentThrows;
    /// Earned from the level's start until back at the menu.
    int gemsEarned = 0;
    int coinsEarned = 0;
    /// Reward chests opened after the level started; ads shown since the level before.
    int chests = 0;
    int ads = 0;
  };

  void Setup(int levels, bool watchAds, bool challenges = false);
  /// How the person times throws; the perfect player unless told.
  void SetSkill(const Kel::Skill& skill, uint32_t seed) { planner_.Setup(skill, seed); }
  /// The scripted person's own dice (how long it looks, how late it reacts), apart from the
  /// game's random source: a replay of its taps, played without it, sees the game draw the
  /// same numbers.
  void SeedDice(uint32_t seed) { dice_.seed(seed); }
  const std::vector<Level>& levels() const { return levels_; }
  /// False when the run was given up.
  bool ok() const { return ok_; }
  /// "Level 3: won in 15.9 game seconds, 9 throws, 120 gems"
  static std::string Line(const Level& level);
  std::string Summary() const;

  // After the racers have moved this frame.
  int ExecutionOrder() const override { return 100; }

 protected:
  void Update() override;

 private:
  void OnScreen(Corvix::GameState* screen, float now);
  /// Taps the close control of a drawn ad card that has run its time.
  void CloseFinishedAdCard(float now);
  void Play(float now);
  /// Counts the human's hits and the segment it is on.
  void Tally(const Player& hero);
  void OnMenu(float now);
  void OnWin(float now);
  void OnLose(float now);
  void OnPopup(Corvix::GameState& popup, float now);
  /// Prints what the lucky wheel gave once it stops.
  void WatchWheel();
  /// A line of the run's report, printed and logged.
  static void Report(const std::string& line);
  bool Tap(const Platform::GameObject* element);
  /// Taps the part when it is shown; false when it is not.
  bool TapShown(const Platform::Component* part);
  void Finish(bool ok);
  float Look() const;

  mutable std::mt19937 dice_{0x6b656cu};
  int target_ = 0;
  bool watchAds_ = false;
  bool challenges_ = false;
  bool ok_ = true;
  bool done_ = false;
  std::vector<Level> levels_;

  const Corvix::GameState* screen_ = nullptr;
  float screenSince_ = 0.0f;
  float lookUntil_ = 0.0f;
  int taps_ = 0;            // taps made on this screen
  int menuButtonTaps_ = 0;  // taps on the menu's START (or challenge) button
  const Corvix::GameState* popup_ = nullptr;
  Platform::Ref<Popup_Lucky_Spin> wheel_;
  bool wheelSpinning_ = false;
  bool purchaseLooked_ = false;  // the pending-purchase button is tapped once a run
  float popupLookUntil_ = 0.0f;
  float consoleFoldAt_ = 0.0f;
  int popupTaps_ = 0;
  // The popup whose ad button was tapped last, and one that answered "no ad": a person who was
  // told there is no ad takes the other way out of that popup instead of asking again.
  Platform::Ref<Corvix::GameState> adTappedOn_;
  Platform::Ref<Corvix::GameState> noAdOn_;

  // The level being played.
  bool playing_ = false;
  bool reported_ = true;
  float levelStart_ = 0.0f;
  Kel::ThrowPlanner planner_;
  int gemsAtStart_ = 0;
  int coinsAtStart_ = 0;
  // What the racer had still to score on its segment last frame, and which segment that was.
  int toScore_ = 0;
  int road_ = 0;
  bool adShowing_ = false;
  int adsSinceReport_ = 0;
  // When a finished ad card gets its close tap.
  float cardDoneAt_ = -1.0f;
};

}  // namespace App
