/*
 * Shows log lines, device facts and a command field in an on-screen panel. Lines from any thread
 * enter the Pending queue; Update moves them one at a time into ConsoleLines, which outlives a
 * single console, and gives text elements only to the lines in view. SetEnabled creates or removes
 * the console, while Awake registers it as the instance, opens the queue and connects the buttons.
 * The log subscription is made once per engine run and removed with the state.
 */
#include "framework/console/Console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "framework/console/ConsoleCommand.h"
#include "framework/core/Core.h"
#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/device/Memory.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Corvix {
namespace {

constexpr Platform::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Platform::Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr Platform::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Platform::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kInfoPeriod = 0.5f;
constexpr float kFrameRateWindow = 0.5f;

/// Lines from any thread wait here. Process-wide because a logging thread cannot look up the
/// engine's state; each engine run empties it when it ends.
PendingLines& Pending() {
  static PendingLines pending;
  return pending;
}

/// What outlives one console for the engine run: the lines, the log subscription.
struct ConsoleState {
  ConsoleLines lines;
  Platform::Ref<Console> instance;
  std::function<std::string(const std::string&)> onDisplayInfo;
  size_t maxTextLength = Console::kMaxTextLength;
  int logListener = 0;
  bool subscribed = false;
  bool commandsListed = false;

  ConsoleState() = default;
  // Copying is barred because a copy's destructor would remove the same log listener a second
  // time.
  ConsoleState(const ConsoleState&) = delete;
  ConsoleState& operator=(const ConsoleState&) = delete;
  ~ConsoleState() {
    // The listener goes first, so that later log calls do not refill the queue that is emptied
    // below.
    if (subscribed)
      Platform::Log::RemoveListener(logListener);
    Pending().SetOpen(false);
    Pending().Clear();
  }
};

ConsoleState& State() {
  return Platform::EngineState<ConsoleState>();
}

std::string LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  return text;
}

std::string OneDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

}  // namespace

// ---- The console's life ----------------------------------------------------------------------

bool Console::Enabled() {
  return State().instance != nullptr;
}

Console* Console::instance() {
  return State().instance.get();
}

void Console::SetEnabled(bool enabled) {
  ConsoleState& state = State();
  if (enabled == (state.instance != nullptr))
    return;
  if (!enabled) {
    Console* console = state.instance.get();
    // The instance is cleared before the object goes, so Enabled() is false at once and the old
    // console's OnDestroy no longer closes the queue. A new console may have opened it again by
    // then.
    state.instance.Reset();
    Pending().SetOpen(false);
    console->gameObject().SetActive(false);
    Platform::Destroy(&console->gameObject());
    return;
  }
  const auto prefab = Platform::Resources::Load<Platform::Prefab>(kTemplate);
  if (!prefab) {
    Platform::Log::Error(std::string("[Console] No template ") + kTemplate);
    return;
  }
  Platform::GameObject* object = Platform::Instantiate(prefab);
  if (object == nullptr)
    return;
  // The component's Awake registers the instance; here only a template without that component has
  // to be removed again.
  if (object->GetComponent<Console>() == nullptr) {
    Platform::Log::Error(std::string("[Console] ") + kTemplate + " has no console component");
    Platform::Destroy(object);
  }
}

