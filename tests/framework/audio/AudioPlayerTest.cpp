// The mixer-based player headless: its channel sources, kept volumes in decibels, profiles
// drawn from ranges, music cross-fades, snapshot transitions and the sound components.
#include "framework/audio/AudioPlayer.h"

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/audio/AudioComponents.h"
#include "platform/audio/Audio.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

using Corvix::Audio::AudioChannel;
using Corvix::Audio::AudioPlayer;
using Corvix::Audio::AudioPlayerProfile;
using Platform::Audio;
using Platform::AudioSource;
using Platform::GameObject;
using Platform::MinMaxCurve;

// A clip whose samples all have the same value, so the mixed output is that value times the gains
// applied, wherever in the clip it is read. One second is 48000 mono samples.
std::shared_ptr<const Platform::AudioClip> Level(float value, float seconds) {
  return Platform::AudioClip::FromSamples(
      "level", std::vector<float>(static_cast<size_t>(seconds * 48000), value), 1, 48000);
}

// Volume and pitch keep their defaults. The profile is returned by value, and tests pass the
// address of their local copy to the player.
AudioPlayerProfile Profile(AudioChannel channel, float level = 0.5f, float seconds = 1.0f) {
  AudioPlayerProfile p;
  p.name = "test";
  p.clip = Level(level, seconds);
  p.channel = channel;
  return p;
}

// Mixes four stereo frames, hence eight floats, and returns the first left sample. With Level
// clips that one sample is enough to read the total gain.
float RenderedLevel() {
  std::vector<float> out(2 * 4);
  Audio::mixer().Mix(out.data(), 4);
  return out[0];
}

// A missing parameter reads as 999, far outside the -80 to 0 dB the tests expect, so it can't pass
// for a real level such as 0 dB.
float Decibels(const char* parameter) {
  return AudioPlayer::mixer()->GetFloat(parameter).value_or(999.0f);
}

// Each test begins with a player already started on the default mixer. A test that needs another
// mixer calls UseMixer and then Start again, because the restart takes the old player away. Audio
// is closed in this destructor, before the base fixture is torn down.
class AudioPlayerTest : public KelTest::SceneFixture {
 protected:
  AudioPlayerTest() { Start(); }
  ~AudioPlayerTest() override { Audio::Close(); }

  void Start() {
    // Audio must be open before the player sets up its groups and sources on it, and one frame
    // then runs before a test looks at them.
    Audio::Open(true);
    AudioPlayer::OnInitialize();
    Step();
  }
  /// A new engine whose "Configs/AudioMixer" is `text`; Start() then boots the player.
  void UseMixer(const std::string& text) {
    std::filesystem::create_directories(scratch.path() / "Configs");
    std::ofstream(scratch.path() / "Configs" / "AudioMixer.json") << text;
    Platform::EngineOptions options = DefaultOptions();
    // Placed in front of the default roots, so that this AudioMixer.json is found before the usual
    // one.
    options.resourceRoots.insert(options.resourceRoots.begin(), scratch.path());
    Restart(options);
  }
  std::vector<std::string> ChildNames() {
    std::vector<std::string> names;
    for (Platform::Transform* child : AudioPlayer::instance()->transform().children())
      names.push_back(child->gameObject().name());
    return names;
  }
  KelTest::ScratchFolder scratch;
};

TEST_F(AudioPlayerTest, EachChannelHasA2DSourceRoutedToItsGroup) {
  ASSERT_NE(AudioPlayer::instance(), nullptr);
  EXPECT_EQ(AudioPlayer::instance()->gameObject().name(), "AudioPlayer");
  EXPECT_TRUE(AudioPlayer::instance()->gameObject().persistent());
  EXPECT_EQ(ChildNames(),
            (std::vector<std::string>{"AudioSource2D_Master", "AudioSource2D_VFX",
                                      "AudioSource2D_UI", "AudioSource2D_Music",
                                      "AudioSource2D_Ambient", "AudioSource2D_Narrator"}));
  // Count is the end marker and not a channel, so going up to it covers them all. GetMixer answers
  // null for it.
  for (int c = 0; c < static_cast<int>(AudioChannel::Count); ++c) {
    const auto channel = static_cast<AudioChannel>(c);
    AudioSource* source = AudioPlayer::Source(channel);
    ASSERT_NE(source, nullptr) << c;
    ASSERT_NE(AudioPlayer::GetMixer(channel), nullptr) << c;
    EXPECT_EQ(source->outputAudioMixerGroup, AudioPlayer::GetMixer(channel)->id);
    EXPECT_EQ(source->spatialBlend, 0.0f);
  }
  EXPECT_EQ(AudioPlayer::GetMixer(AudioChannel::Music)->path, "Master/Music");
  EXPECT_EQ(AudioPlayer::GetMixer(AudioChannel::Count), nullptr);
}

