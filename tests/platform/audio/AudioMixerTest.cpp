// Mixer layouts: the shipped layout's groups, parameters and snapshots, levels reaching the
// mixed sound, snapshot transitions over time, and damaged layouts.
#include "platform/audio/AudioMixer.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"

namespace {

using Platform::AudioClip;
using Platform::AudioMixer;
using Platform::AudioMixerAsset;
using Platform::Mixer;

// Mixer and test clips share this rate, so no resampling can alter the measured levels.
constexpr int kRate = 48000;

std::shared_ptr<AudioMixerAsset> Shipped() {
  return AudioMixerAsset::LoadFile(std::string(KEL_RESOURCES) + "/Configs/AudioMixer.json",
                                   "Configs/AudioMixer");
}

// The left sample of a constant 0.5 voice routed to `group`.
float Level(Mixer& mixer, Platform::GroupId group) {
  // Stops earlier voices first, or a clip left from the previous call would add to the result. The
  // clip's 100 samples outlast the 4 frames mixed, and the 8 floats are those frames in stereo.
  // The result is 0.5 times the combined gain of the group and its parents.
  Platform::VoiceParams p;
  p.group = group;
  mixer.StopAll();
  mixer.Play(AudioClip::FromSamples("dc", std::vector<float>(100, 0.5f), 1, kRate), p);
  std::vector<float> out(8);
  mixer.Mix(out.data(), 4);
  return out[0];
}

// Returns 0 when nothing matches, so a misspelt name does not fail here but shows up as an
// unexpected level. With several matches the first one counts.
Platform::GroupId Group(const AudioMixer& m, const char* name) {
  const auto found = m.FindMatchingGroups(name);
  return found.empty() ? 0 : found.front()->id;
}

TEST(AudioMixerTest, TheShippedLayoutHasTheSixChannelsTheirVolumesAndSnapshots) {
  auto layout = Shipped();
  ASSERT_TRUE(layout);
  // Declared before the AudioMixer so that it is destroyed after it: the AudioMixer takes its
  // groups out of this mixer when it goes.
  Mixer mixer(kRate);
  KelTest::LogCapture log;
  AudioMixer m(*layout, mixer);
  EXPECT_TRUE(log.Problems().empty());
  std::vector<std::string> paths;
  for (const auto& g : m.groups())
    paths.push_back(g.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"Master", "Master/VFX", "Master/UI", "Master/Music",
                                             "Master/Ambient", "Master/Narrator"}));
  for (const char* channel : {"Master", "VFX", "UI", "Music", "Ambient", "Narrator"}) {
    // GetFloat returns an empty optional for an unknown name, which never equals 0.0f, so this
    // also proves that the parameter exists.
    EXPECT_EQ(m.GetFloat(std::string(channel) + "Volume"), 0.0f) << channel;
    ASSERT_EQ(m.FindMatchingGroups(channel).size(), 1u) << channel;
  }
  for (const char* snapshot : {"Normal", "Paused", "Muted"})
    EXPECT_NE(m.FindSnapshot(snapshot), nullptr) << snapshot;
  EXPECT_EQ(m.FindSnapshot("Loud"), nullptr);
  EXPECT_EQ(mixer.groupCount(), 6);
  {
    // A second instance of the same layout adds six groups of its own instead of sharing the first
    // set.
    AudioMixer second(*layout, mixer);
    EXPECT_EQ(mixer.groupCount(), 12);
  }
  EXPECT_EQ(mixer.groupCount(), 6) << "a mixer's groups go with it";
}