void Console::Awake() {
  ConsoleState& state = State();
  // The console already registered stays and the newcomer leaves before it touches the queue, the
  // subscription or the buttons.
  if (state.instance && state.instance.get() != this) {
    Platform::Log::Warning("[Console] A second console goes away");
    Platform::Destroy(&gameObject());
    return;
  }
  state.instance = this;
  Platform::DontDestroyOnLoad(gameObject());
  const int64_t memoryMB = Platform::Device::systemInfo().systemMemoryMB;
  // Devices reporting between 1 and 999 MB get the smaller text limit. A figure of 0 or less says
  // nothing about the device, so it gets the full limit.
  state.maxTextLength = memoryMB > 0 && memoryMB < 1000 ? kSmallMaxTextLength : kMaxTextLength;
  if (Platform::EventSystem::current() == nullptr)
    Platform::GameObject::Create("EventSystem").AddComponent<Platform::EventSystem>();

  // The queue must open before the messages logged further down, because HandleLog drops what
  // arrives while it is closed.
  Pending().SetOpen(true);
  AddLog("Start Version " + Platform::Application::version() + " on " + Core::DeviceId() +
             " based on " + Core::BaseDeviceId() + " at " + LocalDateTime(),
         kGreen);
  // Once per engine run: a console made again must not mirror every line twice.
  if (!state.subscribed) {
    state.logListener = Platform::Log::AddThreadedListener(&Console::HandleLog);
    state.subscribed = true;
  }

  if (scrollbox && scrollbox->content) {
    // The first child with a text component becomes the line template: it supplies the font and
    // layout for ShowLine and does the measuring. It is emptied so that its sample text does not
    // show.
    for (Platform::Transform* child : scrollbox->content->children()) {
      if (auto* text = child->gameObject().GetComponent<Platform::Text>()) {
        textVisual_ = text;
        text->SetText("");
        break;
      }
    }
  }
  if (!textVisual_)
    Platform::Log::Error("[Console] The scroll content has no line template");

  // The handlers that need the console hold this Ref and test it, so one called after the console
  // is gone does nothing.
  Platform::Ref<Console> self(this);
  if (savelogButton)
    savelogButton->onClick.Subscribe([] { SaveLog(); });
  if (clearButton)
    clearButton->onClick.Subscribe([self] {
      if (self)
        self->Clear();
    });
  if (!state.commandsListed) {
    Platform::Log::Info("[Console] " + std::to_string(ConsoleCommands::All().size()) +
                        " console commands");
    state.commandsListed = true;
  }
  if (userInput) {
    // Enter runs the line; leaving the field by a tap elsewhere (the run button) does not, or
    // the run button would run it twice.
    userInput->onEndEdit.Subscribe([](const std::string& text) {
      if (Platform::Input::GetKeyDown(Platform::KeyCode::Return) ||
          Platform::Input::GetKeyDown(Platform::KeyCode::KeypadEnter))
        RunCommand(text);
    });
  }
  if (foldButton) {
    foldButton->onClick.Subscribe([self] {
      if (self)
        self->ShowPanel(!self->panelShown());
    });
  }
  if (runButton) {
    runButton->onClick.Subscribe([self] {
      if (self && self->userInput)
        RunCommand(self->userInput->text());
    });
  }
}

void Console::Start() {
  // The layout is brought up to date first, because scrolling to the bottom reads the viewport's
  // height from it.
  if (auto* canvas = gameObject().GetComponentInChildren<Platform::Canvas>(true))
    canvas->UpdateLayout();
  // Lines kept from an earlier console.
  SetContentHeight(State().lines.height());
  ScrollToBottom();
  RefreshInfo();
  infoCountdown_ = kInfoPeriod;
}

bool Console::panelShown() const {
  return !panel || panel->gameObject().activeSelf();
}

void Console::ShowPanel(bool shown) {
  if (panel)
    panel->gameObject().SetActive(shown);
  if (foldLabel)
    foldLabel->SetText(shown ? "HIDE" : "LOG");
}

void Console::OnDestroy() {
  ConsoleState& state = State();
  // A second console turned away in Awake also ends up here; without this test it would close the
  // queue of the console that stays.
  if (state.instance.get() == this) {
    state.instance.Reset();
    Pending().SetOpen(false);
  }
}

// ---- Lines -----------------------------------------------------------------------------------

void Console::AddLog(std::string_view text, Platform::Color color) {
  // The line is only queued here; it joins the list when TransferOne takes it out, so callers do
  // not touch any UI.
  Pending().Push(std::string(text), color);
}