TEST_F(AudioPlayerTest, AMixerFileThatCannotServeIsLoggedAndTheRestStillPlays) {
  // The first text is JSON cut short, and the player still makes all six sources. The second is
  // valid but names two groups, so only those two get a source. Music is playable in both cases,
  // which is why it is the channel heard at the end of the loop.
  struct Case {
    const char* file;
    size_t sources;
    const char* logged;
  } cases[] = {
      {"{\"Platform.AudioMixer\": {\"groups\": [", 6, "mixer \"Configs/AudioMixer\""},
      {R"({"Platform.AudioMixer": {"groups": [{"name": "Master"},
          {"name": "Music", "parent": "Master"}]}})",
       2, "no group \"VFX\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UseMixer(c.file);
    KelTest::LogCapture log;  // after the restart, which starts the log afresh
    Start();
    EXPECT_EQ(ChildNames().size(), c.sources);
    bool found = false;
    for (const std::string& line : log.Problems())
      found = found || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << "no line with: " << c.logged;
    AudioPlayerProfile music = Profile(AudioChannel::Music);
    AudioPlayer::Play(&music, 1.0f, 1.0f);
    EXPECT_NEAR(RenderedLevel(), 0.5f, 1e-4f);
  }
}

TEST_F(AudioPlayerTest, VolumesAreKeptFromZeroToOneAndSetInDecibels) {
  // The kept value is clamped to 0..1, and the mixer gets 20 * log10 of it, no lower than -80. So
  // 0.1 gives -20 dB, while 1e-6 would give -120 and is raised to -80, though the preference still
  // holds 1e-6. The unset case comes first, while the mixer is as Start left it.
  struct Case {
    bool set;
    float value;
    float kept, decibels;
  } cases[] = {{false, 0.0f, 1.0f, 0.0f},  // never set: full, not silent
               {true, 0.5f, 0.5f, -6.0206f}, {true, 0.1f, 0.1f, -20.0f},   {true, 1.0f, 1.0f, 0.0f},
               {true, 0.0f, 0.0f, -80.0f},   {true, 1e-6f, 1e-6f, -80.0f}, {true, 1.5f, 1.0f, 0.0f},
               {true, -2.0f, 0.0f, -80.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Platform::Prefs::DeleteKey("AudioPlayer_MusicVolume");
    if (c.set)
      AudioPlayer::SetVolume(AudioChannel::Music, c.value);
    EXPECT_FLOAT_EQ(AudioPlayer::GetVolume(AudioChannel::Music), c.kept);
    EXPECT_NEAR(Decibels("MusicVolume"), c.decibels, 1e-3f);
    EXPECT_FLOAT_EQ(Platform::Prefs::GetFloat("AudioPlayer_MusicVolume", 1.0f), c.kept);
  }
  // Heard: a half-way UI slider halves the amplitude, and the next run starts with it.
  AudioPlayer::SetVolume(AudioChannel::UI, 0.5f);
  // The preference outlives the restart, so Start finds 0.5 and sets about -6.02 dB, a gain of one
  // half. The clip's 0.5 is then heard as 0.25.
  Restart(DefaultOptions());
  EXPECT_EQ(Audio::mixer().groupCount(), 0) << "the last run's groups went with its player";
  Start();
  EXPECT_EQ(Audio::mixer().groupCount(), 6);
  EXPECT_NEAR(Decibels("UIVolume"), -6.0206f, 1e-3f);
  AudioPlayerProfile click = Profile(AudioChannel::UI);
  AudioPlayer::PlaySound(&click, 1.0f, 1.0f);
  EXPECT_NEAR(RenderedLevel(), 0.25f, 1e-4f);
}

TEST_F(AudioPlayerTest, AValueOrRangeDrawsWithinTheRange) {
  struct Case {
    MinMaxCurve curve;
    float lo, hi;
    bool varies;
  };
  // In curve mode the draw takes constantMax, 0.3, and not the 3.0 the curve was made with.
  MinMaxCurve curveMode = MinMaxCurve::FromCurve({}, 3.0f);
  curveMode.constantMax = 0.3f;
  // The third case gives its ends in reverse order, and the draw must still stay between 0.8 and
  // 1.2.
  const Case cases[] = {{MinMaxCurve::FromConstant(0.7f), 0.7f, 0.7f, false},
                        {MinMaxCurve::FromConstants(0.5f, 1.0f), 0.5f, 1.0f, true},
                        {MinMaxCurve::FromConstants(1.2f, 0.8f), 0.8f, 1.2f, true},
                        {curveMode, 0.3f, 0.3f, false}};
  for (const Case& c : cases) {
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
      const float v = Corvix::Audio::Draw(c.curve);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seen.insert(v);
    }
    // A constant yields one distinct value in 200 draws and a real range yields far more, so 50
    // parts the two clearly.
    EXPECT_EQ(seen.size() > 50, c.varies) << seen.size() << " values from " << c.lo;
  }
  // A stored profile: clip by resource path, a volume range, a constant pitch.
  const auto file = scratch.path() / "Click.json";
  // Channel 2 is UI, mode 3 draws between the two constants and mode 0 uses constantMax alone. The
  // temporary stream closes at the end of the statement, so LoadFile reads a complete file.
  std::ofstream(file) << R"({"Corvix.Audio.AudioPlayerProfile": {"clip": "Sounds/Effects/Coin",
      "channel": 2, "volume": {"mode": 3, "constantMin": 0.5, "constantMax": 1},
      "pitch": {"mode": 0, "constantMax": 1.25}, "isLoop": true}})";
  auto profile = AudioPlayerProfile::LoadFile(file, "Audio/Click");
  ASSERT_TRUE(profile);
  ASSERT_TRUE(profile->clip);
  EXPECT_EQ(profile->channel, AudioChannel::UI);
  EXPECT_TRUE(profile->isLoop);
  EXPECT_FLOAT_EQ(profile->DrawPitch(), 1.25f);
  std::set<float> levels;
  for (int i = 0; i < 20; ++i) {
    const float v = profile->DrawVolume();
    EXPECT_GE(v, 0.5f);
    EXPECT_LE(v, 1.0f);
    levels.insert(v);
  }
  EXPECT_GT(levels.size(), 10u);
  // A channel that names none plays on Master.
  std::ofstream(file) << R"({"Corvix.Audio.AudioPlayerProfile": {"channel": 6}})";
  // Channels run from 0 to 5, so 6 is the first number that names none. The capture starts after
  // the good profile was loaded, so the one problem counted belongs to this file.
  KelTest::LogCapture log;
  profile = AudioPlayerProfile::LoadFile(file, "Audio/Odd");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->channel, AudioChannel::Master);
  EXPECT_EQ(log.Problems().size(), 1u);
}

