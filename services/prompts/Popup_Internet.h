// The no-internet prompt: opened over the main menu on qualifying levels while the device is
// offline, and kept up until the connection is back (its button only shakes it meanwhile). Its
// text and thresholds come from the remote configuration and are kept in the preferences; when
// and whether the device is online is the ads service's to say.
#pragma once

#include <string>

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/serialize/Fields.h"

namespace Platform {
class Button;
class RectTransform;
class Text;
}  // namespace Platform

class Popup_Internet : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Internet)

 public:
  static constexpr const char* kTextKey = "Popup_Internet.Text";
  static constexpr const char* kMinSessionKey = "Popup_Internet.MinSession";
  static constexpr const char* kMinLevelKey = "Popup_Internet.MinLevel";
  static constexpr const char* kLevelIntervalKey = "Popup_Internet.LevelInterval";
  static constexpr const char* kDefaultText =
      "Can't load new levels from server!\n\nPlease check the internet connection.";
  /// The post-load order of the settings read.
  static constexpr int kLoaderOrder = 990;
  /// How long the window shakes, in real seconds, and how far either way, in canvas units.
  static constexpr float kShakeSeconds = 0.5f;
  static constexpr float kShakeReach = 10.0f;

  Platform::Ref<Platform::Text> description;
  Platform::Ref<Platform::Button> backButton;
  KEL_FIELDS(description, backButton)

  /// Real seconds the window still shakes; it shakes as it opens.
  float shakeTime = kShakeSeconds;

  static std::string Text();
  static void SetText(const std::string& value);
  static int MinSession();
  static void SetMinSession(int value);
  static int MinLevel();
  static void SetMinLevel(int value);
  /// The prompt shows only on levels divisible by this; never below 1.
  static int LevelInterval();
  /// A value below 1 is not stored (and this run keeps 1).
  static void SetLevelInterval(int value);

  /// Start-up hook after the first scene: registers the settings read with the loader.
  static void OnRuntimeInitialize();
  /// The post-load action: the remote text and thresholds, then the watch on opened states.
  static Platform::Task<> LoadSettings();
  /// Whether opening `state` brings the prompt up now.
  static bool ShouldOpen(const Corvix::GameState* state);
  static void OnOpenState(Corvix::GameState* state);

  /// The back key does nothing: the prompt stays.
  void Back() override {}
  /// The prompt's button: closes it when online, shakes it otherwise.
  void Pressed();
  Platform::RectTransform* window() const { return window_.get(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  Platform::Ref<Platform::RectTransform> window_;
};
