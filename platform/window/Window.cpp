/*
 * Opens an SDL window with an OpenGL context, checks that the context is of the kind and version
 * asked for, and turns SDL's event queue into Input calls and callbacks. Create fills an Impl step
 * by step; if a step fails, the Impl's destructor undoes the earlier ones. After that PumpEvents
 * drives everything: it updates the focus, minimised and background flags, which UpdatePause folds
 * into one pause state, and tracks which finger holds which pointer id. Size and display changes
 * go to Screen before onResize hears of them.
 */
#include "platform/window/Window.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/window/Screen.h"

namespace Platform {
namespace {

/// False (logged) when the file is not a readable image.
bool SetIcon(SDL_Window* window, const std::filesystem::path& file) {
  int width = 0, height = 0, channels = 0;
  stbi_set_flip_vertically_on_load_thread(0);  // the texture loader flips on this thread
  // The last argument forces four channels whatever the file holds, which is what the 32-bit RGBA
  // format and the row length of width * 4 below rely on.
  stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    Log::Warning("[Window] No icon: " + file.filename().string() +
                 " is not a readable PNG: " + stbi_failure_reason());
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
  }
  // The surface only borrows these pixels, so they have to outlive it and are freed after it, on
  // the failure path as well.
  stbi_image_free(pixels);
  if (surface == nullptr)
    Log::Warning(std::string("[Window] No icon: ") + SDL_GetError());
  return surface != nullptr;
}

// One device-independent pixel per pixel when the display does not say its density.
constexpr float kBaseDpi = 160.0f;

// Works on SDL's key codes, which follow the keyboard layout, not on physical key positions. A key
// without a case here becomes None, and PumpEvents drops it, so a new key needs a line here before
// Input can see it.
KeyCode KeyFromSdl(SDL_Keycode key) {
  // Printable keys share their ASCII values (SDL's letters are lower case, as ours).
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
    return static_cast<KeyCode>(key);
  switch (key) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_CLEAR:
      return KeyCode::Clear;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_PAUSE:
      return KeyCode::Pause;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_AC_BACK:
      return KeyCode::Escape;  // the Android back key
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_QUOTE:
      return KeyCode::Quote;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    case SDLK_SEMICOLON:
      return KeyCode::Semicolon;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDLK_BACKSLASH:
      return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDLK_BACKQUOTE:
      return KeyCode::BackQuote;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_1:
      return KeyCode::Keypad1;
    case SDLK_KP_2:
      return KeyCode::Keypad2;
    case SDLK_KP_3:
      return KeyCode::Keypad3;
    case SDLK_KP_4:
      return KeyCode::Keypad4;
    case SDLK_KP_5:
      return KeyCode::Keypad5;
    case SDLK_KP_6:
      return KeyCode::Keypad6;
    case SDLK_KP_7:
      return KeyCode::Keypad7;
    case SDLK_KP_8:
      return KeyCode::Keypad8;
    case SDLK_KP_9:
      return KeyCode::Keypad9;
    case SDLK_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS:
      return KeyCode::KeypadEquals;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_F2:
      return KeyCode::F2;
    case SDLK_F3:
      return KeyCode::F3;
    case SDLK_F4:
      return KeyCode::F4;
    case SDLK_F5:
      return KeyCode::F5;
    case SDLK_F6:
      return KeyCode::F6;
    case SDLK_F7:
      return KeyCode::F7;
    case SDLK_F8:
      return KeyCode::F8;
    case SDLK_F9:
      return KeyCode::F9;
    case SDLK_F10:
      return KeyCode::F10;
    case SDLK_F11:
      return KeyCode::F11;
    case SDLK_F12:
      return KeyCode::F12;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return KeyCode::Menu;
    default:
      return KeyCode::None;
  }
}

