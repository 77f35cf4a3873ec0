// The window on SDL's offscreen driver: its size and Screen, and SDL events as Input and the
// pause and quit callbacks see them. Events are pushed into SDL's own queue, the way the
// system delivers them.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/input/Input.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"

namespace {

using Platform::Input;
using Platform::KeyCode;

// Gives each test a hidden 300x500 window with its callbacks recorded. The Push helpers only queue
// an event in SDL; Input and the callbacks see nothing of it until Frame runs.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window is created, because SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Input is static and outlives the fixture, so it is cleared here and again in TearDown.
    Input::Reset();
    Platform::WindowOptions options;
    options.width = 300;
    options.height = 500;
    options.hidden = true;
    std::string error;
    window_ = Platform::Window::Create(options, &error);
    ASSERT_NE(window_, nullptr) << "no GL window on this machine: " << error;
    window_->onPause = [this](bool paused) { pauses_.push_back(paused); };
    window_->onQuit = [this] { ++quits_; };
    window_->PumpEvents();  // whatever the system sent on opening
    // Uses up the frame in which the opening events count, so a test's first Frame shows only what
    // the test pushed. Pauses reported on opening are dropped for the same reason.
    Input::BeginFrame();
    pauses_.clear();
    // Creating the window leaves its GL context current, which is how the test finds the SDL
    // window. The pushed events carry this id to say which window they belong to.
    windowId_ = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  }
  void TearDown() override {
    // The window goes first, while the members its callbacks write to still exist.
    window_.reset();
    Input::Reset();
    // Screen is static too. Without this, the 300x500 of this window would carry over into later
    // tests in the same process.
    Platform::Screen::Set(540, 960, 160.0f);
  }

  // SDL copies the event, so a local one is enough. The result is 1 when it was queued, 0 when a
  // filter dropped it and negative on an error. A failed assert here leaves only this helper, not
  // the test.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId_;
    e.window.event = what;
    Push(e);
  }
  void PushMouseButton(bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId_;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void PushKey(bool down, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId_;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // SDL marks the repeats of a held key with this field; the type is a key-down as for a first
    // press.
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    Push(e);
  }
  // Finger positions are fractions of the window from its top-left corner, not pixels. All fingers
  // share one touch device, so only the finger id tells them apart.
  void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  // One frame as the loop runs it: pump, then Input applies what came in.
  void Frame() {
    window_->PumpEvents();
    Input::BeginFrame();
  }

  std::unique_ptr<Platform::Window> window_;
  std::vector<bool> pauses_;
  int quits_ = 0;
  Uint32 windowId_ = 0;
};

TEST_F(WindowTest, OpensAtTheRequestedSizeAndKeepsScreenAtTheDrawableSize) {
  // Window units and pixels match on this driver, so both sizes are 300x500.
  EXPECT_EQ(window_->size(), glm::ivec2(300, 500));
  EXPECT_EQ(window_->drawableSize(), glm::ivec2(300, 500));
  EXPECT_EQ(Platform::Screen::width(), 300);
  EXPECT_EQ(Platform::Screen::height(), 500);
  EXPECT_GT(Platform::Screen::dpi(), 0.0f);
  EXPECT_EQ(window_->videoDriver(), "offscreen");
  EXPECT_NE(window_->glVersion(), "");
}