TEST_F(AudioPlayerTest, PlayingRoutesByChannelAndIgnoresMissingProfiles) {
  AudioPlayerProfile vfx = Profile(AudioChannel::VFX);
  AudioPlayer::Play(&vfx, 1.5f);
  EXPECT_FLOAT_EQ(AudioPlayer::Source(AudioChannel::VFX)->pitch, 1.5f);
  EXPECT_TRUE(AudioPlayer::Source(AudioChannel::VFX)->isPlaying());
  AudioPlayer::PlayWithRandomPitch(&vfx, 0.9f, 1.1f);
  const float pitch = AudioPlayer::Source(AudioChannel::VFX)->pitch;
  EXPECT_GE(pitch, 0.9f);
  EXPECT_LE(pitch, 1.1f);
  AudioPlayer::Stop(&vfx);
  EXPECT_FALSE(AudioPlayer::Source(AudioChannel::VFX)->isPlaying());

  // An empty list, a null profile and a profile without a clip must all return quietly without
  // starting a voice.
  AudioPlayer::PlayRandom({});
  AudioPlayer::Play(nullptr);
  AudioPlayerProfile silent = Profile(AudioChannel::UI);
  silent.clip = nullptr;
  AudioPlayer::Play(&silent);
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
  auto a = std::make_shared<const AudioPlayerProfile>(Profile(AudioChannel::Ambient));
  auto b = std::make_shared<const AudioPlayerProfile>(Profile(AudioChannel::Narrator));
  AudioPlayer::PlayRandom({a, b});
  EXPECT_EQ(Audio::mixer().activeVoices(), 1);
  // Comparing two flags for inequality is true when exactly one of the channels plays, whichever
  // profile was drawn. Both are stopped afterwards for the same reason.
  EXPECT_NE(AudioPlayer::Source(AudioChannel::Ambient)->isPlaying(),
            AudioPlayer::Source(AudioChannel::Narrator)->isPlaying());
  AudioPlayer::StopSound(AudioChannel::Ambient);
  AudioPlayer::StopSound(AudioChannel::Narrator);
  EXPECT_EQ(Audio::mixer().activeVoices(), 0);
}

