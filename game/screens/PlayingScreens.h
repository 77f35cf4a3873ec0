// The screen of a running level and its pause popup. The playing screen turns a press on its
// empty surface into a throw (a press an element on it took is that element's), shows a new
// player the tap hint until the first throw, sends the level's start and end events, ends the
// level once when the first racer heads for the podium, and hands every decision to the running
// mode's hooks. Going to the background during play pauses as the pause button does.
#pragma once

#include <functional>

#include "framework/screens/GameState.h"
#include "game/config/Info.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"

class Player;

class State_Playing : public Corvix::GameState, public Platform::IPointerDownHandler {
  CORVIX_SCREEN(State_Playing)

 public:
  Platform::Ref<Platform::Button> pauseButton;
  /// "Tap to throw", for a player who has never won a level; its text is a text key.
  Platform::Ref<Platform::GameObject> tapHint;
  KEL_FIELDS(pauseButton, tapHint)

  /// The tap hint is for the first campaign level of a player who has not won a level yet.
  static bool ShowsTapHint(const Kel::Info::Level& level, bool levelWon);

  /// Run once right after play starts.
  State_Playing* SetOnStart(std::function<void()> onStart);
  /// Ends the level for every racer; `winner` when the player's racer got there first.
  void GameFinished(bool winner);
  /// Asks the mode to leave, as the pause button does.
  void Back() override;
  void OnPointerDown(Platform::PointerEventData& eventData) override;

  bool finished() const { return finished_; }

 protected:
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnRacerState(Player& racer, int state);
  void Exit(bool leave);
  void ShowTapHint();

  bool finished_ = false;
  std::function<void()> onStart_;
};

class Popup_Pause : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Pause)

 public:
  Platform::Ref<Platform::Button> homeButton;
  Platform::Ref<Platform::Button> resumeButton;
  KEL_FIELDS(homeButton, resumeButton)

  /// `onClose` is told true for home, false for resume, after the popup has closed.
  Popup_Pause* Setup(std::function<void(bool)> onClose);
  /// Acts as the resume button.
  void Back() override;

 protected:
  void Start() override;

 private:
  void Close(bool goHome);

  std::function<void(bool)> onClose_;
};
