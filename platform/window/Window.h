// The desktop window: an SDL2 window with an OpenGL 3.3 core context (or, asked for, an OpenGL
// ES 3.0 one, as a phone has), portrait by default. It
// keeps Screen at the drawable size (pixels, which differ from the window's size on high-DPI
// displays) and turns SDL's events into Input calls (the mouse is finger 0, Escape and the
// Android back key are the back key), pause when the window loses focus or is minimised or the
// app goes to the background, low memory, and quit when it is closed or the system ends the
// app. Works with SDL_VIDEODRIVER=offscreen (no display; Mesa EGL) and x11.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace Platform {

/// The kind of GL context: desktop 3.3 core, or ES 3.0 as phones have.
enum class GlApi { Desktop, Es };

/// "desktop" or "es".
const char* ToString(GlApi api);

struct WindowOptions {
  std::string title = "Kel";
  /// Window size in screen units (the app's --size WxH).
  int width = 540;
  int height = 960;
  bool resizable = true;
  /// Ask for the full pixel density on high-DPI displays.
  bool highDpi = true;
  /// Off when the loop caps the frame rate itself.
  bool vsync = true;
  bool hidden = false;
  /// An SDL video driver to use ("offscreen", "x11"); empty leaves the choice to SDL and the
  /// SDL_VIDEODRIVER variable.
  std::string videoDriver;
  /// A PNG shown as the window's icon where the desktop draws one; none when empty. An
  /// unreadable file is logged and the window opens without it.
  std::filesystem::path icon;
  /// The context asked for; ES 3.0 draws exactly what the phone build draws.
  GlApi gl = GlApi::Desktop;
};

class Window {
 public:
  /// None, with the reason in `error` (and logged), when no window or GL context of the kind
  /// asked for can be made (no display, a driver without GL such as "dummy", too old a GL).
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Hands every pending event to Input and the callbacks; first thing each frame, before
  /// Input::BeginFrame.
  void PumpEvents();
  /// Shows the frame drawn since the last call.
  void SwapBuffers();
  /// Makes the context current on the calling (main) thread.
  void MakeCurrent();
  /// False when the driver cannot change the swap interval.
  bool SetVsync(bool enabled);
  void SetTitle(const std::string& title);

  /// Screen units and drawable pixels.
  glm::ivec2 size() const;
  glm::ivec2 drawableSize() const;
  /// The SDL video driver in use ("offscreen", "x11", "wayland" …).
  std::string videoDriver() const;
  /// "4.5 (Core Profile) Mesa …" (or "OpenGL ES 3.0 Mesa …"), "llvmpipe …" and "4.50" (or
  /// "OpenGL ES GLSL ES 3.00").
  std::string glVersion() const;
  std::string glRenderer() const;
  std::string glslVersion() const;
  /// The kind of context the window holds.
  GlApi glApi() const;
  bool paused() const;

  /// Lives as long as the GL context; GPU objects check it before they delete themselves.
  std::weak_ptr<const void> contextLife() const;

  /// True when the window lost focus, was minimised or the app went to the background; false
  /// when all of that is over. A trip to the background is told at once, mid-queue.
  std::function<void(bool paused)> onPause;
  /// The window was closed or the user asked the app to end.
  std::function<void()> onQuit;
  /// The system is short of memory.
  std::function<void()> onLowMemory;
  /// The system is ending the app (onQuit when this is unset).
  std::function<void()> onTerminate;
  /// The drawable size changed (Screen is already updated).
  std::function<void(int width, int height)> onResize;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  void UpdatePause();
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
