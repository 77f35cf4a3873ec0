/*
 * Turns a queue of pointer, button, key, text and scroll events into per-frame state that game
 * code polls. The feeding and injection calls only append to one shared queue, BeginFrame drains
 * it through Apply, and the readers look at the result without changing it. Apply may refuse an
 * event, which stops the drain there, so the rest of the queue keeps its order for the next frame.
 * Everything lives in a single State object without locking. Button 0 has no state of its own: its
 * answers come from the pointer with id 0. KeyName, at the end, is independent of that state.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace Platform {

namespace {

using EventKind = InputEventKind;
using Event = InputEvent;

// An ended or cancelled pointer stays in the list, with its final phase, until the next BeginFrame
// erases it, so readers get one frame to see it.
struct Pointer {
  Touch touch;
  bool changed = false;  // went down or up this frame
};

// Slot 0 of the button arrays stays false, because Apply drops button events with an id below 1.
constexpr int kButtons = 3;

struct State {
  std::vector<Event> queue;  // a vector keeps its room from frame to frame
  std::function<void(const InputEvent&)> observer;
  // Checked in Queue only; Play goes round it.
  bool liveBlocked = false;
  std::vector<Pointer> pointers;  // in the order they began
  glm::vec2 mouse{0.0f};
  glm::vec2 scroll{0.0f};
  std::string text;
  std::array<bool, kButtons> buttonHeld{};
  std::array<bool, kButtons> buttonDown{};
  std::array<bool, kButtons> buttonUp{};
  std::array<bool, kKeyCodeCount> keyHeld{};
  std::array<bool, kKeyCodeCount> keyDown{};
  std::array<bool, kKeyCodeCount> keyUp{};
  // The number of true entries in keyHeld, which saves anyKey a scan; change the two together.
  int heldKeys = 0;
  // Set by keys only; anyKeyDown adds the mouse buttons itself.
  bool anyDown = false;
};

// Built on first use. Reset assigns over the same object, so references to it stay good.
State& S() {
  static State state;
  return state;
}

bool ValidKey(int key) {
  return key > 0 && key < kKeyCodeCount;
}

// Also finds pointers that ended this frame. The result points into the vector, so it is void
// after a push_back or erase there.
Pointer* FindPointer(int id) {
  for (Pointer& p : S().pointers) {
    if (p.touch.fingerId == id)
      return &p;
  }
  return nullptr;
}

bool Live(const Pointer& p) {
  return p.touch.phase != TouchPhase::Ended && p.touch.phase != TouchPhase::Canceled;
}

// Sums the movement of several events in one frame: from (10,10) to (15,10) and then (15,18) gives
// a delta of (5,8). Only Stationary becomes Moved, so a touch that began this frame still reads as
// Began after it moves.
void MoveTo(Pointer& p, glm::vec2 position) {
  p.touch.deltaPosition += position - p.touch.position;
  p.touch.position = position;
  if (p.touch.phase == TouchPhase::Stationary && p.touch.deltaPosition != glm::vec2(0.0f))
    p.touch.phase = TouchPhase::Moved;
}

// Applies one event; false when it must wait for the next frame (the key or pointer already
// changed this frame, so applying it would hide a Down or an Up).
bool Apply(const Event& e) {
  State& s = S();
  switch (e.kind) {
    case EventKind::PointerDown: {
      if (Pointer* p = FindPointer(e.id)) {
        // This also catches a pointer that ended this frame: the new press waits until BeginFrame
        // has erased the old entry, then starts a fresh touch.
        if (p->changed)
          return false;
        // Held already: the window lost a release; treat the press as movement.
        MoveTo(*p, e.position);
      } else {
        Pointer fresh;
        fresh.touch.fingerId = e.id;
        fresh.touch.position = e.position;
        fresh.touch.phase = TouchPhase::Began;
        fresh.changed = true;
        s.pointers.push_back(fresh);
      }
      if (e.id == 0)
        s.mouse = e.position;
      return true;
    }
    case EventKind::PointerMove:
      // A move without a live pointer is plain hovering: it creates no touch, but the mouse
      // position below still follows it.
      if (Pointer* p = FindPointer(e.id); p != nullptr && Live(*p))
        MoveTo(*p, e.position);
      if (e.id == 0)
        s.mouse = e.position;
      return true;
    case EventKind::PointerUp:
    case EventKind::PointerCancel: {
      Pointer* p = FindPointer(e.id);
      // Began, Ended and Canceled share one phase field, so a release in the frame of its press
      // would overwrite Began before game code saw it.
      if (p != nullptr && p->changed)
        return false;
      if (p != nullptr) {
        if (e.kind == EventKind::PointerUp) {
          // Move first, so the last stretch counts in deltaPosition; the phase set next replaces
          // any Moved.
          MoveTo(*p, e.position);
          p->touch.phase = TouchPhase::Ended;
        } else {
          p->touch.phase = TouchPhase::Canceled;
        }
        p->changed = true;
      }
      // A cancel is queued with a zero position, which must not move the mouse to the corner.
      if (e.id == 0 && e.kind == EventKind::PointerUp)
        s.mouse = e.position;
      return true;
    }
    case EventKind::ButtonDown:
    case EventKind::ButtonUp: {
      // Returning true consumes the event. False would keep it at the head of the queue for good
      // and block everything behind it.
      if (e.id < 1 || e.id >= kButtons)
        return true;
      const size_t b = static_cast<size_t>(e.id);
      const bool down = e.kind == EventKind::ButtonDown;
      // Tested before the wait below, so a repeated event is dropped at once and does not hold up
      // the queue.
      if (s.buttonHeld[b] == down)
        return true;
      if (s.buttonDown[b] || s.buttonUp[b])
        return false;
      s.buttonHeld[b] = down;
      (down ? s.buttonDown : s.buttonUp)[b] = true;
      return true;
    }
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
      if (!ValidKey(e.id))
        return true;
      const size_t k = static_cast<size_t>(e.id);
      const bool down = e.kind == EventKind::KeyDown;
      if (s.keyHeld[k] == down)
        return true;  // a repeat, or a release of a key never seen pressed
      if (s.keyDown[k] || s.keyUp[k])
        return false;
      s.keyHeld[k] = down;
      s.heldKeys += down ? 1 : -1;
      (down ? s.keyDown : s.keyUp)[k] = true;
      if (down)
        s.anyDown = true;
      return true;
    }
    case EventKind::Text:
      s.text += e.text;
      return true;
    case EventKind::Scroll:
      s.scroll += e.position;
      return true;
    case EventKind::FocusLost: {
      // These three loops only check. A refused event is applied again from the start next frame,
      // so nothing may be released until it is certain that no key, button or pointer went down
      // this frame.
      for (size_t k = 0; k < s.keyHeld.size(); ++k) {
        if (s.keyHeld[k] && s.keyDown[k])
          return false;
      }
      for (size_t b = 0; b < s.buttonHeld.size(); ++b) {
        if (s.buttonHeld[b] && s.buttonDown[b])
          return false;
      }
      for (const Pointer& p : s.pointers) {
        if (Live(p) && p.changed)
          return false;
      }
      for (size_t k = 0; k < s.keyHeld.size(); ++k) {
        if (s.keyHeld[k]) {
          s.keyHeld[k] = false;
          s.keyUp[k] = true;
        }
      }
      // Every held key was just released, so the count drops to zero in one go.
      s.heldKeys = 0;
      for (size_t b = 0; b < s.buttonHeld.size(); ++b) {
        if (s.buttonHeld[b]) {
          s.buttonHeld[b] = false;
          s.buttonUp[b] = true;
        }
      }
      // The cancelled pointers stay listed for this frame, so finger 0 also makes
      // GetMouseButtonUp(0) true.
      for (Pointer& p : s.pointers) {
        if (Live(p)) {
          p.touch.phase = TouchPhase::Canceled;
          p.changed = true;
        }
      }
      return true;
    }
  }
  return true;
}

// The common gate for window events and injections; while input is blocked they are dropped, not
// kept for later.
void Queue(Event e) {
  if (!S().liveBlocked)
    S().queue.push_back(std::move(e));
}

void QueuePointer(EventKind kind, int id, glm::vec2 position) {
  if (id < 0) {
    Log::Warning("[Input] pointer id " + std::to_string(id) + " ignored (ids start at 0)");
    return;
  }
  Queue(Event{kind, id, position, {}});
}

void QueueKey(EventKind kind, KeyCode key) {
  if (!ValidKey(static_cast<int>(key))) {
    Log::Warning("[Input] key " + std::to_string(static_cast<int>(key)) + " ignored");
    return;
  }
  Queue(Event{kind, static_cast<int>(key), {}, {}});
}

}  // namespace

// ---- reading ---------------------------------------------------------------------------------

int Input::touchCount() {
  // Includes touches that ended or were cancelled this frame.
  return static_cast<int>(S().pointers.size());
}

Touch Input::GetTouch(int index) {
  const auto& pointers = S().pointers;
  if (index < 0 || index >= static_cast<int>(pointers.size())) {
    Log::Warning("[Input] GetTouch(" + std::to_string(index) + ") with " +
                 std::to_string(pointers.size()) + " touches");
    // The default touch has finger id 0 and phase Began, so callers should check the index against
    // touchCount and not rely on the result.
    return Touch{};
  }
  return pointers[static_cast<size_t>(index)].touch;
}

bool Input::GetMouseButton(int button) {
  if (button == 0) {
    const Pointer* p = FindPointer(0);
    return p != nullptr && Live(*p);
  }
  return button > 0 && button < kButtons && S().buttonHeld[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) {
  if (button == 0) {
    const Pointer* p = FindPointer(0);
    return p != nullptr && p->touch.phase == TouchPhase::Began;
  }
  return button > 0 && button < kButtons && S().buttonDown[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) {
  if (button == 0) {
    const Pointer* p = FindPointer(0);
    // True after a cancel as well as a normal release.
    return p != nullptr && !Live(*p);
  }
  return button > 0 && button < kButtons && S().buttonUp[static_cast<size_t>(button)];
}

glm::vec2 Input::mousePosition() {
  return S().mouse;
}
glm::vec2 Input::mouseScrollDelta() {
  return S().scroll;
}

bool Input::GetKey(KeyCode key) {
  const int k = static_cast<int>(key);
  return ValidKey(k) && S().keyHeld[static_cast<size_t>(k)];
}

bool Input::GetKeyDown(KeyCode key) {
  const int k = static_cast<int>(key);
  return ValidKey(k) && S().keyDown[static_cast<size_t>(k)];
}

bool Input::GetKeyUp(KeyCode key) {
  const int k = static_cast<int>(key);
  return ValidKey(k) && S().keyUp[static_cast<size_t>(k)];
}

bool Input::anyKey() {
  const State& s = S();
  return s.heldKeys > 0 || GetMouseButton(0) || s.buttonHeld[1] || s.buttonHeld[2];
}

bool Input::anyKeyDown() {
  const State& s = S();
  return s.anyDown || GetMouseButtonDown(0) || s.buttonDown[1] || s.buttonDown[2];
}

// The string is cleared by the next BeginFrame; copy it to keep it longer.
const std::string& Input::inputString() {
  return S().text;
}

// ---- feeding ---------------------------------------------------------------------------------

void Input::OnPointerDown(int id, glm::vec2 position) {
  QueuePointer(EventKind::PointerDown, id, position);
}
void Input::OnPointerMove(int id, glm::vec2 position) {
  QueuePointer(EventKind::PointerMove, id, position);
}
void Input::OnPointerUp(int id, glm::vec2 position) {
  QueuePointer(EventKind::PointerUp, id, position);
}
void Input::OnPointerCancel(int id) {
  QueuePointer(EventKind::PointerCancel, id, {});
}
void Input::OnMouseButtonDown(int button) {
  // No range check here: Apply discards ids other than 1 and 2.
  Queue(Event{EventKind::ButtonDown, button, {}, {}});
}
void Input::OnMouseButtonUp(int button) {
  Queue(Event{EventKind::ButtonUp, button, {}, {}});
}
void Input::OnKeyDown(KeyCode key) {
  QueueKey(EventKind::KeyDown, key);
}
void Input::OnKeyUp(KeyCode key) {
  QueueKey(EventKind::KeyUp, key);
}
void Input::OnText(const std::string& utf8) {
  if (!utf8.empty())
    Queue(Event{EventKind::Text, 0, {}, utf8});
}
void Input::OnScroll(glm::vec2 delta) {
  Queue(Event{EventKind::Scroll, 0, delta, {}});
}
void Input::OnFocusLost() {
  Queue(Event{EventKind::FocusLost, 0, {}, {}});
}

// ---- injection -------------------------------------------------------------------------------

void Input::InjectTap(glm::vec2 position) {
  // Both events are queued together. Apply refuses the release while the press is fresh, which is
  // what spreads the tap over two frames.
  InjectPointerDown(0, position);
  InjectPointerUp(0, position);
}
void Input::InjectPointerDown(int id, glm::vec2 position) {
  OnPointerDown(id, position);
}
void Input::InjectPointerMove(int id, glm::vec2 position) {
  OnPointerMove(id, position);
}
void Input::InjectPointerUp(int id, glm::vec2 position) {
  OnPointerUp(id, position);
}
void Input::InjectKey(KeyCode key) {
  OnKeyDown(key);
  OnKeyUp(key);
}
void Input::InjectText(const std::string& utf8) {
  OnText(utf8);
}

// ---- the loop --------------------------------------------------------------------------------

void Input::BeginFrame() {
  State& s = S();
  // Must come before the loop below, which would otherwise turn ended pointers back into
  // Stationary ones.
  std::erase_if(s.pointers, [](const Pointer& p) { return !Live(p); });
  for (Pointer& p : s.pointers) {
    p.touch.phase = TouchPhase::Stationary;
    p.touch.deltaPosition = glm::vec2(0.0f);
    p.changed = false;
  }
  // Only the one-frame flags are cleared; the held arrays carry over until a release arrives.
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.buttonDown.fill(false);
  s.buttonUp.fill(false);
  s.anyDown = false;
  s.text.clear();
  s.scroll = glm::vec2(0.0f);
  // Nothing has changed yet this frame, so the first event always applies: the queue drains.
  size_t applied = 0;
  // The observer runs after Apply accepts an event, so a delayed one is reported once, in its
  // later frame. Events accepted without effect, such as key repeats, are reported too. The
  // reference points into the queue, so an observer must copy what it keeps.
  while (applied < s.queue.size() && Apply(s.queue[applied])) {
    if (s.observer)
      s.observer(s.queue[applied]);
    ++applied;
  }
  s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
}

void Input::Reset() {
  // Also lifts the live input block.
  S() = State{};
}

void Input::SetObserver(std::function<void(const InputEvent&)> observer) {
  S().observer = std::move(observer);
}

void Input::SetLiveInputBlocked(bool blocked) {
  S().liveBlocked = blocked;
}

void Input::Play(const InputEvent& event) {
  // Skips the block and the id checks of QueuePointer and QueueKey; Apply still ignores keys and
  // buttons out of range.
  S().queue.push_back(event);
}

// ---- key names -------------------------------------------------------------------------------

std::string_view KeyName(KeyCode key) {
  // Built once, on the first call, and never changed, so the returned views stay valid until the
  // program shuts down.
  static const std::array<std::string, kKeyCodeCount> names = [] {
    std::array<std::string, kKeyCodeCount> n;
    auto set = [&n](KeyCode k, std::string name) { n[static_cast<size_t>(k)] = std::move(name); };
    set(KeyCode::Backspace, "Backspace");
    set(KeyCode::Tab, "Tab");
    set(KeyCode::Clear, "Clear");
    set(KeyCode::Return, "Return");
    set(KeyCode::Pause, "Pause");
    set(KeyCode::Escape, "Escape");
    set(KeyCode::Space, "Space");
    set(KeyCode::Quote, "Quote");
    set(KeyCode::Comma, "Comma");
    set(KeyCode::Minus, "Minus");
    set(KeyCode::Period, "Period");
    set(KeyCode::Slash, "Slash");
    set(KeyCode::Semicolon, "Semicolon");
    set(KeyCode::Equals, "Equals");
    set(KeyCode::LeftBracket, "LeftBracket");
    set(KeyCode::Backslash, "Backslash");
    set(KeyCode::RightBracket, "RightBracket");
    set(KeyCode::BackQuote, "BackQuote");
    set(KeyCode::Delete, "Delete");
    set(KeyCode::KeypadPeriod, "KeypadPeriod");
    set(KeyCode::KeypadDivide, "KeypadDivide");
    set(KeyCode::KeypadMultiply, "KeypadMultiply");
    set(KeyCode::KeypadMinus, "KeypadMinus");
    set(KeyCode::KeypadPlus, "KeypadPlus");
    set(KeyCode::KeypadEnter, "KeypadEnter");
    set(KeyCode::KeypadEquals, "KeypadEquals");
    set(KeyCode::UpArrow, "UpArrow");
    set(KeyCode::DownArrow, "DownArrow");
    set(KeyCode::RightArrow, "RightArrow");
    set(KeyCode::LeftArrow, "LeftArrow");
    set(KeyCode::Insert, "Insert");
    set(KeyCode::Home, "Home");
    set(KeyCode::End, "End");
    set(KeyCode::PageUp, "PageUp");
    set(KeyCode::PageDown, "PageDown");
    set(KeyCode::RightShift, "RightShift");
    set(KeyCode::LeftShift, "LeftShift");
    set(KeyCode::RightControl, "RightControl");
    set(KeyCode::LeftControl, "LeftControl");
    set(KeyCode::RightAlt, "RightAlt");
    set(KeyCode::LeftAlt, "LeftAlt");
    set(KeyCode::Menu, "Menu");
    for (int i = 0; i < 10; ++i) {
      // Built a character at a time: g++ 12 warns falsely on "literal" + std::to_string at -O3.
      std::string alpha = "Alpha";
      alpha += static_cast<char>('0' + i);
      // Relies on the ten digit codes being consecutive, as the loops below do for the letters and
      // F1 to F12.
      n[static_cast<size_t>(static_cast<int>(KeyCode::Alpha0) + i)] = alpha;
      std::string keypad = "Keypad";
      keypad += static_cast<char>('0' + i);
      n[static_cast<size_t>(static_cast<int>(KeyCode::Keypad0) + i)] = keypad;
    }
    for (int i = 0; i < 26; ++i)
      n[static_cast<size_t>(static_cast<int>(KeyCode::A) + i)] = std::string(1, char('A' + i));
    for (int i = 1; i <= 12; ++i) {
      std::string f = "F";
      if (i >= 10)
        f += '1';
      // For 12 the leading '1' is followed by 12 % 10 = 2, giving "F12", stored at F1 + 11.
      f += static_cast<char>('0' + i % 10);
      n[static_cast<size_t>(static_cast<int>(KeyCode::F1) + i - 1)] = f;
    }
    return n;
  }();
  const int k = static_cast<int>(key);
  // The range check comes first, since it guards the index; a code in range without a name has an
  // empty entry.
  if (!ValidKey(k) || names[static_cast<size_t>(k)].empty())
    return "Unknown";
  return names[static_cast<size_t>(k)];
}

}  // namespace Platform
