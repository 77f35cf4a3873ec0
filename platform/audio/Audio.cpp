#include "platform/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace Platform {
namespace {

struct State {
  Mixer mixer{48000};
  SDL_AudioDeviceID device = 0;
  bool subsystem = false;
  std::string driver = "null";
  double lastTime = -1.0;  // unscaled time the null device last caught up to

  // A device left open at exit must not call into a mixer already gone.
  ~State() {
    if (device != 0)
      SDL_CloseAudioDevice(device);
  }
};

State& state() {
  static State s;
  return s;
}

void Callback(void* user, Uint8* stream, int len) {
  auto* mixer = static_cast<Mixer*>(user);
  mixer->Mix(reinterpret_cast<float*>(stream),
             len / static_cast<int>(sizeof(float) * Mixer::kChannels));
}

// Null device: catch up to the engine's unscaled time (a new engine run starts it over).
void CatchUp(State& s) {
  if (s.device != 0)
    return;
  const double now = Time::unscaledTime();
  if (s.lastTime >= 0.0 && now > s.lastTime)
    s.mixer.Advance(now - s.lastTime);
  s.lastTime = now;
}

// An ALSA playback device node (pcmC<card>D<device>p).
bool SoundCardPresent() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p"))
      return true;
  }
  return false;
}

std::vector<std::string> CompiledDrivers() {
  std::vector<std::string> names;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (const char* name = SDL_GetAudioDriver(i))
      names.emplace_back(name);
  }
  return names;
}

// Adds why `driver` did not open to `why`, reported only when no real device opens.
void AddReason(std::string* why, const char* driver) {
  if (!why->empty())
    *why += "; ";
  *why += driver != nullptr ? driver : "default";
  *why += ": ";
  *why += SDL_GetError();
}

bool TryOpen(State& s, const char* driver, std::string* why) {
  if (SDL_AudioInit(driver) != 0) {
    AddReason(why, driver);
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = 1024;
  want.callback = &Callback;
  want.userdata = &s.mixer;
  SDL_AudioSpec got{};
  // SDL converts format and channel count for us; a different rate the mixer follows.
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (s.device == 0) {
    AddReason(why, driver);
    SDL_AudioQuit();
    return false;
  }
  s.mixer.setFrequency(got.freq);
  s.driver = SDL_GetCurrentAudioDriver();
  SDL_PauseAudioDevice(s.device, 0);
  if (s.driver != "dummy")
    Log::Info("[Audio] " + s.driver + " device open at " + std::to_string(got.freq) + " Hz");
  return true;
}

}  // namespace

void Audio::Open(bool headless) {
  Close();
  State& s = state();
  s.lastTime = -1.0;
  if (headless) {
    Log::Info("[Audio] headless: null device");
    return;
  }
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  std::string why;
  for (const std::string& driver : Audio::DriverCandidates(CompiledDrivers(), SoundCardPresent(),
                                                           chosen != nullptr ? chosen : "")) {
    if (TryOpen(s, driver.empty() ? nullptr : driver.c_str(), &why)) {
      s.subsystem = true;
      break;
    }
  }
  // Said once, and only when no real device plays (the dummy driver keeps the mixer's clock).
  if (s.device != 0 && s.driver != "dummy")
    return;
  std::string line = "[Audio] sound is off: no sound device";
  if (!why.empty()) {
    line += " (";
    line += why;
    line += ")";
  }
  if (s.device == 0) {
    line += "; null device";
    Log::Warning(line);
  } else {
    Log::Info(line);
  }
}

std::vector<std::string> Audio::DriverCandidates(const std::vector<std::string>& available,
                                                 bool soundCard, const std::string& userChoice) {
  if (!userChoice.empty())
    return {"", "dummy"};
  std::vector<std::string> order{"pipewire", "pulseaudio"};
  if (soundCard) {
    for (const char* hardware : {"alsa", "sndio", "dsp"})
      order.emplace_back(hardware);
  }
  std::vector<std::string> candidates;
  for (const std::string& name : order) {
    if (std::find(available.begin(), available.end(), name) != available.end())
      candidates.push_back(name);
  }
  candidates.emplace_back("dummy");
  return candidates;
}

void Audio::Close() {
  State& s = state();
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);  // waits for the callback to finish
    s.device = 0;
  }
  if (s.subsystem) {
    SDL_AudioQuit();
    s.subsystem = false;
  }
  s.driver = "null";
  s.mixer.StopAll();
  s.mixer.Reap();
  s.mixer.setFrequency(48000);
  s.mixer.setMuted(false);
  s.lastTime = -1.0;
}

void Audio::Update() {
  State& s = state();
  CatchUp(s);
  s.mixer.Reap();
}

Mixer& Audio::mixer() {
  State& s = state();
  CatchUp(s);
  return s.mixer;
}

bool Audio::deviceOpen() {
  return state().device != 0;
}

std::string Audio::driverName() {
  return state().driver;
}

float AudioListener::volume() {
  return state().mixer.listenerVolume();
}

void AudioListener::setVolume(float volume) {
  state().mixer.setListenerVolume(volume);
}

bool AudioListener::muted() {
  return state().mixer.muted();
}

void AudioListener::setMuted(bool muted) {
  state().mixer.setMuted(muted);
}

}  // namespace Platform
