// Touches, mouse and keyboard as game code reads them, frame by frame. The window and the
// test/autoplay drivers only queue events; BeginFrame, first thing every frame, applies the
// queue in order and clears last frame's down/up flags, so a Down or Up is true for exactly one
// frame. The mouse's main button is finger 0: while it is held it counts as a touch.
//
// A press and its release never land in the same frame: when a queued release (or a second
// press) meets a key or pointer that already changed this frame, it and everything queued after
// it wait for the next frame. A quick click or an injected tap is therefore down one frame and
// up the next. Main thread only (the window pumps there).
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  /// Pixels, origin at the bottom-left corner of the screen.
  glm::vec2 position{0.0f};
  /// Movement since last frame.
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // ---- reading (game code) ----------------------------------------------------------------
  /// Touches this frame, the held mouse button included as finger 0, in the order they began.
  static int touchCount();
  /// A default touch (and a warning) when `index` is out of range.
  static Touch GetTouch(int index);

  /// Button 0 is the main button (finger 0), 1 the right, 2 the middle one.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  /// Where finger 0 / the mouse was last seen, in bottom-left pixels.
  static glm::vec2 mousePosition();
  /// Wheel movement this frame (y up is away from the user).
  static glm::vec2 mouseScrollDelta();

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  /// The device back key this frame (Escape on the desktop).
  static bool backPressed() { return GetKeyDown(KeyCode::Escape); }
  /// Text typed this frame, UTF-8.
  static const std::string& inputString();

  // ---- feeding (window layer) -------------------------------------------------------------
  // Positions are already in bottom-left pixels. Pointer ids: 0 is the mouse's main button or
  // the first finger; other fingers use small positive ids.
  static void OnPointerDown(int id, glm::vec2 position);
  static void OnPointerMove(int id, glm::vec2 position);
  static void OnPointerUp(int id, glm::vec2 position);
  /// The system took the pointer away (focus lost, gesture stolen).
  static void OnPointerCancel(int id);
  /// Right (1) and middle (2) mouse buttons; button 0 goes through OnPointerDown/Up(0, …).
  static void OnMouseButtonDown(int button);
  static void OnMouseButtonUp(int button);
  /// Key repeats are ignored: a held key sends one Down.
  static void OnKeyDown(KeyCode key);
  static void OnKeyUp(KeyCode key);
  static void OnText(const std::string& utf8);
  static void OnScroll(glm::vec2 delta);
  /// The window lost focus: every held key and pointer is released (pointers cancelled).
  static void OnFocusLost();

  // ---- injection (tests, autoplay) --------------------------------------------------------
  /// Finger 0 down at `position` next frame, up the frame after.
  static void InjectTap(glm::vec2 position);
  static void InjectPointerDown(int id, glm::vec2 position);
  static void InjectPointerMove(int id, glm::vec2 position);
  static void InjectPointerUp(int id, glm::vec2 position);
  /// Key down next frame, up the frame after.
  static void InjectKey(KeyCode key);
  static void InjectText(const std::string& utf8);

  // ---- the loop ---------------------------------------------------------------------------
  /// Ends last frame's flags and applies the queued events; the loop calls it first each frame.
  static void BeginFrame();
  /// Forgets every held key, touch and queued event; for a fresh engine.
  static void Reset();

  // ---- recording and playback -------------------------------------------------------------
  /// Called with every event as BeginFrame applies it (the frame it takes effect), in order;
  /// an empty function stops it. Reset clears it.
  static void SetObserver(std::function<void(const InputEvent&)> observer);
  /// While blocked, the window's events and injections are dropped: only Play feeds the queue.
  static void SetLiveInputBlocked(bool blocked);
  /// Queues a recorded event; queued before BeginFrame, it applies in that frame.
  static void Play(const InputEvent& event);
};

}  // namespace Platform