// Runs on whichever thread logged, so it uses the process-wide queue and never State(). Plain
// messages are white, warnings yellow and all other types red; the last two carry their stack
// trace without trailing line breaks.
void Console::HandleLog(const Platform::LogEntry& entry) {
  if (entry.message.empty() || !Pending().open())
    return;
  std::string text = entry.message;
  Platform::Color color = kWhite;
  if (entry.type != Platform::LogType::Log) {
    color = entry.type == Platform::LogType::Warning ? kYellow : kRed;
    if (!entry.stackTrace.empty()) {
      text += '\n';
      text += entry.stackTrace;
      while (!text.empty() && text.back() == '\n')
        text.pop_back();
    }
  }
  Pending().Push(std::move(text), color);
}

const std::vector<LogText>& Console::Lines() {
  return State().lines.lines();
}

size_t Console::PendingCount() {
  return Pending().size();
}

size_t Console::MaxTextLength() {
  return State().maxTextLength;
}

float Console::Measure(const std::string& text) const {
  // Without a template there is nothing to measure with, and lines count as having no height.
  if (!textVisual_)
    return 0.0f;
  // The template measures with its own font and width, and is left empty.
  textVisual_->text = text;
  const float height = textVisual_->preferredHeight();
  textVisual_->text.clear();
  return height;
}

void Console::AddToLog(std::string_view text, Platform::Color color) {
  ConsoleState& state = State();
  // Size and repeat count are read before Add, which may change both. If the last line's count
  // goes from 2 to 3, the text was a repeat and its element is refreshed; for a new line the count
  // at that index stays the same.
  const size_t before = state.lines.lines().size();
  const int lastRepeats = before > 0 ? state.lines.lines().back().repeated : 0;
  state.lines.Add(text, color, state.maxTextLength,
                  [this](const std::string& t) { return Measure(t); });
  // A repeat only changed the last line: its element shows the new count and height.
  if (before > 0 && state.lines.lines()[before - 1].repeated != lastRepeats) {
    LogText& last = state.lines.lines()[before - 1];
    if (last.visual) {
      last.visual->SetText(last.VisualText());
      last.visual->rectTransform()->sizeDelta.y = last.height;
    }
  }
}

void Console::TransferOne() {
  auto line = Pending().Pop();
  if (!line)
    return;
  const float oldHeight = State().lines.height();
  // Whether the view follows must be decided before the new line adds height. With a viewport of
  // 400 and content of 1000, an offset of 595 gives 400 >= 395 and the view follows; an offset of
  // 500 gives 400 >= 490, which fails, so a reader who scrolled up is left in place.
  const bool atBottom = ViewportHeight() >= oldHeight - ScrollOffset() - 10.0f;
  AddToLog(line->first, line->second);
  SetContentHeight(State().lines.height());
  if (atBottom)
    ScrollToBottom();
}

void Console::ShowPendingNow() {
  // Lines that other threads add during the loop are shown as well.
  while (Pending().size() > 0)
    TransferOne();
}

void Console::Clear() {
  ConsoleState& state = State();
  // The elements are destroyed while the lines still hold their references; after lines.Clear()
  // nothing here could find them. Lines still waiting in the queue are kept and appear afterwards.
  for (LogText& line : state.lines.lines()) {
    if (line.visual)
      Platform::Destroy(&line.visual->gameObject());
    line.visual.Reset();
  }
  state.lines.Clear();
  // The shown range indexes the list just emptied, so it has to start again from nothing.
  shownBegin_ = shownEnd_ = 0;
  SetContentHeight(10.0f);
  if (scrollbox && scrollbox->content) {
    const glm::vec2 at = scrollbox->content->anchoredPosition();
    scrollbox->content->setAnchoredPosition({at.x, 0.0f});
    scrollbox->StopMovement();
  }
}

// ---- The scroll view -------------------------------------------------------------------------

