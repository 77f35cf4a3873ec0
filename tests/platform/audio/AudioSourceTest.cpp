// Audio sources on scene objects, headless: the null device moves their voices on by the
// virtual clock, so playing state, one-shot lifetimes and live settings behave as with sound.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"

namespace {

using Platform::Audio;
using Platform::AudioClip;
using Platform::AudioListener;
using Platform::AudioSource;
using Platform::GameObject;

// One second of a constant level, so a rendered frame shows the voice's gain.
std::shared_ptr<const AudioClip> Level(float value, float seconds = 1.0f) {
  return AudioClip::FromSamples(
      "level", std::vector<float>(static_cast<size_t>(seconds * 48000), value), 1, 48000);
}

float RenderedLevel() {
  std::vector<float> out(2 * 16);
  Audio::mixer().Mix(out.data(), 16);
  return out[0];
}

class AudioSourceTest : public KelTest::SceneFixture {
 protected:
  AudioSourceTest() {
    Platform::RegisterAudioComponents();
    Audio::Open(true);
  }
  ~AudioSourceTest() override {
    AudioListener::setVolume(1.0f);
    Audio::Close();
  }

  AudioSource& Source(std::shared_ptr<const AudioClip> clip) {
    GameObject& o = GameObject::Create("Speaker");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    return s;
  }
};

TEST_F(AudioSourceTest, PrefabFieldsLoadTheClipAndPlayOnAwake) {
  const Platform::Json fields = {{"clip", "Sounds/Effects/Coin"},
                                 {"volume", 0.5},
                                 {"pitch", 1.5},
                                 {"loop", true},
                                 {"ignoreListenerVolume", true}};
  auto component = Platform::ComponentRegistry::Create("AudioSource", fields, nullptr, "test");
  ASSERT_TRUE(component);
  auto& source = static_cast<AudioSource&>(*component);
  ASSERT_TRUE(source.clip);
  EXPECT_EQ(source.clip->name, "Coin");
  EXPECT_FLOAT_EQ(source.volume, 0.5f);
  EXPECT_FLOAT_EQ(source.pitch, 1.5f);
  EXPECT_TRUE(source.loop);
  EXPECT_TRUE(source.ignoreListenerVolume);
  EXPECT_FALSE(source.isPlaying());

  GameObject& o = GameObject::Create("Jingle");
  o.Attach(std::move(component));
  Step();
  EXPECT_TRUE(source.isPlaying());
  StepSeconds(2.0);  // far past the clip's 0.31 s: it loops
  EXPECT_TRUE(source.isPlaying());
  EXPECT_LT(source.time(), source.clip->length());

  KelTest::LogCapture log;
  auto wrong = Platform::ComponentRegistry::Create(
      "AudioSource", Platform::Json{{"clip", "Sounds/Effects/Missing"}}, nullptr, "test");
  ASSERT_TRUE(wrong);
  EXPECT_FALSE(static_cast<AudioSource&>(*wrong).clip);
  EXPECT_FALSE(log.Problems().empty());
}

TEST_F(AudioSourceTest, ClipsAndOneShotsEndByTheClock) {
  AudioSource& source = Source(Level(0.5f, 0.5f));
  source.Play();
  source.PlayOneShot(Level(0.25f, 0.1f));
  Step();
  EXPECT_TRUE(source.isPlaying());
  StepSeconds(0.2);  // the one-shot is over, the clip is not
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(RenderedLevel(), 0.5f, 1e-6f);
  StepSeconds(0.4);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);