// SDL unloads the GL driver when its last window closes. Mesa's driver keeps allocations for the
// life of the process that it never frees; once it is unmapped nothing points to them any more,
// so leak checkers report them, from a library they can no longer name. Unloading buys nothing
// at that point (the process is ending), so the driver's libraries stay loaded until exit.
void KeepGlDriverLoaded() {
  // One pass per process is enough, since the references taken below are never given back. The
  // flag is set before the scan, so later windows skip it even if no name matched.
  static bool done = false;
  if (done)
    return;
  done = true;
  std::vector<std::string> names;
  // The callback is handed to a C function and cannot capture, so the list travels through the
  // void pointer. Returning 0 keeps the walk going to the next library. Names are only collected
  // here and opened afterwards, so the loader's list is not changed while it is being walked.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        for (const char* part : {"/dri/", "gallium", "EGL_mesa", "GLX_mesa", "glapi", "LLVM"}) {
          if (name.find(part) != std::string::npos) {
            static_cast<std::vector<std::string>*>(out)->push_back(name);
            break;
          }
        }
        return 0;
      },
      &names);
  // RTLD_NOLOAD only adds a reference to what is already loaded; it is never dropped.
  for (const auto& name : names)
    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace

const char* ToString(GlApi api) {
  return api == GlApi::Es ? "es" : "desktop";
}

