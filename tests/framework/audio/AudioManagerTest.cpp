/*
 * Runs the static AudioManager against real sound files and a catalogue written to a scratch
 * folder, then checks which track plays, how loud it is and what is kept in the preferences. Each
 * test calls Boot first, which writes the files, restarts the engine with that folder as its first
 * resource root and initialises the manager. The tests then step game time past the watchdog's
 * wait or a fade and look at the current source. Preferences outlive a second Boot within a test,
 * and the track rotation depends on that.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/audio/AudioManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

namespace {

using Corvix::AudioManager;

/// A mono 16-bit WAV of `seconds` of a quiet tone.
void WriteWav(const std::filesystem::path& file, float seconds, float hz) {
  // At 8000 frames a second, half a second gives 4000 frames, or 8000 bytes of samples.
  const int rate = 8000;
  const auto frames = static_cast<uint32_t>(seconds * rate);
  // These write the integer's bytes as they lie in memory, which matches the little-endian WAV
  // format on a little-endian machine.
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream o(file, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the samples,
  // 8036 for 4000 frames.
  u32(o, 36 + frames * 2);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);
  u16(o, 1);
  u32(o, rate);
  u32(o, rate * 2);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  u32(o, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    // The value goes through int16_t first so that the negative half of the wave keeps its two's
    // complement bits.
    u16(o, static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(6.2831853 * hz * i / rate))));
  }
}

/// A resource root of its own, first in line, with a music catalogue: three "menu" tracks and
/// one "game" track of half a second each (or none).
class AudioManagerTest : public KelTest::SceneFixture {
 protected:
  // The files are written before Restart so that the new engine finds them, and the manager is
  // initialised last, on that engine. It can be called again in one test, as existing folders are
  // accepted and the files are simply rewritten.
  void Boot(bool withMusic = true) {
    const auto root = scratch.path();
    std::filesystem::create_directories(root / "Configs");
    std::filesystem::create_directories(root / "Musics");
    Platform::Json files = Platform::Json::array();
    if (withMusic) {
      const char* names[] = {"Menu_0", "Menu_1", "Menu_2", "Game_3"};
      for (int i = 0; i < 4; ++i) {
        WriteWav(root / "Musics" / (std::string(names[i]) + ".wav"), 0.5f, 300.0f + 50.0f * i);
        files.push_back({{"path", std::string("Musics/") + names[i]},
                         {"dire", "Musics/"},
                         {"name", names[i]},
                         {"tags", {i == 3 ? "game" : "menu"}},
                         {"ids", {i}}});
      }
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the engine restarts.
    std::ofstream(root / "Configs" / "ResourceFiles.json")
        << Platform::Json{{"Corvix.ResourceFiles", {{"files", files}}}}.dump();
    Platform::EngineOptions options = DefaultOptions();
    options.resourceRoots.insert(options.resourceRoots.begin(), root);
    Restart(options);
    AudioManager::OnInitialize();
  }
  // Gives an empty string both when there is no source and when the source has no clip.
  std::string Playing() {
    const auto& music = AudioManager::currentSource();
    return music.source && music.source->clip ? music.source->clip->name : "";
  }
  KelTest::ScratchFolder scratch;
};

TEST_F(AudioManagerTest, TheWatchdogStartsTheMenuMusicAndTracksRotateAcrossRuns) {
  Boot();
  AudioManager::PlayMusic("menu");  // already the tag: nothing happens
  Step();
  EXPECT_EQ(Playing(), "");
  // Just over the watchdog's five seconds, so its first check has surely happened.
  StepSeconds(5.1);
  EXPECT_EQ(Playing(), "Menu_0");
  std::vector<std::string> order{Playing()};
  for (int i = 0; i < 2; ++i) {
    StepSeconds(5.0);  // the half-second track ended; the watchdog starts the next
    order.push_back(Playing());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Menu_0", "Menu_1", "Menu_2"}));

  Boot();  // a new run carries on where the last one stopped
  StepSeconds(5.1);
  // The stored counter goes up with each start and is not wrapped: it was 3 here, 3 modulo 3 picks
  // Menu_0, and it then becomes 4.
  EXPECT_EQ(Playing(), "Menu_0") << "after 3 starts the fourth is track 3 modulo 3";
  EXPECT_EQ(Platform::Prefs::GetInt("AudioManager.MusicIndex.menu"), 4);
}

TEST_F(AudioManagerTest, MusicFadesInToItsVolumeAndAChangeOfTagCrossFades) {
  Boot();
  AudioManager::SetMusicVolume(0.5f);
  AudioManager::PlayMusic("game", 0.8f);
  EXPECT_EQ(Playing(), "Game_3");
  // The Ref turns null once the source is destroyed, which the end of the test relies on; a plain
  // pointer would dangle.
  Platform::Ref<Platform::AudioSource> first = AudioManager::currentSource().source;
  StepSeconds(0.25);
  EXPECT_GT(first->volume, 0.0f);
  // The full level is the music volume times the track's own, 0.5 * 0.8 = 0.4.
  EXPECT_LT(first->volume, 0.4f) << "still fading in";
  AudioManager::PlayMusic("menu");
  EXPECT_EQ(Playing(), "Menu_0");
  StepSeconds(1.2);
  EXPECT_TRUE(first == nullptr) << "the old track faded out and its source went";
  EXPECT_TRUE(AudioManager::currentSource().source->ignoreListenerVolume);
}

TEST_F(AudioManagerTest, SoundVolumeIsTheListenerVolumeAndLeavesMusicAlone) {
  Boot();
  AudioManager::SetSoundVolume(0.0f);
  EXPECT_EQ(Platform::AudioListener::volume(), 0.0f);
  EXPECT_EQ(Platform::Prefs::GetFloat("AudioManager.SoundVolume", 1.0f), 0.0f);
  AudioManager::PlayMusic("game");
  StepSeconds(1.2);
  EXPECT_GT(AudioManager::currentSource().source->volume, 0.9f);
  EXPECT_TRUE(AudioManager::currentSource().source->ignoreListenerVolume);
}

TEST_F(AudioManagerTest, WithoutMusicTheWatchdogKeepsTryingAndNothingPlays) {
  Boot(false);
  // Long enough for three of the watchdog's five-second checks. The counter staying at 0 shows
  // that a failed try does not use up a turn.
  StepSeconds(16.0);
  EXPECT_EQ(AudioManager::currentSource().source, nullptr);
  EXPECT_EQ(Platform::Prefs::GetInt("AudioManager.MusicIndex.menu"), 0);
}

TEST_F(AudioManagerTest, SoundsPlayOnTheSharedSourceAtTheirPitchAndMissingOnesAreIgnored) {
  Boot();
  auto a = Platform::Resources::Load<Platform::AudioClip>("Musics/Menu_0");
  auto b = Platform::Resources::Load<Platform::AudioClip>("Musics/Menu_1");
  ASSERT_TRUE(a && b);
  // Sounds share the one source on the host's object, so its pitch tells whether a call got as far
  // as playing.
  auto* shared = AudioManager::host()->gameObject().GetComponent<Platform::AudioSource>();
  ASSERT_NE(shared, nullptr);
  AudioManager::PlaySound(a, 1.1f);
  EXPECT_FLOAT_EQ(shared->pitch, 1.1f);
  AudioManager::PlaySound(std::vector<AudioManager::Clip>{a, b}, 0.9f);
  EXPECT_FLOAT_EQ(shared->pitch, 0.9f);
  AudioManager::PlaySound(std::vector<AudioManager::Clip>{}, 2.0f);
  AudioManager::PlaySound(AudioManager::Clip{}, 2.0f);
  EXPECT_FLOAT_EQ(shared->pitch, 0.9f) << "nothing played, nothing changed";
}

}  // namespace
