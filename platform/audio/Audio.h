// The process's sound output: one mixer, fed either by SDL's audio device (its callback runs
// Mix) or, headless or with no usable device, by a null device that moves voices on by the
// engine's unscaled time whenever they are asked about, so playing state and one-shot
// lifetimes behave the same with no sound card. Opening never fails.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/Mixer.h"

namespace Platform {

class Audio {
 public:
  /// Opens the device (float stereo 48 kHz asked; SDL's dummy driver when no real one opens,
  /// with one "sound is off" line; the null device when headless or nothing opens). Calling it
  /// again reopens.
  static void Open(bool headless);
  /// Stops every voice and closes the device; the null device serves afterwards.
  static void Close();
  /// Game thread, once a frame: moves the null device on and frees ended voices' clips.
  /// Optional; queries catch up on their own.
  static void Update();

  /// The mixer, caught up with the clock when no device drives it.
  static Mixer& mixer();
  /// True while SDL's device (real or its dummy driver) runs the mixer.
  static bool deviceOpen();
  /// The SDL driver in use, or "null".
  static std::string driverName();

  /// The SDL drivers to try, in order, of those SDL was built with (`available`): the sound
  /// servers first, the drivers that talk to the hardware only when a sound card exists
  /// (probing them without one makes their libraries print to stderr), "dummy" last. When the
  /// user chose with SDL_AUDIODRIVER (`userChoice` not empty), an empty name (SDL's own pick,
  /// which honours the variable) and "dummy".
  static std::vector<std::string> DriverCandidates(const std::vector<std::string>& available,
                                                   bool soundCard, const std::string& userChoice);
};

/// The global listener volume, as game code sets it for "sound on/off" and fades.
class AudioListener {
 public:
  static float volume();
  static void setVolume(float volume);
  /// Everything silent, music included, without touching the volume (the application in the
  /// background); a new engine run starts unmuted.
  static bool muted();
  static void setMuted(bool muted);
};

}  // namespace Platform