float Console::ScrollOffset() const {
  return scrollbox && scrollbox->content ? scrollbox->content->anchoredPosition().y : 0.0f;
}

float Console::ViewportHeight() const {
  if (!scrollbox)
    return 0.0f;
  if (scrollbox->viewport)
    return scrollbox->viewport->rect().height;
  // A scroll box without a separate viewport uses its own rectangle as the visible area.
  const auto* own = scrollbox->gameObject().rectTransform();
  return own ? own->rect().height : 0.0f;
}

void Console::SetContentHeight(float height) {
  if (scrollbox && scrollbox->content)
    scrollbox->content->sizeDelta.y = height;
}

void Console::ScrollToBottom() {
  if (!scrollbox || !scrollbox->content)
    return;
  // Content of 1000 in a viewport of 400 gives an offset of 600. Content shorter than the viewport
  // gives 0 rather than a negative offset.
  const float bottom = std::max(0.0f, State().lines.height() - ViewportHeight());
  const glm::vec2 at = scrollbox->content->anchoredPosition();
  scrollbox->content->setAnchoredPosition({at.x, bottom});
  // Any leftover scrolling speed is stopped, or it would carry the view away from the bottom
  // again.
  scrollbox->StopMovement();
}

// Makes the element for a line that has none, copying the template's look. Without a template or
// scroll content the line stays without one.
void Console::ShowLine(LogText& line) {
  if (!textVisual_ || !scrollbox || !scrollbox->content)
    return;
  const Platform::Text& model = *textVisual_;
  const Platform::RectTransform& modelRect = *model.rectTransform();
  Platform::GameObject& object = Platform::GameObject::CreateUI("Line", scrollbox->content.get());
  Platform::RectTransform& rect = *object.rectTransform();
  // Anchors and pivot sit at the content's top edge, so line.top is an offset from there and
  // sizeDelta.y is the line's full height. The horizontal values follow the template.
  rect.anchorMin = {modelRect.anchorMin.x, 1.0f};
  rect.anchorMax = {modelRect.anchorMax.x, 1.0f};
  rect.pivot = {modelRect.pivot.x, 1.0f};
  rect.sizeDelta = {modelRect.sizeDelta.x, line.height};
  rect.setAnchoredPosition({modelRect.anchoredPosition().x, line.top});
  auto& text = object.AddComponent<Platform::Text>();
  text.font = model.font;
  text.fontSize = model.fontSize;
  text.lineSpacing = model.lineSpacing;
  text.alignment = model.alignment;
  text.horizontalOverflow = model.horizontalOverflow;
  text.verticalOverflow = Platform::VerticalWrapMode::Overflow;
  // Lines take no pointer hits, so presses and drags pass to what lies behind them.
  text.raycastTarget = false;
  text.color = line.color;
  text.SetText(line.VisualText());
  line.visual = &text;
}

void Console::UpdateVisibleLines() {
  std::vector<LogText>& lines = State().lines.lines();
  const auto [begin, end] = State().lines.InView(ScrollOffset(), ViewportHeight());
  // Only the lines that were in view can have elements; those now out of it lose them.
  for (size_t i = shownBegin_; i < shownEnd_ && i < lines.size(); ++i) {
    if ((i < begin || i >= end) && lines[i].visual) {
      Platform::Destroy(&lines[i].visual->gameObject());
      lines[i].visual.Reset();
    }
  }
  for (size_t i = begin; i < end; ++i) {
    if (!lines[i].visual)
      ShowLine(lines[i]);
  }
  shownBegin_ = begin;
  shownEnd_ = end;
}

// ---- The frame step --------------------------------------------------------------------------

