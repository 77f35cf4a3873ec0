// The software mixer rendered into buffers, no device: gain, groups, pan, resampling, looping,
// stopping, summing and clamping, and the null device's time-only stepping.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "LogCapture.h"
#include "platform/audio/Mixer.h"

namespace {

using Platform::AudioClip;
using Platform::GroupId;
using Platform::Mixer;
using Platform::VoiceId;
using Platform::VoiceParams;

// Output rate of the mixers here and the default clip rate, so at pitch 1 one output frame
// consumes one clip frame, and n frames last n / kRate seconds.
constexpr int kRate = 48000;

// A mono clip holding one level throughout, so each output sample is that level times the gains
// applied, wherever in the clip the mixer reads.
std::shared_ptr<const AudioClip> Constant(float value, int frames, int rate = kRate) {
  return AudioClip::FromSamples("dc", std::vector<float>(frames, value), 1, rate);
}

// 0, 1/n, 2/n … so a frame's value tells where in the clip the mixer read.
std::shared_ptr<const AudioClip> Ramp(int frames) {
  std::vector<float> data(frames);
  for (int i = 0; i < frames; ++i)
    data[i] = static_cast<float>(i) / frames;
  return AudioClip::FromSamples("ramp", std::move(data), 1, kRate);
}

// The buffer starts at 99, a level no mix can produce, so a sample that Mix leaves unwritten or
// merely adds to shows up in the checks. The result is interleaved: frame f has its left sample at
// f * 2 and its right at f * 2 + 1.
std::vector<float> Render(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * Mixer::kChannels, 99.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

// Looks at the left side only and counts a zero sample as silence, so it suits constant clips with
// a level other than zero. A Ramp would lose its first frame, which is 0.
int SoundingFrames(const std::vector<float>& out) {
  int n = 0;
  for (size_t f = 0; f < out.size() / 2; ++f)
    n += out[f * 2] != 0.0f ? 1 : 0;
  return n;
}

VoiceParams With(float volume, float pitch = 1.0f, bool loop = false) {
  VoiceParams p;
  p.volume = volume;
  p.pitch = pitch;
  p.loop = loop;
  return p;
}

TEST(MixerTest, VolumeAndListenerVolumeScaleEveryChannel) {
  // The expected level is 0.5 times the held volume times the listener volume: 0.5 * 0.5 * 0.5 =
  // 0.125. With ignoreListener the listener factor drops out, so a listener volume of 0.2 still
  // leaves 0.5.
  struct Case {
    float volume, listener;
    bool ignoreListener;
    float expected;
  } cases[] = {{1.0f, 1.0f, false, 0.5f},   {0.5f, 1.0f, false, 0.25f}, {1.0f, 0.5f, false, 0.25f},
               {0.5f, 0.5f, false, 0.125f}, {1.0f, 0.2f, true, 0.5f},   {0.0f, 1.0f, false, 0.0f},
               {2.0f, 1.0f, false, 0.5f}};  // volumes above one are held at one
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " listener " << c.listener
                                    << (c.ignoreListener ? " ignored" : ""));
    Mixer mixer(kRate);
    mixer.setListenerVolume(c.listener);
    VoiceParams p = With(c.volume);
    p.ignoreListenerVolume = c.ignoreListener;
    mixer.Play(Constant(0.5f, 1000), p);
    const auto out = Render(mixer, 100);
    for (int f : {0, 50, 99}) {
      EXPECT_FLOAT_EQ(out[f * 2], c.expected);
      EXPECT_FLOAT_EQ(out[f * 2 + 1], c.expected);  // mono goes to both sides
    }
  }
}

TEST(MixerTest, PitchAndClipRateSetHowLongAClipLasts) {
  // A 480-frame clip sounds for 480 * (kRate / clipRate) / pitch output frames. At half the rate
  // and pitch 2 the two factors cancel: 480 * 2 / 2 = 480.
  struct Case {
    float pitch;
    int clipRate;
    int expectedFrames;
  } cases[] = {{1.0f, kRate, 480},
               {2.0f, kRate, 240},
               {0.5f, kRate, 960},
               {1.0f, kRate / 2, 960},
               {2.0f, kRate / 2, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " rate " << c.clipRate);
    Mixer mixer(kRate);
    const VoiceId id = mixer.Play(Constant(0.5f, 480, c.clipRate), With(1.0f, c.pitch));
    // Longer than the longest case, 960 frames, so every clip runs out within this one render and
    // its voice must have ended by the IsActive check.
    const auto out = Render(mixer, 2000);
    EXPECT_EQ(SoundingFrames(out), c.expectedFrames);
    EXPECT_FALSE(mixer.IsActive(id));
  }
}

