// The testers' on-screen console: it mirrors the log (coloured, repeats counted), shows the
// build, the device, memory and the frame rate, runs typed commands and saves or shares the
// log. One instance, made from the "Corvix/Console" template while debug mode is on; what it
// shows outlives it for the engine run. The commands themselves register next to their
// functions (ConsoleCommand.h); who switches the console on is the services' configuration.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console/ConsoleLines.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/serialize/Json.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Platform {
struct LogEntry;
}  // namespace Platform

namespace Corvix {

class Console : public Platform::Component {
 public:
  Platform::Ref<Platform::Button> clearButton;
  Platform::Ref<Platform::Button> savelogButton;
  Platform::Ref<Platform::Text> infoLabel;
  Platform::Ref<Platform::Text> systemInfo;
  Platform::Ref<Platform::Text> fpsLabel;
  /// Its content's first child text is the template every line is drawn with.
  Platform::Ref<Platform::ScrollRect> scrollbox;
  Platform::Ref<Platform::InputField> userInput;
  Platform::Ref<Platform::Button> runButton;
  /// Everything but the fold button: folded away, the game under it takes taps again.
  Platform::Ref<Platform::RectTransform> panel;
  Platform::Ref<Platform::Button> foldButton;
  Platform::Ref<Platform::Text> foldLabel;
  KEL_FIELDS(clearButton, savelogButton, infoLabel, systemInfo, fpsLabel, scrollbox, userInput,
             runButton, panel, foldButton, foldLabel)

  static constexpr const char* kTemplate = "Corvix/Console";
  static constexpr size_t kMaxTextLength = 15000;
  /// On devices with less than 1000 MB of memory.
  static constexpr size_t kSmallMaxTextLength = 2000;

  int ExecutionOrder() const override { return -99999; }
  std::string TypeName() const override { return "Corvix.Console"; }

  /// Whether a console is up.
  static bool Enabled();
  /// On: made from the template (once). Off: gone at once; its lines stay for the next one.
  static void SetEnabled(bool enabled);
  static Console* instance();

  /// Queues a line to show; any thread. Refused while no console is up.
  static void AddLog(std::string_view text, Platform::Color color);
  /// Parses and runs one command line, logging what happened.
  static void RunCommand(const std::string& text);

  /// The device id in groups of four characters.
  static std::string DisplayDeviceID();
  /// Graphics and system memory, and the process's allocated and reserved memory.
  static std::string GetSystemInfo();
  /// Rewrites the information label's text when set.
  static std::function<std::string(const std::string&)>& OnDisplayInfo();
  /// The share sheet with a text; failures are ignored.
  static void ShareText(const std::string& title, const std::string& message);

  /// Commands: writes the lines to a file in the cache folder and shares them.
  static void SaveLog();
  /// Commands: every preference goes; with ClearData every file and folder of the data and
  /// cache folders too.
  static void ClearCache();
  static void ClearData();
  static void PathData();
  static void PathCache();

  /// The lines shown, oldest first (kept across consoles of one engine run).
  static const std::vector<LogText>& Lines();
  static size_t PendingCount();
  /// The longest text shown as one line on this device.
  static size_t MaxTextLength();

  /// Empties the display.
  void Clear();
  /// Moves every waiting line to the display at once (tools, benchmarks); the frame step moves
  /// one every third frame.
  void ShowPendingNow();
  /// Whether the panel is unfolded (it is when the console comes up).
  bool panelShown() const;
  void ShowPanel(bool shown);
  /// How many lines have an element on screen.
  size_t LinesWithElements() const { return shownEnd_ - shownBegin_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// The log mirror; on the logging thread.
  static void HandleLog(const Platform::LogEntry& entry);
  void TransferOne();
  void AddToLog(std::string_view text, Platform::Color color);
  float Measure(const std::string& text) const;
  float ScrollOffset() const;
  float ViewportHeight() const;
  void SetContentHeight(float height);
  void ScrollToBottom();
  void UpdateVisibleLines();
  void ShowLine(LogText& line);
  void RefreshInfo();
  void UpdateFrameRate();

  Platform::Ref<Platform::Text> textVisual_;
  size_t shownBegin_ = 0;
  size_t shownEnd_ = 0;
  float fpsTimeCounter_ = 0.0f;
  int fpsFrameCounter_ = 0;
  bool fpsStarted_ = false;
  int threadCounter_ = 0;
  float infoCountdown_ = 0.0f;
};

}  // namespace Corvix
