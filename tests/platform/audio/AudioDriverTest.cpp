// Which SDL audio drivers are tried, and a start on this machine's sound (or the lack of it):
// no library writes to stderr, and "sound is off" is said at most once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "platform/audio/Audio.h"

namespace {

using Platform::Audio;
using Names = std::vector<std::string>;

TEST(AudioDriverTest, SoundServersFirstHardwareOnlyWithACardDummyLast) {
  // Holds names from every group: jack and disk are offered here but never become candidates, and
  // alsa and sndio only do so when there is a card.
  const Names debian{"pipewire", "pulseaudio", "alsa", "sndio", "jack", "disk", "dummy"};
  struct Case {
    const char* what;
    Names available;
    bool card;
    std::string choice;
    Names expected;
  } cases[] = {
      {"no card: the hardware drivers would print",
       debian,
       false,
       "",
       {"pipewire", "pulseaudio", "dummy"}},
      {"a card", debian, true, "", {"pipewire", "pulseaudio", "alsa", "sndio", "dummy"}},
      {"only what SDL was built with", {"alsa", "dummy"}, true, "", {"alsa", "dummy"}},
      {"nothing built in", {}, false, "", {"dummy"}},
      {"the user chose", debian, false, "alsa", {"", "dummy"}},
  };
  // The dummy closes each expected list, even when nothing is built in. A user's choice replaces
  // the whole selection: neither the available names nor the missing card matter then.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Audio::DriverCandidates(c.available, c.card, c.choice), c.expected);
  }
}

TEST(AudioDriverTest, OpeningPrintsNoLibraryChatterAndSaysSoundIsOffOnce) {
  // SDL reads this variable to pick a driver, so a value from the caller's shell would change what
  // is tested.
  unsetenv("SDL_AUDIODRIVER");
  KelTest::LogCapture log;
  // The log's own console lines would otherwise mix with what libraries print. Echo is switched
  // back on right after the capture ends, so later tests still print.
  Platform::Log::SetConsoleEcho(false);
  testing::internal::CaptureStderr();
  Audio::Open(false);
  const std::string stderrText = testing::internal::GetCapturedStderr();
  Platform::Log::SetConsoleEcho(true);
  EXPECT_EQ(stderrText, "") << "printed by a library while opening";

  int soundOff = 0;
  for (const std::string& line : log.Lines())
    soundOff += line.find("sound is off") != std::string::npos ? 1 : 0;
  // The dummy driver opens but makes no sound, so it counts as sound being off and needs exactly
  // one message; a real driver needs none.
  const bool realDevice = Audio::deviceOpen() && Audio::driverName() != "dummy";
  EXPECT_EQ(soundOff, realDevice ? 0 : 1) << "driver " << Audio::driverName();
  Audio::Close();
}

}  // namespace