TEST(MixerTest, SlowPitchInterpolatesBetweenSamples) {
  Mixer mixer(kRate);
  // At pitch 0.5 output frame f reads clip position f / 2. Frame 3 falls at 1.5, between 0.01 and
  // 0.02, and must give 0.015; a mixer that picked the nearest sample would miss that by 0.005.
  mixer.Play(Ramp(100), With(1.0f, 0.5f));
  const auto out = Render(mixer, 20);
  for (int f = 0; f < 20; ++f)
    EXPECT_NEAR(out[f * 2], 0.5f * f / 100.0f, 1e-6f) << "frame " << f;
}

TEST(MixerTest, PitchAndVolumeChangeAVoiceAlreadyPlaying) {
  Mixer mixer(kRate);
  const VoiceId id = mixer.Play(Constant(0.5f, 480), With(1.0f));
  // Consumes 100 of the 480 frames before the change, which leaves the 380 counted below.
  EXPECT_EQ(SoundingFrames(Render(mixer, 100)), 100);
  ASSERT_TRUE(mixer.Set(id, With(0.5f, 2.0f)));
  const auto out = Render(mixer, 1000);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_EQ(SoundingFrames(out), 190);  // the 380 frames left, twice as fast
  // An ended voice reports time 0 rather than its last position, and Set on it returns false.
  EXPECT_NEAR(mixer.Time(id), 0.0, 1e-12);
  EXPECT_FALSE(mixer.Set(id, With(1.0f)));
}

TEST(MixerTest, LoopWrapsToTheStartAndKeepsPlaying) {
  Mixer mixer(kRate);
  const VoiceId looped = mixer.Play(Ramp(100), With(1.0f, 1.0f, true));
  // Three whole passes of the 100-frame clip and 50 frames of a fourth, which is why Time must
  // report 50 frames and not 350.
  const auto out = Render(mixer, 350);
  for (int f = 100; f < 350; ++f)
    ASSERT_FLOAT_EQ(out[f * 2], out[(f - 100) * 2]) << "frame " << f;
  EXPECT_TRUE(mixer.IsPlaying(looped));
  EXPECT_NEAR(mixer.Time(looped), 50.0 / kRate, 1e-9);
  // The wrap reads the first sample after the last, not silence.
  Mixer slow(kRate);
  slow.Play(Ramp(4), With(1.0f, 0.5f, true));
  const auto wrap = Render(slow, 8);
  EXPECT_NEAR(wrap[7 * 2], (0.75f + 0.0f) / 2, 1e-6f);
}

TEST(MixerTest, StopAndPauseSilenceAVoice) {
  Mixer mixer(kRate);
  const VoiceId stopped = mixer.Play(Constant(0.5f, 10000), With(1.0f));
  const VoiceId paused = mixer.Play(Constant(0.25f, 10000), With(1.0f));
  Render(mixer, 100);
  mixer.Stop(stopped);
  VoiceParams hold = With(1.0f);
  hold.paused = true;
  // Set replaces the whole set of parameters. The voice is paused by the flag in hold and resumes
  // further down simply because With leaves that flag at its default.
  mixer.Set(paused, hold);
  EXPECT_EQ(SoundingFrames(Render(mixer, 100)), 0);
  EXPECT_FALSE(mixer.IsActive(stopped));
  EXPECT_TRUE(mixer.IsActive(paused));
  // A paused voice stays active but is not playing. Its position holds at the 100 frames mixed
  // before the pause, however much is rendered meanwhile.
  EXPECT_FALSE(mixer.IsPlaying(paused));
  EXPECT_NEAR(mixer.Time(paused), 100.0 / kRate, 1e-9);
  mixer.Set(paused, With(1.0f));
  const auto out = Render(mixer, 10);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  // The ten frames after resuming count on from 100, so nothing was skipped or replayed.
  EXPECT_NEAR(mixer.Time(paused), 110.0 / kRate, 1e-9);
  // Muted voices run on silently.
  VoiceParams muted = With(1.0f);
  muted.mute = true;
  mixer.Set(paused, muted);
  EXPECT_EQ(SoundingFrames(Render(mixer, 10)), 0);
  // Unlike a pause, mute lets the position move: 110 becomes 120 although nothing was heard.
  EXPECT_NEAR(mixer.Time(paused), 120.0 / kRate, 1e-9);
}

