// The desktop's sharing: texts and file paths to the clipboard while a window's video subsystem
// is up, and web addresses to xdg-open as one untouched argument, never through a shell.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Environment.h"
#include "FakeOpener.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "platform/device/Application.h"
#include "platform/device/Sharing.h"
#include "platform/window/Window.h"

namespace {

namespace fs = std::filesystem;
using Platform::Application;
using Platform::Folders;
namespace Sharing = Platform::Sharing;

// Application is reset both before and after each test, so a run that one test set up, headless or
// not, does not carry over into the next.
class SharingTest : public ::testing::Test {
 protected:
  SharingTest() { Application::Reset(); }
  ~SharingTest() override { Application::Reset(); }

  // May be called again within one test. The later Setup then decides whether the run is headless,
  // which is how two tests below switch in the middle.
  void Run(bool headless) { Application::Setup(Folders::Resolve(dir_ / "run"), headless); }

  // Compares whole lines, not parts of them, so an entry that was split at a line break or had
  // text added would not count as logged.
  static bool Logged(const KelTest::LogCapture& log, const std::string& line) {
    for (const std::string& l : log.Lines()) {
      if (l == line)
        return true;
    }
    return false;
  }

  KelTest::ScratchFolder dir_;
};

/// Child processes of this one that have ended and not been reaped.
int Zombies() {
  // Reads the process table under /proc, so this works on Linux only. Each process has a stat line
  // such as "123 (sh) Z 45 ...", which gives its id, command, state and parent id.
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only folders whose names are all digits are processes; /proc holds other entries too.
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // A process may end between the listing and this open. The line then stays empty, no ')' is
    // found, and the entry is skipped.
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // The command may itself contain blanks and brackets, so its end is the last ')' of the line,
    // not the first.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size())
      continue;
    // In "123 (sh) Z 45" the ')' is at 7, so the state is at 9 and the parent id starts at 11. The
    // length check above keeps both reads inside the string.
    const char state = stat[close + 2];
    const long parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
    if (parent == ::getpid() && state == 'Z')
      ++zombies;
  }
  return zombies;
}

// SDL hands over a string that the caller must give back with SDL_free, so it is copied first. A
// null result reads as empty text.
std::string Clipboard() {
  char* text = SDL_GetClipboardText();
  std::string copy = text != nullptr ? text : "";
  SDL_free(text);
  return copy;
}

TEST_F(SharingTest, TextsAndFilePathsGoToTheClipboardOnlyWhileAWindowIsUp) {
  KelTest::LogCapture log;
  Run(/*headless=*/false);
  // No window has been created yet, so there is no clipboard to write to: the call returns false,
  // yet the text still reaches the log.
  EXPECT_FALSE(Sharing::ShareText("Kel", "before any window"));
  EXPECT_TRUE(Logged(log, "[Share] Kel: before any window")) << "logged all the same";

  KelTest::Environment env;
  // Must be set before the window is created, because SDL picks its video driver when the video
  // subsystem starts.
  env.Set("SDL_VIDEODRIVER", "offscreen");
  Platform::WindowOptions options;
  options.width = 64;
  options.height = 64;
  options.hidden = true;
  std::string error;
  std::unique_ptr<Platform::Window> window = Platform::Window::Create(options, &error);
  ASSERT_NE(window, nullptr) << "no window on this machine: " << error;

  EXPECT_TRUE(Sharing::ShareText("Kel", "My score: 120 \"gold\" ✓"));
  // Quotes and the non-ASCII tick come back unchanged. The title "Kel" goes into the log line
  // only, not onto the clipboard.
  EXPECT_EQ(Clipboard(), "My score: 120 \"gold\" ✓");
  EXPECT_TRUE(Sharing::ShareFile("/data/kel.png", "look"));
  // The path replaces the earlier text; the message "look" appears only in the log.
  EXPECT_EQ(Clipboard(), "/data/kel.png");
  EXPECT_TRUE(Logged(log, "[Share] file /data/kel.png look"));

  // A headless run leaves the clipboard alone even when a video subsystem happens to be up.
  Run(/*headless=*/true);
  EXPECT_FALSE(Sharing::ShareText("Kel", "headless"));
  // Still the path from the share before, which shows that the headless call wrote nothing.
  EXPECT_EQ(Clipboard(), "/data/kel.png");
  EXPECT_TRUE(Logged(log, "[Share] Kel: headless"));
}

// One row of the table below: what OpenUrl is given and what it must return.
struct Address {
  std::string url;
  bool accepted;
};

// The scheme may be in either case, but it must stand at the very start and have something after
// its "//". The last row passes its length, 20 characters plus a NUL and an 'x', because a plain
// literal would end at the NUL and become an address that is accepted.
const Address kAddresses[] = {
    {"https://play.google.com/store/apps/details?id=com.kelvane.kel", true},
    {"http://example.com/a?b=c&d=e#f", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"", false},
    {"https://", false},
    {"http:/example.com", false},
    {"mailto:support@kelvane.com", false},
    {"javascript:alert(1)", false},
    {"file:///etc/passwd", false},
    {"market://details?id=com.kelvane.kel", false},
    {"example.com", false},
    {" https://example.com", false},
    {"--help https://example.com", false},
    {std::string("https://example.com/\0x", 22), false},
};