void Console::Update() {
  UpdateFrameRate();
  // One queued line moves every third frame, about 20 a second at 60 frames, which spreads a burst
  // of logging over time. This comes before UpdateVisibleLines so that a new line in view gets its
  // element in the same frame.
  if (++threadCounter_ % 3 == 0)
    TransferOne();
  UpdateVisibleLines();
  // Unscaled time keeps the figures refreshing while the game's time is stopped.
  infoCountdown_ -= Platform::Time::unscaledDeltaTime();
  if (infoCountdown_ <= 0.0f) {
    RefreshInfo();
    infoCountdown_ = kInfoPeriod;
  }
}

// Averages over a window instead of using a single frame: 16 frames in 0.52 seconds show as 30.8.
// The counters then start again from zero.
void Console::UpdateFrameRate() {
  // The window opens at the first frame seen: the time before it belongs to no counted frame.
  if (!fpsStarted_) {
    fpsStarted_ = true;
    return;
  }
  ++fpsFrameCounter_;
  fpsTimeCounter_ += Platform::Time::unscaledDeltaTime();
  if (fpsTimeCounter_ <= kFrameRateWindow)
    return;
  const float fps = static_cast<float>(fpsFrameCounter_) / fpsTimeCounter_;
  if (fpsLabel) {
    fpsLabel->SetText("FPS:\n" + OneDecimal(fps));
    // Green starts at 30 frames a second, red is below 10 and yellow lies between. The colour is
    // written directly to the field, so the label has to be marked for redrawing.
    fpsLabel->color = fps >= 30.0f  ? kGreen
                      : fps < 10.0f ? kRed
                                    : Platform::Color{1.0f, 1.0f, 0.0f, 1.0f};
    fpsLabel->SetVerticesDirty();
  }
  fpsTimeCounter_ = 0.0f;
  fpsFrameCounter_ = 0;
}

void Console::RefreshInfo() {
  if (infoLabel) {
    std::string info = "Ver: " + Platform::Application::version() + "\nId: " + DisplayDeviceID();
    // The hook receives the finished text and its result replaces all of it; an empty hook leaves
    // the text as it is.
    if (const auto& rewrite = State().onDisplayInfo)
      info = rewrite(info);
    infoLabel->SetText(info);
  }
  if (systemInfo)
    systemInfo->SetText(GetSystemInfo());
}

// ---- Facts -----------------------------------------------------------------------------------

std::function<std::string(const std::string&)>& Console::OnDisplayInfo() {
  // Returned by reference so that callers can assign the hook. It lives in the engine-run state,
  // so it stays set when the console is closed and made again.
  return State().onDisplayInfo;
}

// Puts a space before every fourth character except the first, so "ABCDEFGHIJ" becomes "ABCD EFGH
// IJ". The result is for display and no longer equals the real id.
std::string Console::DisplayDeviceID() {
  const std::string& id = Core::DeviceId();
  std::string grouped;
  grouped.reserve(id.size() + id.size() / 4);
  for (size_t i = 0; i < id.size(); ++i) {
    if (i > 0 && i % 4 == 0)
      grouped += ' ';
    grouped += id[i];
  }
  return grouped;
}

std::string Console::GetSystemInfo() {
  constexpr int64_t kMB = 1048576;
  int64_t graphicsMB = 0;
  if (Platform::Engine* engine = Platform::Engine::Current())
    graphicsMB = engine->renderer().graphicsMemoryMB();
  const Platform::MemoryFigures memory = Platform::Memory::Figures();
  // The graphics and system figures are already in megabytes; the other three are byte counts cut
  // down to whole megabytes, so 1572864 bytes show as 1. Without a running engine the graphics
  // figure is 0.
  return "GPU Memory: " + std::to_string(graphicsMB) +
         " - System Memory: " + std::to_string(memory.systemMB) +
         "\nTotalAllocatedMemory: " + std::to_string(memory.allocatedBytes / kMB) +
         "\nTotalReservedMemory: " + std::to_string(memory.reservedBytes / kMB) +
         "\nTotalUnusedReservedMemory:" + std::to_string(memory.unusedReservedBytes / kMB);
}

}  // namespace Corvix