// Owns the SDL objects and the input state of one window. Every member has a usable "nothing yet"
// value, so an Impl can be destroyed at any stage of Create.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlApi api = GlApi::Desktop;
  // Set only after SDL_InitSubSystem succeeds, so the destructor gives back just the reference
  // this window took.
  bool videoStarted = false;
  // Lives exactly as long as the context.
  std::shared_ptr<int> life;

  // These starting values agree with each other (focused, not minimised, not in the background, so
  // not paused), so a first pump without events calls no onPause.
  bool focused = true;
  bool minimized = false;
  bool background = false;
  bool paused = false;
  // True while the left mouse button is down; FingerDown then keeps pointer 0 away from new
  // touches.
  bool mouseHeld = false;
  // SDL finger ids to our pointer ids (0 first, then the lowest free one).
  std::map<SDL_FingerID, int> fingers;

  ~Impl() {
    // The order matters: life goes first, so that weak pointers from contextLife have expired by
    // the time the context is deleted. The context then goes before its window, and the window
    // before the video subsystem.
    life.reset();
    if (context != nullptr)
      SDL_GL_DeleteContext(context);
    if (window != nullptr)
      SDL_DestroyWindow(window);
    if (videoStarted)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  glm::ivec2 WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
  }
  glm::ivec2 DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
  }

  void UpdateScreen() {
    const glm::ivec2 win = WindowSize();
    const glm::ivec2 px = DrawableSize();
    // The fallback density scales with the drawable: a 540 wide window with a 1080 wide drawable
    // has ratio 2 and so 320 dpi. A zero-width window counts as 1:1, which avoids a division by
    // zero.
    const float ratio = win.x > 0 ? static_cast<float>(px.x) / static_cast<float>(win.x) : 1.0f;
    float dpi = kBaseDpi * ratio;
    float reported = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window);
    // Trust the display's figure only when it is plausible (virtual displays report nonsense).
    if (display >= 0 && SDL_GetDisplayDPI(display, &reported, nullptr, nullptr) == 0 &&
        reported >= 50.0f && reported <= 1000.0f) {
      dpi = reported;
    }
    Screen::Set(px.x, px.y, dpi);
  }

  // SDL gives pointer positions in the window's logical units; the game draws in pixels.
  glm::vec2 ToPixels(int x, int y) const {
    return Screen::WindowToPixels(WindowSize(), DrawableSize(),
                                  {static_cast<float>(x), static_cast<float>(y)});
  }
  glm::vec2 TouchToPixels(float x, float y) const {
    return Screen::TouchToPixels(DrawableSize(), {x, y});
  }

  // Returns the pointer id for a finger, giving a new finger the lowest id no other finger holds.
  // With fingers A on 0 and B on 1, lifting A frees 0 and the next finger gets 0, not 2. The loop
  // ends because only finitely many ids can be taken.
  int FingerDown(SDL_FingerID finger) {
    // A second down for a finger that is already tracked keeps its id, so one finger never holds
    // two.
    if (auto it = fingers.find(finger); it != fingers.end())
      return it->second;
    for (int id = 0;; ++id) {
      // The mouse reports as pointer 0, so with its left button held the first finger starts at 1.
      if (id == 0 && mouseHeld)
        continue;
      bool used = false;
      for (const auto& [_, taken] : fingers)
        used = used || taken == id;
      if (!used) {
        fingers[finger] = id;
        return id;
      }
    }
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Impl.
Window::~Window() = default;

// The steps depend on each other: video subsystem, GL attributes, window, context, making it
// current, then the version checks, which need a current context. Only when all have passed is the
// Impl moved into a Window.
std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
  // Callers build the message, SDL_GetError included, before this runs and before the Impl is
  // destroyed, so the clean-up cannot overwrite the reason.
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    Log::Error("[Window] " + why);
    if (error != nullptr)
      *error = why;
    return nullptr;
  };

  // Mesa hands out the newest ES it has (3.2) when 3.0 is asked for; held to 3.0, what a 3.0
  // phone lacks raises GL errors here too. Mesa reads this once, when its first display opens
  // (so before any window of either kind), for ES contexts only; a value already set is kept.
  setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
  auto impl = std::make_unique<Impl>();
  // Override priority lets the option win over the SDL_VIDEODRIVER environment variable. The hint
  // is reset once SDL has started, whether or not that worked, so it does not stick to a later
  // start.
  if (!options.videoDriver.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str(), SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!options.videoDriver.empty())
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started)
    return fail(std::string("Could not start SDL video: ") + SDL_GetError());
  impl->videoStarted = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";

  const bool es = options.gl == GlApi::Es;
  // These two numbers serve both as the attributes requested and as the minimum checked once the
  // context exists.
  const int wantMajor = 3, wantMinor = es ? 0 : 3;
  const std::string wanted = es ? "an OpenGL ES 3.0" : "an OpenGL 3.3 core";
  // Before the window: SDL loads the GL library (EGL and GLES for ES) when it is created.
  SDL_GL_ResetAttributes();
  // Attributes are global to SDL, not tied to a window; the reset above keeps an earlier window's
  // choices from leaking into this one.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, wantMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, wantMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer draws into its own framebuffer; the window's needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.resizable)
    flags |= SDL_WINDOW_RESIZABLE;
  if (options.highDpi)
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // A zero or negative size falls back to the same 540x960 that WindowOptions starts with, each
  // side by itself.
  const int width = options.width > 0 ? options.width : 540;
  const int height = options.height > 0 ? options.height : 960;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (impl->window == nullptr) {
    return fail("Could not open a " + std::to_string(width) + "x" + std::to_string(height) +
                " window with the " + driver + " video driver: " + SDL_GetError());
  }
  // The result is ignored on purpose: a window without its icon is still usable, and SetIcon has
  // logged the reason.
  if (!options.icon.empty())
    SetIcon(impl->window, options.icon);
  impl->context = SDL_GL_CreateContext(impl->window);
  if (impl->context == nullptr) {
    return fail("Could not create " + wanted + " context with the " + driver +
                " video driver: " + SDL_GetError());
  }
  if (SDL_GL_MakeCurrent(impl->window, impl->context) != 0)
    return fail(std::string("Could not make the OpenGL context current: ") + SDL_GetError());
  // A driver may hand over another kind than asked (a desktop context for ES, or the reverse).
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // ES version strings start with "OpenGL ES", desktop ones with the number. A null string counts
  // as not ES, so it fails here when ES was asked for.
  const bool gotEs = version != nullptr && std::string_view(version).starts_with("OpenGL ES");
  if (gotEs != es) {
    return fail("Asked for " + wanted + " context, the " + driver + " video driver gave \"" +
                (version != nullptr ? version : "") + "\"");
  }
  // Starting from 0 means that a query which writes nothing is refused below as too old.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Major and minor are packed into one number for the comparison: for desktop the bar is 33, so
  // 4.1 (41) passes and 3.2 (32) is refused; for ES it is 30.
  if (major * 10 + minor < wantMajor * 10 + wantMinor) {
    return fail(std::string(es ? "OpenGL ES " : "OpenGL ") + std::to_string(major) + "." +
                std::to_string(minor) + " is too old; the renderer needs " +
                std::to_string(wantMajor) + "." + std::to_string(wantMinor));
  }
  impl->api = options.gl;
  // The number stored is never read; only the lifetime of the shared pointer counts. It is made
  // after the last check, so it exists only for a context that is kept.
  impl->life = std::make_shared<int>(0);
  // Has to come after the context is made: the driver's libraries are loaded by then, and
  // RTLD_NOLOAD finds nothing that is not.
  KeepGlDriverLoaded();

  // The Impl is moved away here, so the lines below reach it through window->impl_; the local impl
  // is null from now on.
  auto window = std::unique_ptr<Window>(new Window(std::move(impl)));
  // A refusal is only logged and does not fail Create.
  window->SetVsync(options.vsync);
  // Gives Screen its real size before the first frame. No onResize goes with it, since the caller
  // cannot have set a callback yet.
  window->impl_->UpdateScreen();
  const glm::ivec2 px = window->drawableSize();
  Log::Info("[Window] " + std::to_string(width) + "x" + std::to_string(height) + " (" +
            std::to_string(px.x) + "x" + std::to_string(px.y) + " pixels) on " + driver +
            ", GL_VERSION \"" + window->glVersion() + "\", GL_RENDERER \"" + window->glRenderer() +
            "\", GLSL \"" + window->glslVersion() + "\"");
  return window;
}