  // A one-shot alone counts as playing until it ends.
  source.PlayOneShot(Level(0.25f, 0.1f), 0.5f);
  EXPECT_TRUE(source.isPlaying());
  StepSeconds(0.15);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTheTimeAndStopEndsEverything) {
  AudioSource& source = Source(Level(0.5f));
  source.Play();
  StepSeconds(0.25);
  const float held = source.time();
  EXPECT_GT(held, 0.2f);
  source.Pause();
  EXPECT_FALSE(source.isPlaying());
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(source.time(), held);
  EXPECT_FLOAT_EQ(RenderedLevel(), 0.0f);
  source.UnPause();
  StepSeconds(0.25);
  EXPECT_NEAR(source.time(), held + 0.25f, 0.02f);

  source.PlayOneShot(Level(0.1f));
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FLOAT_EQ(RenderedLevel(), 0.0f);
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
  source.Play();  // from the start again
  EXPECT_FLOAT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, SettingsApplyToSoundsAlreadyPlaying) {
  AudioSource& source = Source(Level(0.8f, 2.0f));
  source.Play();
  source.PlayOneShot(Level(0.2f, 2.0f), 0.5f);
  Step();
  EXPECT_NEAR(RenderedLevel(), 0.8f + 0.1f, 1e-6f);

  source.volume = 0.5f;
  Step();
  EXPECT_NEAR(RenderedLevel(), 0.4f + 0.05f, 1e-6f);  // the one-shot keeps its scale

  AudioListener::setVolume(0.5f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
  EXPECT_NEAR(RenderedLevel(), 0.2f + 0.025f, 1e-6f);
  source.ignoreListenerVolume = true;
  Step();
  EXPECT_NEAR(RenderedLevel(), 0.4f + 0.05f, 1e-6f);

  source.mute = true;
  Step();
  EXPECT_FLOAT_EQ(RenderedLevel(), 0.0f);
  EXPECT_TRUE(source.isPlaying());  // muted is still playing

  source.mute = false;
  const float before = source.time();
  source.pitch = 2.0f;
  StepSeconds(0.25);
  EXPECT_NEAR(source.time() - before, 0.5f, 0.04f);
}

TEST_F(AudioSourceTest, DisablingOrDestroyingTheObjectStopsItsSounds) {
  AudioSource& a = Source(Level(0.3f));
  a.Play();
  a.PlayOneShot(Level(0.3f));
  a.gameObject().SetActive(false);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
  a.gameObject().SetActive(true);  // playOnAwake: plays again on enable
  EXPECT_TRUE(a.isPlaying());

  AudioSource& b = Source(Level(0.3f));
  b.Play();
  EXPECT_EQ(Audio::mixer().activeVoices(), 2);
  Platform::Destroy(&b.gameObject());
  Step();
  EXPECT_EQ(Audio::mixer().activeVoices(), 1);
}

TEST_F(AudioSourceTest, ThreeDSoundsFadeWithDistanceAndPanToTheirSide) {
  GameObject& eye = GameObject::Create("Eye");
  eye.setTag("MainCamera");
  eye.AddComponent<Platform::Camera>();
  eye.transform().setPosition({0.0f, 0.0f, 0.0f});
  const glm::vec3 right = eye.transform().right();
  struct Case {
    float blend;
    glm::vec3 at;  // in units of the camera's right vector and a depth
    float left, right;
  } cases[] = {
      {0.0f, {30.0f, 0.0f, 0.0f}, 0.8f, 0.8f},  // 2D: the same everywhere
      {1.0f, {0.5f, 0.0f, 0.0f}, 0.0f, 0.8f},   // within the near distance, fully right
      {1.0f, {6.0f, 0.0f, 0.0f}, 0.0f, 0.4f},   // half way: half the level
      {1.0f, {-6.0f, 0.0f, 0.0f}, 0.4f, 0.0f},
      {1.0f, {0.0f, 0.0f, 6.0f}, 0.4f, 0.4f},   // straight ahead: both sides
      {1.0f, {20.0f, 0.0f, 0.0f}, 0.0f, 0.0f},  // beyond the far distance
      {0.5f, {6.0f, 0.0f, 0.0f}, 0.3f, 0.6f},   // a blend of both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " at " << c.at.x << ", " << c.at.z);
    AudioSource& source = Source(Level(0.8f));
    source.spatialBlend = c.blend;
    source.minDistance = 1.0f;
    source.maxDistance = 11.0f;
    source.transform().setPosition(right * c.at.x + eye.transform().forward() * c.at.z);
    source.Play();
    std::vector<float> out(2 * 4);
    Audio::mixer().Mix(out.data(), 4);
    EXPECT_NEAR(out[0], c.left, 1e-4f);
    EXPECT_NEAR(out[1], c.right, 1e-4f);
    Platform::DestroyImmediate(&source.gameObject());
  }
  // No listener: a 3D sound is heard as 2D.
  Platform::DestroyImmediate(&eye);
  AudioSource& alone = Source(Level(0.8f));
  alone.spatialBlend = 1.0f;
  alone.transform().setPosition({100.0f, 0.0f, 0.0f});
  alone.Play();
  EXPECT_NEAR(RenderedLevel(), 0.8f, 1e-4f);
}

TEST_F(AudioSourceTest, ASourceSoundsThroughItsOutputGroup) {
  const Platform::GroupId master = Audio::mixer().AddGroup(0, -6.0206f);
  const Platform::GroupId music = Audio::mixer().AddGroup(master, -6.0206f);
  AudioSource& source = Source(Level(0.8f));
  source.outputAudioMixerGroup = music;
  source.Play();
  source.PlayOneShot(Level(0.4f, 0.5f));
  EXPECT_NEAR(RenderedLevel(), (0.8f + 0.4f) / 4.0f, 1e-4f);
  source.outputAudioMixerGroup = master;
  Step();
  EXPECT_NEAR(RenderedLevel(), (0.8f + 0.4f) / 2.0f, 1e-4f) << "a new group applies live";
  Audio::mixer().RemoveGroup(music);
  Audio::mixer().RemoveGroup(master);
}

TEST_F(AudioSourceTest, OpeningADeviceNeverFails) {
  // With no sound card SDL's dummy driver or the null device takes over. Muted, so a machine
  // with speakers hears nothing.
  Audio::Open(false);
  EXPECT_FALSE(Audio::driverName().empty());
  AudioSource& source = Source(Level(0.5f));
  source.loop = true;
  source.mute = true;
  source.Play();
  source.PlayOneShot(Level(0.5f, 0.05f));
  EXPECT_TRUE(source.isPlaying());
  // Whatever serves, it moves voices on: the device's callback in real time, or the clock.
  bool oneShotEnded = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!oneShotEnded && std::chrono::steady_clock::now() < deadline) {
    if (Audio::deviceOpen())
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else
      Step();
    oneShotEnded = Audio::mixer().activeVoices() == 1;
  }
  EXPECT_TRUE(oneShotEnded);
  EXPECT_TRUE(source.isPlaying());
  Audio::Close();
  EXPECT_FALSE(Audio::deviceOpen());
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