TEST(AudioMixerTest, VolumesInDecibelsMultiplyDownTheTree) {
  auto layout = Shipped();
  ASSERT_TRUE(layout);
  Mixer mixer(kRate);
  AudioMixer m(*layout, mixer);
  const auto music = Group(m, "Music");
  const auto ui = Group(m, "UI");
  // -6.0206 dB halves the level. With master and music both lowered, a 0.5 voice on music gives
  // 0.5 × 0.5 × 0.5 = 0.125, while one on UI passes only the master and gives 0.25. At -80 dB the
  // gain is zero, not just very small.
  struct Case {
    float master, musicVolume;
    float music, ui;  // levels of a 0.5 voice
  } cases[] = {{0.0f, 0.0f, 0.5f, 0.5f},
               {0.0f, -6.0206f, 0.25f, 0.5f},
               {-6.0206f, -6.0206f, 0.125f, 0.25f},
               {-80.0f, 0.0f, 0.0f, 0.0f},
               {0.0f, -80.0f, 0.0f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.master << " music " << c.musicVolume);
    // Both parameters are set in every round because the values of the previous one stay in place.
    ASSERT_TRUE(m.SetFloat("MasterVolume", c.master));
    ASSERT_TRUE(m.SetFloat("MusicVolume", c.musicVolume));
    EXPECT_NEAR(Level(mixer, music), c.music, 1e-5f);
    EXPECT_NEAR(Level(mixer, ui), c.ui, 1e-5f);
  }
  EXPECT_FALSE(m.SetFloat("LoudnessVolume", 0.0f));
  EXPECT_FALSE(m.GetFloat("LoudnessVolume"));
  // A snapshot's level adds to the volume the player chose rather than replacing it.
  m.SetFloat("MasterVolume", 0.0f);
  m.SetFloat("MusicVolume", -6.0206f);
  // A transition of zero seconds takes effect inside the call, so no Update is needed before
  // reading the value. It moves MusicSnapshot and leaves MusicVolume alone.
  m.TransitionTo(*m.FindSnapshot("Paused"), 0.0f, 0.0);
  const float paused = *m.GetFloat("MusicSnapshot");
  EXPECT_LT(paused, 0.0f);
  EXPECT_EQ(m.GetFloat("MusicVolume"), -6.0206f);
  EXPECT_NEAR(Level(mixer, music), 0.25f * Platform::DecibelsToGain(paused), 1e-5f);
  // A volume at silence stays silent under a snapshot that lifts its group.
  m.SetFloat("MusicVolume", -80.0f);
  // Simply adding the two would give -68 dB, which is faint but not silent, so silence has to be
  // handled before the sum.
  m.SetFloat("MusicSnapshot", 12.0f);
  EXPECT_EQ(Level(mixer, music), 0.0f);
}

TEST(AudioMixerTest, ASnapshotIsReachedLinearlyInDecibelsAndExactlyOnTime) {
  auto layout = Shipped();
  ASSERT_TRUE(layout);
  Mixer mixer(kRate);
  AudioMixer m(*layout, mixer);
  const auto master = Group(m, "Master");
  // Muted takes the master to -80 dB; over 2 s from 0 dB that is -40 dB a second.
  m.TransitionTo(*m.FindSnapshot("Muted"), 2.0f, 10.0);
  EXPECT_TRUE(m.transitioning());
  const struct {
    double now;
    float decibels;
  } steps[] = {{10.0, 0.0f}, {10.5, -20.0f}, {11.0, -40.0f}, {11.75, -70.0f}, {12.0, -80.0f}};
  // Times are absolute seconds on the caller's clock, starting at the 10.0 given to TransitionTo.
  // The group level is checked too, since a changed parameter must also reach the mixer; it equals
  // the snapshot value because MasterVolume is 0.
  for (const auto& s : steps) {
    m.Update(s.now);
    EXPECT_NEAR(*m.GetFloat("MasterSnapshot"), s.decibels, 1e-4f) << "at " << s.now;
    EXPECT_NEAR(mixer.GroupDecibels(master), s.decibels, 1e-4f) << "at " << s.now;
  }
  EXPECT_FALSE(m.transitioning());
  EXPECT_EQ(Level(mixer, master), 0.0f);
  // Back to normal part way, then set by hand: the hand wins and the transition lets go.
  m.TransitionTo(*m.FindSnapshot("Normal"), 1.0f, 20.0);
  m.Update(20.25);
  // Rising from -80 to 0 dB in one second, a quarter of the way is -60.
  EXPECT_NEAR(*m.GetFloat("MasterSnapshot"), -60.0f, 1e-4f);
  m.SetFloat("MasterSnapshot", -3.0f);
  // Well past the planned end at 21, so a transition still holding this parameter would have
  // overwritten -3 with 0.
  m.Update(25.0);
  EXPECT_EQ(m.GetFloat("MasterSnapshot"), -3.0f);
  // Zero seconds lands at once; a clock that went back holds the start.
  m.TransitionTo(*m.FindSnapshot("Normal"), 0.0f, 30.0);
  EXPECT_EQ(m.GetFloat("MasterSnapshot"), 0.0f);
  m.TransitionTo(*m.FindSnapshot("Muted"), 1.0f, 40.0);
  m.Update(39.0);
  EXPECT_EQ(m.GetFloat("MasterSnapshot"), 0.0f);
}