TEST(MixerTest, MutingSilencesEveryVoiceWhileTheyRunOn) {
  Mixer mixer(kRate);
  mixer.setListenerVolume(0.5f);
  VoiceParams music = With(1.0f);
  // Makes the tune immune to the listener volume, which shows that setMuted works apart from it:
  // the tune is silenced as well.
  music.ignoreListenerVolume = true;
  const VoiceId effect = mixer.Play(Constant(0.5f, 10000), With(1.0f));
  const VoiceId tune = mixer.Play(Constant(0.25f, 10000), music);
  mixer.setMuted(true);
  EXPECT_EQ(SoundingFrames(Render(mixer, 100)), 0);
  EXPECT_NEAR(mixer.Time(effect), 100.0 / kRate, 1e-9);
  EXPECT_NEAR(mixer.Time(tune), 100.0 / kRate, 1e-9);
  // Muting must not be done by zeroing the listener volume, or the player's setting would be lost
  // on unmuting.
  EXPECT_FLOAT_EQ(mixer.listenerVolume(), 0.5f);
  mixer.setMuted(false);
  // The effect is halved by the listener and the tune is not: 0.25 + 0.25 = 0.5.
  EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.5f * 0.5f + 0.25f);
}

TEST(MixerTest, VoicesAddAndTheSumIsClamped) {
  // Clip a lasts 100 frames and clip b 50, so frame 10 holds the sum and frame 60 holds a alone.
  // 0.8 + 0.8 = 1.6 is held at 1, and the negative sum at -1.
  struct Case {
    float a, b, expected;
  } cases[] = {{0.3f, 0.4f, 0.7f}, {0.8f, 0.8f, 1.0f}, {-0.8f, -0.8f, -1.0f}, {0.9f, -0.4f, 0.5f}};
  for (const Case& c : cases) {
    Mixer mixer(kRate);
    mixer.Play(Constant(c.a, 100), With(1.0f));
    mixer.Play(Constant(c.b, 50), With(1.0f));
    const auto out = Render(mixer, 100);
    EXPECT_FLOAT_EQ(out[10 * 2], c.expected) << c.a << " + " << c.b;
    EXPECT_FLOAT_EQ(out[60 * 2], c.a) << "after the shorter voice ended";
  }
}

TEST(MixerTest, StereoClipsKeepTheirSides) {
  Mixer mixer(kRate);
  // Samples are interleaved left then right, so four values in two channels make two frames.
  // samples() counts frames, not single values.
  auto clip = AudioClip::FromSamples("lr", {0.2f, -0.4f, 0.2f, -0.4f}, 2, kRate);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 2);
  mixer.Play(clip, With(1.0f));
  const auto out = Render(mixer, 4);
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  EXPECT_FLOAT_EQ(out[1], -0.4f);
  EXPECT_FLOAT_EQ(out[4], 0.0f);  // two frames long
}

TEST(MixerTest, AdvanceMovesVoicesLikeMixing) {
  Mixer mixer(kRate);
  // 0.1 s clips: at pitch 2 one ends after 0.05 s.
  const VoiceId once = mixer.Play(Constant(0.5f, 4800), With(1.0f, 2.0f));
  const VoiceId looped = mixer.Play(Constant(0.5f, 4800), With(1.0f, 1.0f, true));
  // Advance takes output seconds and moves each voice by seconds times pitch, so 0.02 s carries
  // the pitch 2 voice 0.04 s into its clip.
  mixer.Advance(0.02);
  EXPECT_NEAR(mixer.Time(once), 0.04, 1e-9);
  EXPECT_NEAR(mixer.Time(looped), 0.02, 1e-9);
  // 0.05 s in total, which at pitch 2 is exactly the 0.1 s the clip lasts. Reaching the end is
  // enough to end the voice.
  mixer.Advance(0.03);
  EXPECT_FALSE(mixer.IsActive(once));
  EXPECT_NEAR(mixer.Time(looped), 0.05, 1e-9);
  mixer.Advance(0.07);
  EXPECT_TRUE(mixer.IsPlaying(looped));
  EXPECT_NEAR(mixer.Time(looped), 0.02, 1e-9);  // 0.12 s into a 0.1 s loop
}

