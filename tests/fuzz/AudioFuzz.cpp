// Mixer layouts and sound profiles (docs/prefabs.md, "Audio"), read as the resource loader
// does: a layout is built into a mixer of its own, every parameter set, every snapshot reached
// over time and a buffer mixed through every group; a profile's draws are taken.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "framework/audio/AudioPlayerProfile.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Engine.h"
#include "platform/files/Files.h"

namespace {

using KelFuzz::Expect;

void Layout(const Platform::AudioMixerAsset& layout) {
  Platform::Mixer mixer(48000);
  {
    Platform::AudioMixer m(layout, mixer);
    Expect(mixer.groupCount() == static_cast<int>(m.groups().size()), "one mixer group a group");
    for (const auto& g : m.groups()) {
      Expect(g.path.ends_with(g.name), "a group's path ends with its name");
      Expect(!m.FindMatchingGroups(g.name).empty(), "a group is found by its name");
    }
    for (const auto& p : layout.parameters)
      m.SetFloat(p.name, p.value);
    for (const auto& s : layout.snapshots) {
      if (const auto* snapshot = m.FindSnapshot(s.name)) {
        m.TransitionTo(*snapshot, 1.0f, 0.0);
        m.Update(0.5);
        m.Update(1.0);
        Expect(!m.transitioning(), "a transition ends on time");
      }
    }
    for (const auto& p : layout.parameters) {
      if (auto v = m.GetFloat(p.name))
        Expect(*v >= Platform::kSilentDecibels && *v <= Platform::kMaxDecibels,
               "levels stay in range");
    }
    auto clip = Platform::AudioClip::FromSamples("dc", std::vector<float>(64, 1.0f), 1, 48000);
    for (const auto& g : m.groups()) {
      Platform::VoiceParams params;
      params.group = g.id;
      mixer.Play(clip, params);
    }
    std::vector<float> out(2 * 32);
    mixer.Mix(out.data(), 32);
    for (float v : out)
      Expect(std::isfinite(v) && v >= -1.0f && v <= 1.0f, "the mix stays in range");
  }
  Expect(mixer.groupCount() == 0, "the groups go with their mixer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KelFuzz::SharedEngine();  // resources, for the clips a profile names
  const std::filesystem::path file = KelFuzz::ScratchFolder() / "input.json";
  Expect(Platform::Files::WriteFileAtomically(file, KelFuzz::AsText(data, size)),
         "the file is written");
  if (auto layout = Platform::AudioMixerAsset::LoadFile(file, "Fuzz/AudioMixer"))
    Layout(*layout);
  if (auto profile = Corvix::Audio::AudioPlayerProfile::LoadFile(file, "Fuzz/Profile")) {
    Expect(!Corvix::Audio::ChannelName(profile->channel).empty(), "a profile has a channel");
    profile->DrawVolume();
    profile->DrawPitch();
  }
  return 0;
}