TEST_F(SharingTest, OnlyWebAddressesAreOpened) {
  KelTest::FakeOpener opener;
  Run(/*headless=*/false);
  size_t opened = 0;
  for (const Address& address : kAddresses) {
    // A new capture for each address, so a problem logged for one row cannot pass for the refusal
    // of another.
    KelTest::LogCapture log;
    EXPECT_EQ(Sharing::OpenUrl(address.url), address.accepted) << address.url;
    if (address.accepted) {
      ++opened;
    } else {
      EXPECT_FALSE(log.Problems().empty()) << "a refusal says so: " << address.url;
    }
  }
  const auto calls = opener.Calls(opened);
  ASSERT_EQ(calls.size(), opened) << "one opener per accepted address, none for the others";
  std::vector<std::string> first;
  for (const auto& args : calls) {
    // Built in steps: GCC -O3 warns falsely on "x" + std::to_string(n).
    std::string count = "<";
    count += std::to_string(args.size());
    count += " args>";
    // A call with a wrong number of arguments becomes a marker such as "<3 args>", so the
    // comparison below fails with a readable reason.
    first.push_back(args.size() == 1 ? args[0] : count);
  }
  // The openers are processes of their own and may record their calls in any order, so both lists
  // are sorted before they are compared.
  std::sort(first.begin(), first.end());
  std::vector<std::string> expected;
  for (const Address& address : kAddresses) {
    if (address.accepted)
      expected.push_back(address.url);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(first, expected);
}

// Quotes, separators, substitutions, blanks and line breaks are characters of the address: the
// opener gets it as one word, byte for byte, and nothing in it runs.
TEST_F(SharingTest, AHostileAddressArrivesAsOneUnchangedWord) {
  KelTest::FakeOpener opener;
  Run(/*headless=*/false);
  // The file that the touch commands below would create if a shell ever read one of the addresses.
  const std::string mark = (opener.scratch() / "pwned").string();
  // Each row would break out of a different kind of quoting. The last creates no file, but a shell
  // would expand its variables and its star, so it would arrive changed.
  const std::vector<std::string> hostile = {
      "https://example.com/?q=$(touch " + mark + ")",
      "https://example.com/`touch " + mark + "`",
      "https://example.com/';touch " + mark + ";'",
      "https://example.com/\";touch " + mark + ";\"",
      "https://example.com/a b c; touch " + mark,
      "https://example.com/x\ntouch " + mark + "\n",
      "https://example.com/x|touch " + mark + "&&touch " + mark + ">" + mark,
      "https://example.com/${IFS}$HOME\\n*",
  };
  for (const std::string& url : hostile)
    ASSERT_TRUE(Sharing::OpenUrl(url)) << url;

  const auto calls = opener.Calls(hostile.size());
  ASSERT_EQ(calls.size(), hostile.size());
  std::vector<std::string> received;
  for (const auto& args : calls) {
    // Checked before args[0] is read; a blank or a line break that split the address would show up
    // here as extra words.
    ASSERT_EQ(args.size(), 1u) << "one argument, however the address looks";
    received.push_back(args[0]);
  }
  std::vector<std::string> sent = hostile;
  std::sort(sent.begin(), sent.end());
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, sent);
  EXPECT_FALSE(fs::exists(mark)) << "something in an address ran";

  // The openers have ended; none is left as a zombie once reaped.
  for (int i = 0; i < 500 && Zombies() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above waits at most 500 times 10 ms, five seconds, and stops early once the count is
  // zero.
  EXPECT_EQ(Zombies(), 0);
}

TEST_F(SharingTest, WithoutADesktopOrHeadlessAnAddressIsOnlyLogged) {
  KelTest::FakeOpener opener;
  KelTest::LogCapture log;
  Run(/*headless=*/true);
  // True although nothing is opened: in a headless run, logging the address counts as success.
  EXPECT_TRUE(Sharing::OpenUrl("https://example.com/headless"));
  EXPECT_TRUE(Logged(log, "[Share] Open https://example.com/headless"));

  KelTest::Environment env;
  // With neither an X11 nor a Wayland display named, even a run that is not headless has no
  // desktop to open the address on.
  env.Set("DISPLAY", std::nullopt);
  env.Set("WAYLAND_DISPLAY", std::nullopt);
  Run(/*headless=*/false);
  EXPECT_TRUE(Sharing::OpenUrl("https://example.com/no-desktop"));
  EXPECT_TRUE(Logged(log, "[Share] Open https://example.com/no-desktop"));
  // A line break in a logged address cannot forge a second log line.
  EXPECT_TRUE(Sharing::OpenUrl("https://example.com/a\n[Share] forged"));
  // The line break is logged as '?', so the whole entry matches as a single line.
  EXPECT_TRUE(Logged(log, "[Share] Open https://example.com/a?[Share] forged"));

  // Asks for one call with a limit of 300 ms, not for none, so an opener started by mistake has
  // time to show itself.
  EXPECT_TRUE(opener.Calls(1, std::chrono::milliseconds(300)).empty()) << "nothing was started";
}

}  // namespace