TEST_F(AudioPlayerTest, NewMusicFadesTheOldOutAndRemovesItAFifthOfASecondAfterTheFade) {
  // Thirty seconds outlasts the whole test, so a source can only disappear because of the fade and
  // not because its clip ended.
  AudioPlayerProfile first = Profile(AudioChannel::Music, 0.5f, 30.0f);
  first.volume = MinMaxCurve::FromConstant(0.8f);
  AudioPlayer::PlayMusic(&first, 0.5f, 1.0f, true);
  // A Ref, so that the test can see the source being removed after new music takes over.
  Platform::Ref<AudioSource> old(AudioPlayer::Source(AudioChannel::Music));
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->loop);
  EXPECT_TRUE(old->ignoreListenerVolume);
  EXPECT_EQ(old->outputAudioMixerGroup, AudioPlayer::GetMixer(AudioChannel::Music)->id);
  StepSeconds(0.25);
  // A fade-in of 0.5 s rises by 2 a second, so 0.25 s brings it to 0.5. The tolerance of 0.04
  // allows for one frame, 2 / 60 = 0.033. The cap of 0.8 is reached after 0.4 s.
  EXPECT_NEAR(old->volume, 0.5f, 0.04f) << "up by the whole scale each fade-in time";
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(old->volume, 0.8f);

  AudioPlayerProfile second = Profile(AudioChannel::Music, 0.25f, 30.0f);
  AudioPlayer::PlayMusic(&second, 0.5f, 1.0f, false);
  AudioSource* fresh = AudioPlayer::Source(AudioChannel::Music);
  ASSERT_NE(fresh, old.get());
  EXPECT_EQ(&fresh->gameObject(), &old->gameObject()) << "next to the old one";
  EXPECT_EQ(fresh->clip, second.clip);
  EXPECT_FALSE(fresh->loop);
  const float start = Platform::Time::time();
  double gone = -1.0, silent = -1.0;
  // The two-second limit ends the loop even if the source is never removed; `gone` then stays at
  // -1 and the checks below fail.
  while (Platform::Time::time() - start < 2.0 && gone < 0.0) {
    Step();
    const double t = Platform::Time::time() - start;
    // The Ref must be tested before the volume is read, since the source may have been removed in
    // this step.
    if (old && old->volume <= 0.0f && silent < 0.0)
      silent = t;
    if (!old)
      gone = t;
  }
  // Down by the whole scale each fade-out time: from 0.8 that takes 0.8 of it.
  EXPECT_NEAR(silent, 0.8, 1.0 / 60 + 1e-6);
  // Removal is timed from the full fade-out time and not from the moment of silence: 1.0 + 0.2 =
  // 1.2 s, although the volume was already 0 at 0.8 s.
  EXPECT_GE(gone, 1.2 - 1e-6) << "removed 0.2 s after the fade";
  EXPECT_LT(gone, 1.2 + 1.0 / 60 + 1e-6);
  EXPECT_FLOAT_EQ(fresh->volume, 1.0f);
  EXPECT_TRUE(fresh->isPlaying());
}

