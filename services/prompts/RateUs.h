// The rate-us prompt: a star rating offered over the main menu from a remote-tuned level on, and
// again at growing level steps until the player gives two stars or more; three stars or more go
// on to the store's own rating flow. The thresholds and the last rating are kept in the
// preferences; the store flow itself is the sharing utilities'.
#pragma once

#include <vector>

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"

namespace Platform {
class Button;
class GameObject;
}  // namespace Platform

class RateUs {
 public:
  static constexpr const char* kMinLevelKey = "Rateing.MinLevel";
  static constexpr const char* kNextLevelKey = "Rateing.NextLevel";
  static constexpr const char* kCurrentKey = "Rateing.Current";
  /// Ratings above this end the prompting for good.
  static constexpr int kAskAgainUpTo = 1;
  /// Ratings from this on open the store's rating flow.
  static constexpr int kStoreFrom = 3;

  static int MinLevel();
  static void SetMinLevel(int value);
  /// The level at or above which the prompt shows next.
  static int NextLevel();
  static void SetNextLevel(int value);
  /// The stars of the last rating.
  static int CurrentRate();
  static void SetCurrentRate(int value);

  /// Where the prompt waits after showing at `level` with `next` as its next level: 4, 8 and 12
  /// after levels 2, 4 and 8, else four on; never at or below `level`, so a player far past
  /// the steps is not asked at every visit to the menu.
  static int NextLevelAfter(int level, int next);

  /// Start-up hook after the first scene: the remote first level and the watch on opened
  /// states, once loading has completed.
  static void RuntimeInitialize();
  static void OnLoadCompleted();
  static void OnOpenState(Corvix::GameState* state);
  /// Console: opens the prompt whatever the thresholds say.
  static void TestRateUs();
};

class Popup_RateUs : public Corvix::GameState {
  CORVIX_SCREEN(Popup_RateUs)

 public:
  /// The lit stars, in order: star i shows when i < the rating.
  std::vector<Platform::Ref<Platform::GameObject>> stars;
  /// Star i's button gives a rating of i + 1.
  std::vector<Platform::Ref<Platform::Button>> starButtons;
  Platform::Ref<Platform::Button> closeButton;
  Platform::Ref<Platform::Button> sendButton;
  KEL_FIELDS(stars, starButtons, closeButton, sendButton)

  /// A star was chosen: the first `value` stars light and the rating can be sent.
  void SetRate(int value);
  /// Closes and reports the rating; also the close button's, "later" and the back key.
  void Back() override;
  /// Closes and reports, then opens the store's flow for a good rating.
  void Send();

 protected:
  void Start() override;

 private:
  void RefreshStars();
  bool closed_ = false;
};