TEST(AudioMixerTest, DamagedLayoutsLoseOnlyTheirBadEntries) {
  KelTest::ScratchFolder folder;
  // Each call replaces the same file. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before LoadFile reads it.
  const auto write = [&](const std::string& text) {
    const auto file = folder.path() / "AudioMixer.json";
    std::ofstream(file) << text;
    return AudioMixerAsset::LoadFile(file, "Configs/AudioMixer");
  };
  {
    KelTest::LogCapture log;
    EXPECT_FALSE(write("{\"Platform.AudioMixer\": {\"groups\": [")) << "does not parse";
    EXPECT_FALSE(write("[1, 2]")) << "no section";
    EXPECT_FALSE(write("{\"AudioMixer\": {}}")) << "no section";
    EXPECT_EQ(log.Problems().size(), 3u);
  }
  // Loading succeeds because the section itself parses; the bad entries are dropped later, when
  // the AudioMixer is built from it.
  const auto layout = write(R"({"Platform.AudioMixer": {
    "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"},
               {"name": "Music", "parent": "Master"}, {"name": "Voice", "parent": "Choir"},
               {"name": "", "parent": "Master"}],
    "parameters": [{"name": "MusicVolume", "group": "Music", "value": -6},
                   {"name": "MusicBoost", "group": "Music", "value": 300},
                   {"name": "VoiceVolume", "group": "Voice"},
                   {"name": "MusicVolume", "group": "Master"}],
    "snapshots": [{"name": "Quiet", "values": {"MusicVolume": -98, "Nothing": 3}}]}})");
  ASSERT_TRUE(layout);
  Mixer mixer(kRate);
  // Set up just before the AudioMixer is built, so it counts only the problems found while
  // building.
  KelTest::LogCapture log;
  AudioMixer m(*layout, mixer);
  std::vector<std::string> paths;
  for (const auto& g : m.groups())
    paths.push_back(g.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"Master", "Master/Music"}));
  // The first definition wins: the repeated MusicVolume on Master neither replaces the value nor
  // moves it to another group.
  EXPECT_EQ(m.GetFloat("MusicVolume"), -6.0f);
  // Voice was dropped for its unknown parent, so the parameter that points to it goes as well.
  EXPECT_FALSE(m.GetFloat("VoiceVolume"));
  ASSERT_NE(m.FindSnapshot("Quiet"), nullptr);
  EXPECT_EQ(m.FindSnapshot("Quiet")->values.size(), 1u);
  // The boost of 300 is not among the six, as it is limited without a message.
  EXPECT_EQ(log.Problems().size(), 6u) << "repeated, orphaned and unnamed groups, two "
                                          "parameters and one snapshot value";
  // Levels beyond the mixer's ends are held there, stored or reached by a snapshot.
  EXPECT_EQ(m.GetFloat("MusicBoost"), Platform::kMaxDecibels);
  // Both parameters act on the Music group and their decibels add up, so the boost is set to 0 to
  // leave only the -6 dB to measure.
  m.SetFloat("MusicBoost", 0.0f);
  EXPECT_NEAR(Level(mixer, Group(m, "Music")), 0.5f * Platform::DecibelsToGain(-6.0f), 1e-5f);
  // The stored -98 lies below the lowest level, so the snapshot ends at the silent limit instead.
  m.TransitionTo(*m.FindSnapshot("Quiet"), 0.0f, 0.0);
  EXPECT_EQ(m.GetFloat("MusicVolume"), Platform::kSilentDecibels);
}

}  // namespace