TEST(MixerTest, EndedVoicesFreeTheirSlotsAndOldIdsFindNothing) {
  // Captures the single problem expected when Play is refused for want of a free voice.
  KelTest::LogCapture log;
  Mixer mixer(kRate);
  const auto clip = Constant(0.1f, 10);
  std::vector<VoiceId> ids;
  for (int i = 0; i < Mixer::kMaxVoices; ++i)
    ids.push_back(mixer.Play(clip, With(0.1f)));
  // Id 0 means no voice was started, so no real voice may ever be given it.
  EXPECT_EQ(mixer.Play(clip, With(1.0f)), 0u);
  EXPECT_EQ(log.Problems().size(), 1u);
  Render(mixer, 20);  // all end
  EXPECT_EQ(mixer.activeVoices(), 0);
  const VoiceId fresh = mixer.Play(clip, With(1.0f));
  EXPECT_NE(fresh, 0u);
  // The new voice could start only because others had ended, yet its id must differ from all
  // earlier ones. Otherwise a holder of an old id would control a sound it did not start.
  for (VoiceId old : ids)
    ASSERT_NE(old, fresh);
  mixer.Stop(ids.front());  // a stale id must not stop the new voice
  EXPECT_TRUE(mixer.IsActive(fresh));
  EXPECT_EQ(clip.use_count(), 2);  // the fresh voice and ours; ended voices let go
}