TEST_F(AudioPlayerTest, SnapshotsAreReachedOverGameTimeAndAnUnknownOneIsLogged) {
  auto& switcher = GameObject::Create("Switch").AddComponent<Corvix::Audio::AudioTransition>();
  switcher.timeToReach = 1.0f;
  switcher.TransitionTo("Muted");
  StepSeconds(0.5);
  // The snapshot moves evenly in decibels from 0 to -80, so half the time gives -40. One frame
  // moves it by 80 / 60, about 1.33 dB, which is the tolerance.
  EXPECT_NEAR(Decibels("MasterSnapshot"), -40.0f, 80.0f / 60 + 1e-3f);
  StepSeconds(0.6);
  EXPECT_EQ(Decibels("MasterSnapshot"), -80.0f);
  AudioPlayerProfile music = Profile(AudioChannel::Music);
  AudioPlayer::Play(&music, 1.0f, 1.0f);
  // At -80 dB the output is exactly zero. A plain conversion would leave a gain of 0.0001 and a
  // level of 0.00005.
  EXPECT_EQ(RenderedLevel(), 0.0f);
  switcher.TransitionToImmediate("Normal");
  // No frame is stepped in between, so the immediate transition has to take effect within the call
  // itself.
  EXPECT_EQ(Decibels("MasterSnapshot"), 0.0f);
  EXPECT_NEAR(RenderedLevel(), 0.5f, 1e-4f);

  KelTest::LogCapture log;
  AudioPlayer::TransitionTo("Loud", 1.0f);
  EXPECT_EQ(
      log.Problems(),
      (std::vector<std::string>{"[Audio] AudioPlayer: PlayMusic: AudioMixerSnapshot is null!"}));
}

TEST_F(AudioPlayerTest, PlayCustomLayersAOneShotOnASoundAlreadyPlaying) {
  GameObject& speaker = GameObject::Create("Speaker");
  auto& sound = speaker.AddComponent<Corvix::Audio::PlaySound>();
  auto first = std::make_shared<const AudioPlayerProfile>(Profile(AudioChannel::VFX, 0.5f, 2.0f));
  sound.audioPlayerProfile = first;
  sound.is3D = true;
  sound.playOnStart = true;
  // The fields above must be set before this frame, in which the component starts and acts on
  // playOnStart.
  Step();
  AudioSource& source = sound.audioSource();
  EXPECT_EQ(speaker.GetComponents<AudioSource>().size(), 1u);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.spatialBlend, 1.0f);
  EXPECT_EQ(source.outputAudioMixerGroup, AudioPlayer::GetMixer(AudioChannel::VFX)->id);
  StepSeconds(0.5);
  const float before = source.time();
  AudioPlayerProfile hit = Profile(AudioChannel::VFX, 0.25f, 0.25f);
  sound.PlayCustom(&hit);
  EXPECT_EQ(source.clip, first->clip) << "the sound playing is not cut";
  // A restart would put the time back to 0, so a time no smaller than before shows that the first
  // clip simply went on.
  EXPECT_GE(source.time(), before);
  EXPECT_EQ(Audio::mixer().activeVoices(), 2);
  // The one-shot lasts 0.25 s and has ended by now, while the first clip is about one second into
  // its two.
  StepSeconds(0.5);
  EXPECT_EQ(Audio::mixer().activeVoices(), 1) << "the one-shot ended on its own";
  sound.Stop();
  sound.PlayCustom(&hit);  // nothing playing: it becomes the clip
  EXPECT_EQ(source.clip, hit.clip);
  EXPECT_FLOAT_EQ(source.time(), 0.0f);

  KelTest::LogCapture log;
  sound.PlayCustom(nullptr);
  EXPECT_EQ(
      log.Problems(),
      (std::vector<std::string>{"[Audio] Speaker: PlayMusic: Audio Player Profile is null!"}));
}

TEST_F(AudioPlayerTest, TheMusicComponentCrossFadesItsOwnSource) {
  GameObject& radio = GameObject::Create("Radio");
  auto& music = radio.AddComponent<Corvix::Audio::PlayMusic>();
  music.fadeInTime = 0.25f;
  music.fadeOutTime = 0.5f;
  AudioPlayerProfile a = Profile(AudioChannel::Music, 0.5f, 10.0f);
  AudioPlayerProfile b = Profile(AudioChannel::Music, 0.5f, 10.0f);
  music.PlayCustom(&a);
  Platform::Ref<AudioSource> first(&music.audioSource());
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(first->volume, 1.0f);
  music.PlayCustom(&b);
  EXPECT_NE(&music.audioSource(), first.get());
  EXPECT_EQ(radio.GetComponents<AudioSource>().size(), 2u);
  // The old source goes 0.2 s after the 0.5 s fade-out, at 0.7 s, so 0.75 s is just enough. The
  // new one finished its fade-in long before.
  StepSeconds(0.75);
  EXPECT_FALSE(first);
  EXPECT_EQ(radio.GetComponents<AudioSource>().size(), 1u);
  EXPECT_FLOAT_EQ(music.audioSource().volume, 1.0f);
}

}  // namespace