// Any one of the three reasons pauses, and all must be gone to resume. Only a change is reported:
// a window that loses focus and is then minimised gives one onPause(true), and onPause(false)
// waits until it is both restored and focused.
void Window::UpdatePause() {
  Impl& s = *impl_;
  const bool paused = !s.focused || s.minimized || s.background;
  if (paused == s.paused)
    return;
  // Stored before the callback, so paused() already gives the new value inside onPause.
  s.paused = paused;
  if (onPause)
    onPause(paused);
}

// Empties the queue in order. Focus and minimise events only set flags, and the UpdatePause after
// the loop judges the result, so focus lost and regained within one pump causes no pause.
// Background events call UpdatePause themselves.
void Window::PumpEvents() {
  Impl& s = *impl_;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:
        if (onQuit)
          onQuit();
        break;
      // The system may give no more time once the app is in the background: the pause hooks
      // run now, not after the rest of the queue.
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        // The did event that follows a will finds the state unchanged, so onPause does not run a
        // second time for it.
        s.background = true;
        UpdatePause();
        break;
      case SDL_APP_WILLENTERFOREGROUND:
      case SDL_APP_DIDENTERFOREGROUND:
        s.background = false;
        UpdatePause();
        break;
      case SDL_APP_LOWMEMORY:
        if (onLowMemory)
          onLowMemory();
        break;
      case SDL_APP_TERMINATING:
        // Just one of the two runs, so an app that sets only onQuit still hears that it is being
        // ended.
        if (onTerminate) {
          onTerminate();
        } else if (onQuit) {
          onQuit();
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: {  // a display of another density
            // SIZE_CHANGED is used and not RESIZED because SDL also sends it when the program
            // itself changes the size.
            s.UpdateScreen();
            const glm::ivec2 px = s.DrawableSize();
            if (onResize)
              onResize(px.x, px.y);
            break;
          }
          case SDL_WINDOWEVENT_MINIMIZED:
            s.minimized = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            s.minimized = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            s.focused = false;
            // The releases may never reach a window without focus, so held pointers are forgotten
            // here. A finger event that still arrives for a forgotten finger finds no entry in the
            // map and is ignored.
            s.mouseHeld = false;
            s.fingers.clear();
            Input::OnFocusLost();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            s.focused = true;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            // SDL also queues SDL_QUIT when the last window is closed, so one click on the close
            // button can call onQuit twice; the callback has to bear that.
            if (onQuit)
              onQuit();
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Touches arrive as finger events as well; their mouse copies would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID)
          break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) {
          const glm::vec2 p = s.ToPixels(e.button.x, e.button.y);
          // Mouse events go out as pointer 0 either way; the flag matters only to FingerDown.
          s.mouseHeld = down;
          if (down) {
            Input::OnPointerDown(0, p);
          } else {
            Input::OnPointerUp(0, p);
          }
        } else {
          // SDL numbers the middle button 2 and the right one 3, while Input is given 1 for right
          // and 2 for middle. Side buttons become -1 and are dropped.
          const int button = e.button.button == SDL_BUTTON_RIGHT    ? 1
                             : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                    : -1;
          if (button > 0) {
            if (down) {
              Input::OnMouseButtonDown(button);
            } else {
              Input::OnMouseButtonUp(button);
            }
          }
        }
        break;
      }
      case SDL_MOUSEMOTION:
        // Motion is passed on with no button held too, so Input gets moves for pointer 0 without a
        // down before them.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Input::OnPointerMove(0, s.ToPixels(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
          break;
        // The precise values keep the fractions of a step that smooth wheels and touchpads send;
        // the whole-number fields would lose them.
        glm::vec2 delta(e.wheel.preciseX, e.wheel.preciseY);
        // A flipped (natural scrolling) wheel reports the opposite sign; negating it turns (0, 1)
        // into (0, -1), so Input sees one convention.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
          delta = -delta;
        Input::OnScroll(delta);
        break;
      }
      case SDL_FINGERDOWN: {
        const int id = s.FingerDown(e.tfinger.fingerId);
        Input::OnPointerDown(id, s.TouchToPixels(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERMOTION:
        // Only a finger with a recorded down is followed; looking it up without inserting keeps a
        // stray motion from claiming an id.
        if (auto it = s.fingers.find(e.tfinger.fingerId); it != s.fingers.end())
          Input::OnPointerMove(it->second, s.TouchToPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (auto it = s.fingers.find(e.tfinger.fingerId); it != s.fingers.end()) {
          // The id is read from the entry before it is erased. Erasing it makes the id free for
          // the next finger.
          Input::OnPointerUp(it->second, s.TouchToPixels(e.tfinger.x, e.tfinger.y));
          s.fingers.erase(it);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const KeyCode key = KeyFromSdl(e.key.keysym.sym);
        if (key == KeyCode::None)
          break;
        if (e.type == SDL_KEYUP) {
          // Releases skip the repeat test; the repeats of a held key are dropped below, so holding
          // it gives one OnKeyDown.
          Input::OnKeyUp(key);
        } else if (e.key.repeat == 0) {
          Input::OnKeyDown(key);
        }
        break;
      }
      case SDL_TEXTINPUT:
        // Text comes from SDL as UTF-8, apart from the key events, so a key KeyFromSdl does not
        // know can still type.
        Input::OnText(e.text.text);
        break;
      default:
        break;
    }
  }
  // Settles the focus and minimise flags gathered above, once per pump.
  UpdatePause();
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(impl_->window);
}

void Window::MakeCurrent() {
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

bool Window::SetVsync(bool enabled) {
  // The interval belongs to the context current on this thread, so this window's context has to be
  // current when SetVsync is called.
  if (SDL_GL_SetSwapInterval(enabled ? 1 : 0) != 0) {
    Log::Info(std::string("[Window] The driver keeps its own swap interval (vsync ") +
              (enabled ? "on" : "off") + " not applied): " + SDL_GetError());
    return false;
  }
  return true;
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

glm::ivec2 Window::size() const {
  return impl_->WindowSize();
}

glm::ivec2 Window::drawableSize() const {
  return impl_->DrawableSize();
}

std::string Window::videoDriver() const {
  // SDL returns null while no video driver is running; the string is then empty.
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

std::string Window::glVersion() const {
  // GL answers for whichever context is current on the calling thread, not for this window as
  // such. With none current the result is null and becomes an empty string; the two getters below
  // work the same way.
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return text != nullptr ? text : "";
}

std::string Window::glRenderer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text != nullptr ? text : "";
}

std::string Window::glslVersion() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  return text != nullptr ? text : "";
}

GlApi Window::glApi() const {
  return impl_->api;
}

bool Window::paused() const {
  // The state as last settled by UpdatePause, so a loss of focus shows only once the pump has
  // finished.
  return impl_->paused;
}

std::weak_ptr<const void> Window::contextLife() const {
  // Handed out as a weak pointer, so holders can test whether the context is gone without
  // prolonging the life of the marker.
  return impl_->life;
}

}  // namespace Platform
