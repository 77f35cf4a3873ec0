#include "platform/audio/Audio.h"

#include <SDL.h>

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

bool TryOpen(State& s, const char* driver) {
  if (SDL_AudioInit(driver) != 0) {
    Log::Info(std::string("[Audio] no audio driver ") + (driver ? driver : "(default)") + ": " +
              SDL_GetError());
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
    Log::Info(std::string("[Audio] cannot open a device on ") + SDL_GetCurrentAudioDriver() + ": " +
              SDL_GetError());
    SDL_AudioQuit();
    return false;
  }
  s.mixer.setFrequency(got.freq);
  s.driver = SDL_GetCurrentAudioDriver();
  SDL_PauseAudioDevice(s.device, 0);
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
  // The default pick skips SDL's dummy driver; ask for it by name when nothing real opens.
  if (TryOpen(s, nullptr) || TryOpen(s, "dummy")) {
    s.subsystem = true;
    return;
  }
  Log::Warning("[Audio] no sound device; null device");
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
