// The screen manager: one current state with a history of state classes for going back, a
// stack of popups over it, hide-then-destroy when screens close, the back key after every
// frame, and events when a screen opens or the player goes back. Its state is static; the
// component (the game's entry object derives from it) only carries the back-key step, and says
// when something above every screen holds the back key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Base.h"
#include "framework/screens/GameState.h"
#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/prefab/Prefab.h"

namespace Platform {
class Canvas;
}

namespace Corvix {

class GameManager : public Base {
 public:
  int ExecutionOrder() const override { return -1000; }

  /// Opens the state T (its template is StatesPath() + T's class name); none when there is
  /// no template. Open popups stay open.
  template <class T>
  static T* OpenState(bool resetStack = false) {
    Platform::GameObject* object = OpenStateNamed(T::kClassName, resetStack);
    return object ? object->GetComponent<T>() : nullptr;
  }
  /// Opens the popup T from its template; none when there is none.
  template <class T>
  static T* OpenPopup() {
    Platform::GameObject* object = OpenPopupNamed(T::kClassName);
    return object ? object->GetComponent<T>() : nullptr;
  }
  /// Opens a popup from a given template.
  template <class T>
  static T* OpenPopup(const std::shared_ptr<const Platform::Prefab>& screenTemplate) {
    Platform::GameObject* object = OpenPopupFrom(screenTemplate);
    return object ? object->GetComponent<T>() : nullptr;
  }

  /// Opens a popup by its class name, for screens whose class another part of the game owns;
  /// none when there is no template.
  static GameState* OpenPopupByName(const std::string& className);
  /// Opens a state by its class name; none when there is no template.
  static GameState* OpenStateByName(const std::string& className, bool resetStack = false);

  /// Closes that popup if it is open.
  static bool ClosePopup(GameState* popup);
  /// Closes the top popup, or all of them; returns how many remain.
  static int ClosePopup(bool closeAll);
  /// Goes back one state in the history; returns the current state.
  static GameState* CloseCurrentState();
  /// The back step for a screen: closes it when it is a popup, goes back when it is the state.
  static void Back(GameState* screen);
  /// Places a UI screen under the game's canvas, its content inside the screen's safe area (3D
  /// screens stay where they are).
  static void AttachState(GameState* screen);

  static GameState* CurrentState();
  static void SetCurrentState(GameState* state);
  static GameState* CurrentPopup();
  static bool IsEmpty();
  /// The open popups, top first.
  static std::vector<GameState*> Popups();
  /// The history of state classes, the current one first.
  static const std::vector<std::string>& History();

  static const std::string& StatesPath();
  static void SetStatesPath(std::string path);
  static Platform::Canvas* Canvas();
  static void SetCanvas(Platform::Canvas* canvas);

  /// Raised after a successful back step with the new top popup, or the state.
  static Platform::Event<GameState*>& OnBackButton();
  /// Raised after every state or popup is opened.
  static Platform::Event<GameState*>& OnOpenState();

 protected:
  void Start() override;
  /// True while something drawn above every screen (an advertisement) holds the back key: no
  /// screen hears it then.
  virtual bool BackKeyTakenAbove() const { return false; }

 private:
  static Platform::GameObject* OpenStateNamed(const std::string& className, bool resetStack);
  static Platform::GameObject* OpenPopupNamed(const std::string& className);
  static Platform::GameObject* OpenPopupFrom(const std::shared_ptr<const Platform::Prefab>& tmpl);
  static void CloseScreen(GameState& screen);
  static void OnBackKey();
  Platform::Task<> WatchBackKey();
};

}  // namespace Corvix