TEST_F(WindowTest, TheMouseIsFingerZeroWithItsOriginAtTheBottomLeft) {
  PushMouseButton(true, SDL_BUTTON_LEFT, 10, 20);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  const Platform::Touch touch = Input::GetTouch(0);
  EXPECT_EQ(touch.fingerId, 0);
  EXPECT_EQ(touch.phase, Platform::TouchPhase::Began);
  // Window y runs down from the top; screen y up from the bottom, at the pixel's centre.
  EXPECT_EQ(touch.position, glm::vec2(10.5f, 500 - 20.5f));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = windowId_;
  move.motion.x = 30;
  move.motion.y = 400;
  Push(move);
  Frame();
  // x is 30 + 0.5 and y is 500 - 400.5 = 99.5.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(30.5f, 99.5f));

  PushMouseButton(false, SDL_BUTTON_LEFT, 30, 400);
  // The left release and the right press fall into one frame, and both must be seen. Right is
  // button 1 in Input.
  PushMouseButton(true, SDL_BUTTON_RIGHT, 30, 400);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));

  // The mouse copy SDL makes of a touch is not a second pointer.
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONDOWN;
  copy.button.which = SDL_TOUCH_MOUSEID;
  copy.button.button = SDL_BUTTON_LEFT;
  Push(copy);
  Frame();
  // The left button's touch ended a frame earlier, and the right button, still held, makes no
  // touch.
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowTest, FingersGetSmallIdsAndScreenPixels) {
  PushFinger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f);
  PushFinger(SDL_FINGERDOWN, 2002, 0.1f, 0.9f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // x is 0.5 * 300 = 150. y is turned to run upwards: (1 - 0.25) * 500 = 375.
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(150, 375));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  // 0.1 and 0.9 have no exact float form, so 0.1 * 300 and (1 - 0.9) * 500 are compared with a
  // tolerance.
  EXPECT_NEAR(Input::GetTouch(1).position.x, 30.0f, 1e-3f);
  EXPECT_NEAR(Input::GetTouch(1).position.y, 50.0f, 1e-3f);

  PushFinger(SDL_FINGERUP, 1001, 0.5f, 0.25f);
  // Two frames: the first still lists the finger as ended, the second no longer has it, and then
  // its id is free.
  Frame();
  Frame();
  // The freed id is the next finger's.
  PushFinger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // An index is not an id: the finger that stayed has moved to index 0 with id 1, and the new one
  // follows at index 1 with id 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
}

TEST_F(WindowTest, AFingerTapWithTheMouseCopiesSdlMakesOfItIsOneTap) {
  // Builds the mouse event SDL derives from a touch. Its place, (150, 125), is the finger's 0.5
  // and 0.25 in window units, and only the device id marks it as a copy.
  auto copy = [this](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowId_;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 150;
    e.button.y = 125;
    Push(e);
  };
  // The order SDL delivers them in: the finger, then its copy.
  PushFinger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
  copy(SDL_MOUSEBUTTONDOWN);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = windowId_;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  // Placed away from the finger on purpose. If the copy were followed, the mouse would be at
  // (10.5, 489.5) and not at the finger's (150, 375).
  motion.motion.x = 10;
  motion.motion.y = 10;
  Push(motion);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, Platform::TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(150, 375));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(150, 375)) << "moved by the copy";

  PushFinger(SDL_FINGERUP, 77, 0.5f, 0.25f);
  copy(SDL_MOUSEBUTTONUP);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, Platform::TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a second tap from the copy";

  // A finger landing while the mouse button is held is a second pointer, not finger 0 again.
  PushMouseButton(true, SDL_BUTTON_LEFT, 10, 10);
  Frame();
  PushFinger(SDL_FINGERDOWN, 78, 0.5f, 0.5f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
}

