// The loading cover: hides the game from start-up until loading has completed, at least three
// seconds have passed and its bar shows the end, and becomes the update-required screen when
// the configuration says this build is outdated. Show and Hide nest; the last Hide takes the cover
// away.
#pragma once

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"

namespace Platform {
class Button;
class GameObject;
}  // namespace Platform

class Popup_Loading : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Loading)

 public:
  /// The cover stays up at least this long after start.
  static constexpr float kMinimumSeconds = 3.0f;
  /// After loading, the cover waits at most this long for its bar to show the end.
  static constexpr float kBarCatchUpSeconds = 1.0f;

  Platform::Ref<Platform::GameObject> defaultObject;
  Platform::Ref<Platform::GameObject> updateObject;
  Platform::Ref<Platform::Button> updateButton;
  KEL_FIELDS(defaultObject, updateObject, updateButton)

  /// The open loading popup, or none.
  static Popup_Loading* instance();
  /// Outstanding show requests.
  static int count();
  static void Show();
  static void Hide();
  /// Start-up hook after the first scene: the cover now, hidden once loading completes.
  static void OnRuntimeInitialize();

  /// Whether the bar shows all the work done (true without a bar).
  bool BarAtEnd() const;

  /// The back key does nothing here.
  void Back() override {}

 protected:
  void Start() override;
  void Update() override;
};

/// The loading cover's static face.
class Loading {
 public:
  static void Show() { Popup_Loading::Show(); }
  static void Hide() { Popup_Loading::Hide(); }
};