TEST(MixerTest, DecibelsAndGainsConvertBothWays) {
  // Gain is 10 to the power of decibels / 20, so -20 dB is 0.1 and -6.0206 dB is one half.
  struct Case {
    float decibels, gain;
  } cases[] = {{0.0f, 1.0f}, {-6.0206f, 0.5f}, {-20.0f, 0.1f}, {-40.0f, 0.01f}, {6.0206f, 2.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Platform::DecibelsToGain(c.decibels), c.gain, 1e-4f) << c.decibels;
    EXPECT_NEAR(Platform::GainToDecibels(c.gain), c.decibels, 1e-3f) << c.gain;
  }
  // Silence both ways, and nothing beyond the ends.
  EXPECT_EQ(Platform::DecibelsToGain(-80.0f), 0.0f);
  EXPECT_EQ(Platform::DecibelsToGain(-300.0f), 0.0f);
  EXPECT_EQ(Platform::DecibelsToGain(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  // Gain is capped at 10, which is +20 dB.
  EXPECT_NEAR(Platform::DecibelsToGain(1000.0f), 10.0f, 1e-4f);
  EXPECT_EQ(Platform::GainToDecibels(0.0f), -80.0f);
  // By the formula this would be -180 dB, but results are held at the -80 dB floor, which also
  // keeps zero and negative gains away from the logarithm.
  EXPECT_EQ(Platform::GainToDecibels(1e-9f), -80.0f);
  EXPECT_EQ(Platform::GainToDecibels(-1.0f), -80.0f);
}

TEST(MixerTest, AVoiceHearsEveryGroupGainUpItsChain) {
  // Master > Music > Stems: a voice in Stems is scaled by all three.
  struct Case {
    float master, music, stems;
    float expected;  // of a 0.5 level
  } cases[] = {{0.0f, 0.0f, 0.0f, 0.5f},       {-6.0206f, 0.0f, 0.0f, 0.25f},
               {0.0f, -6.0206f, 0.0f, 0.25f},  {-6.0206f, -6.0206f, -6.0206f, 0.0625f},
               {-80.0f, 0.0f, 0.0f, 0.0f},     {0.0f, 0.0f, -80.0f, 0.0f},
               {6.0206f, -6.0206f, 0.0f, 0.5f}};
  // Group gains multiply: three halvings turn 0.5 into 0.0625, and +6.0206 dB on the master undoes
  // -6.0206 dB below it. So a group, unlike a voice's volume, may raise the level, while -80 dB
  // anywhere in the chain silences the voice.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.master << " / " << c.music << " / " << c.stems);
    Mixer mixer(kRate);
    // Parent 0 makes a root group. Parents must be added first, since a child names its parent by
    // id.
    const GroupId master = mixer.AddGroup(0, c.master);
    const GroupId music = mixer.AddGroup(master, c.music);
    const GroupId stems = mixer.AddGroup(music, c.stems);
    VoiceParams p = With(1.0f);
    p.group = stems;
    mixer.Play(Constant(0.5f, 1000), p);
    const auto out = Render(mixer, 10);
    EXPECT_NEAR(out[4], c.expected, 1e-5f);
    EXPECT_NEAR(out[5], c.expected, 1e-5f);
    // GroupGain gives the product up to the root, not the group's own gain alone.
    EXPECT_NEAR(mixer.GroupGain(stems) * 0.5f, c.expected, 1e-5f);
  }
}

TEST(MixerTest, GroupsChangeLiveAndAGoneGroupStopsCounting) {
  Mixer mixer(kRate);
  const GroupId master = mixer.AddGroup(0);
  const GroupId music = mixer.AddGroup(master, -6.0206f);
  VoiceParams p = With(1.0f);
  p.group = music;
  mixer.Play(Constant(0.8f, 48000), p);
  EXPECT_NEAR(Render(mixer, 4)[0], 0.4f, 1e-5f);
  // Applies to the voice already playing: 0.8 * 0.5 * 0.5 = 0.2.
  ASSERT_TRUE(mixer.SetGroupDecibels(master, -6.0206f));
  EXPECT_NEAR(Render(mixer, 4)[0], 0.2f, 1e-5f);
  EXPECT_NEAR(mixer.GroupDecibels(master), -6.0206f, 1e-4f);
  mixer.RemoveGroup(master);
  EXPECT_NEAR(Render(mixer, 4)[0], 0.4f, 1e-5f) << "the child is a root now";
  EXPECT_FALSE(mixer.SetGroupDecibels(master, 0.0f));
  EXPECT_EQ(mixer.AddGroup(master), 0u) << "a gone parent";
  mixer.RemoveGroup(music);
  // The voice still names a group that no longer exists. It plays on at its own level, as if it
  // had no group.
  EXPECT_NEAR(Render(mixer, 4)[0], 0.8f, 1e-5f);
  EXPECT_EQ(mixer.groupCount(), 0);

  KelTest::LogCapture log;
  // All kMaxGroups fit only because the removals above brought the count back to zero.
  for (int i = 0; i < Mixer::kMaxGroups; ++i)
    ASSERT_NE(mixer.AddGroup(0), 0u);
  EXPECT_EQ(mixer.AddGroup(0), 0u);
  EXPECT_EQ(log.Problems().size(), 1u);
}

TEST(MixerTest, PanLowersTheFarSideOnly) {
  // The near side keeps full level and the far side is scaled by 1 - |pan|: pan -0.25 leaves the
  // right at 0.5 * 0.75 = 0.375. Pan 7 is held at 1.
  struct Case {
    float pan, left, right;
  } cases[] = {{0.0f, 0.5f, 0.5f},  {1.0f, 0.0f, 0.5f},     {-1.0f, 0.5f, 0.0f},
               {0.5f, 0.25f, 0.5f}, {-0.25f, 0.5f, 0.375f}, {7.0f, 0.0f, 0.5f}};
  for (const Case& c : cases) {
    Mixer mixer(kRate);
    VoiceParams p = With(1.0f);
    p.pan = c.pan;
    mixer.Play(Constant(0.5f, 100), p);
    const auto out = Render(mixer, 4);
    EXPECT_FLOAT_EQ(out[2], c.left) << "pan " << c.pan;
    EXPECT_FLOAT_EQ(out[3], c.right) << "pan " << c.pan;
  }
}

TEST(MixerTest, BadValuesAreHeldInRange) {
  Mixer mixer(kRate);
  // A NaN volume must count as 0, and a negative pitch is held at 0 so that the read position
  // never runs backwards.
  VoiceParams p = With(std::numeric_limits<float>::quiet_NaN(), -3.0f);
  const VoiceId id = mixer.Play(Constant(0.5f, 100), p);
  const auto out = Render(mixer, 10);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(mixer.IsActive(id));  // a held voice (pitch 0), not a crash or a read before the clip
  EXPECT_EQ(mixer.Play(nullptr, With(1.0f)), 0u);
  EXPECT_FALSE(AudioClip::FromSamples("surround", std::vector<float>(6), 6, kRate));
  // Nothing to compare here: the call only has to return without writing through the null buffer.
  mixer.Mix(nullptr, 10);
}

}  // namespace