TEST_F(WindowTest, KeysTextAndWheelReachInputAndEscapeIsTheBackKey) {
  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  } cases[] = {{SDLK_ESCAPE, KeyCode::Escape},
               {SDLK_AC_BACK, KeyCode::Escape},
               {SDLK_a, KeyCode::A},
               {SDLK_7, KeyCode::Alpha7},
               {SDLK_SPACE, KeyCode::Space},
               {SDLK_RETURN, KeyCode::Return},
               {SDLK_LEFT, KeyCode::LeftArrow},
               {SDLK_F5, KeyCode::F5},
               {SDLK_KP_ENTER, KeyCode::KeypadEnter},
               {SDLK_LSHIFT, KeyCode::LeftShift}};
  // Each key goes through press, repeat and release in three frames. The release matters for the
  // next row too: Escape comes twice, from two SDL keys, and must start out unpressed.
  for (const Case& c : cases) {
    PushKey(true, c.sdl);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(c.key)) << Platform::KeyName(c.key);
    PushKey(true, c.sdl, true);  // a repeat is not a new press
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(c.key)) << Platform::KeyName(c.key);
    EXPECT_TRUE(Input::GetKey(c.key)) << Platform::KeyName(c.key);
    PushKey(false, c.sdl);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(c.key)) << Platform::KeyName(c.key);
  }
  PushKey(true, SDLK_ESCAPE);
  Frame();
  EXPECT_TRUE(Input::backPressed());

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = windowId_;
  // SDL passes text as UTF-8 in a fixed array inside the event, so the copy is bounded by its
  // size. These four letters take two bytes each.
  SDL_strlcpy(text.text.text, "سلام", sizeof(text.text.text));
  Push(text);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = windowId_;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  // Flipped means the system has already reversed the values, so Input turns them back: 2 becomes
  // -2.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(wheel);
  Frame();
  EXPECT_EQ(Input::inputString(), "سلام");
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, -2));
}

TEST_F(WindowTest, LosingFocusOrMinimisingPausesAndClosingQuits) {
  // Lost focus and a minimised window are two separate reasons to pause. The pause starts with the
  // first and ends only when both are gone, so four events give just one true and one false.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Frame();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();
  EXPECT_TRUE(window_->paused());  // still minimised
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  Frame();
  EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(window_->paused());

  // Keys held when focus goes are let go.
  PushKey(true, SDLK_a);
  Frame();
  // No key-up is pushed, so the release can come only from the loss of focus.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::A));

  EXPECT_EQ(quits_, 0);
  // Closing the window and SDL's own quit event both reach onQuit, once each. Neither destroys the
  // window, so the test can go on pumping it.
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  Frame();
  EXPECT_EQ(quits_, 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Frame();
  EXPECT_EQ(quits_, 2);
}

TEST(WindowCreateTest, TheGamesIconIsTakenAndAnUnreadableOneOnlyCostsTheIcon) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  KelTest::ScratchFolder folder;
  const std::filesystem::path notAPng = folder.path() / "icon.png";
  std::ofstream(notAPng) << "not an image";
  struct Case {
    std::filesystem::path icon;
    size_t warnings;
  };
  // One readable icon, one file that exists but holds no image and one path with no file. The last
  // two must each log a single warning and still give a window.
  for (const Case& c : {Case{std::filesystem::path(KEL_RESOURCES) / "Icons/Kel_128.png", 0},
                        Case{notAPng, 1}, Case{folder.path() / "missing.png", 1}}) {
    SCOPED_TRACE(c.icon.string());
    // A new capture per case, started before the window is created, so the count covers this case
    // alone.
    KelTest::LogCapture log;
    Platform::WindowOptions options;
    options.hidden = true;
    options.icon = c.icon;
    EXPECT_NE(Platform::Window::Create(options), nullptr);
    const std::vector<std::string> problems = log.Problems();
    ASSERT_EQ(problems.size(), c.warnings) << (problems.empty() ? "" : problems.front());
    if (c.warnings > 0) {
      // The warning gives the file name only, without its folder.
      EXPECT_NE(problems.front().find("No icon: " + c.icon.filename().string()), std::string::npos)
          << problems.front();
    }
  }
}

TEST(WindowCreateTest, ADriverWithoutGlGivesAClearError) {
  Platform::WindowOptions options;
  // The driver named in the options must win over the SDL_VIDEODRIVER that earlier tests may have
  // left set, and the error has to name it.
  options.videoDriver = "dummy";
  options.hidden = true;
  std::string error;
  EXPECT_EQ(Platform::Window::Create(options, &error), nullptr);
  EXPECT_NE(error.find("dummy"), std::string::npos) << error;
  EXPECT_NE(error.find("OpenGL"), std::string::npos) << error;
}

}  // namespace
