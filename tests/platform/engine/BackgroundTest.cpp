// An engine drawing into an off-screen window, told through SDL's own event queue that its
// window lost focus or was minimised: it goes to the background as a phone app does (every
// component hears the pause, all sound is muted, music too) and keeps running frames.
#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

class PauseRecorder : public Platform::Component {
 public:
  std::vector<bool> pauses;

 protected:
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class BackgroundTest : public KelTest::SceneFixture {
 protected:
  void SetUp() override {
    Platform::EngineOptions options = DefaultOptions();
    options.render = true;
    options.offscreen = true;
    Restart(options);
    ASSERT_NE(engine().window(), nullptr) << "no off-screen GL window on this machine";
    recorder = &Platform::GameObject::Create("Recorder").AddComponent<PauseRecorder>();
    Step();  // whatever the system sent on opening; the recorder starts
    recorder->pauses.clear();
    windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  }

  void Send(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = what;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    Step();
  }

  /// The loudest sample the mixer gives for a few frames.
  static float Loudest() {
    std::vector<float> out(2 * 64);
    Platform::Audio::mixer().Mix(out.data(), 64);
    float loudest = 0.0f;
    for (float v : out)
      loudest = std::max(loudest, v);
    return loudest;
  }

  PauseRecorder* recorder = nullptr;
  Uint32 windowId = 0;
};

TEST_F(BackgroundTest, FocusLossOrMinimisingMutesEverythingAndComingBackRestoresIt) {
  // Music ignores the listener volume (the sound switch); the background mutes it all the same.
  Platform::VoiceParams music;
  music.loop = true;
  music.ignoreListenerVolume = true;
  Platform::Audio::mixer().Play(
      Platform::AudioClip::FromSamples("tone", std::vector<float>(4800, 0.5f), 1, 48000), music);
  Platform::AudioListener::setVolume(0.0f);
  ASSERT_FLOAT_EQ(Loudest(), 0.5f);

  Send(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(engine().paused());
  EXPECT_TRUE(Platform::AudioListener::muted());
  EXPECT_FLOAT_EQ(Loudest(), 0.0f);
  EXPECT_FLOAT_EQ(Platform::AudioListener::volume(), 0.0f) << "the sound setting is left alone";

  // Frames go on in the background: menus keep running.
  const int64_t frame = Platform::Time::frameCount();
  Send(SDL_WINDOWEVENT_MINIMIZED);
  Send(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(Platform::Time::frameCount(), frame + 2);
  EXPECT_TRUE(Platform::AudioListener::muted()) << "still minimised";

  Send(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(engine().paused());
  EXPECT_FALSE(Platform::AudioListener::muted());
  EXPECT_FLOAT_EQ(Loudest(), 0.5f);
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
  Platform::AudioListener::setVolume(1.0f);
}

// A phone sends the window's and the app's events together, in this order, when the app goes
// away and when it comes back; the components hear one pause and one resume, the resume only
// once the window has its focus again.
TEST_F(BackgroundTest, APhonesTripToTheBackgroundPausesOnceAndResumesWhenAllIsBack) {
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto window = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = what;
    push(e);
  };
  auto app = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    push(e);
  };
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_MINIMIZED);
  app(SDL_APP_WILLENTERBACKGROUND);
  app(SDL_APP_DIDENTERBACKGROUND);
  Step();
  EXPECT_EQ(recorder->pauses, std::vector<bool>{true});

  app(SDL_APP_WILLENTERFOREGROUND);
  app(SDL_APP_DIDENTERFOREGROUND);
  Step();
  EXPECT_TRUE(engine().paused()) << "still minimised and without focus";
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  window(SDL_WINDOWEVENT_RESTORED);
  Step();
  EXPECT_FALSE(engine().paused());
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));

  app(SDL_APP_TERMINATING);
  Step();
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(BackgroundTest, ANewRunStartsAudible) {
  Send(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(Platform::AudioListener::muted());
  Restart(DefaultOptions());
  EXPECT_FALSE(Platform::AudioListener::muted());
}

}  // namespace
