/*
 * Checks the data, cache and log folders, link opening, quitting, the device id, the vibrator and
 * the system facts. Application and Device keep their state in statics shared by the whole
 * process, so tests that change it put it back, through the ApplicationTest fixture or by hand.
 * Files go into scratch folders, and environment variables steer folder choice and the search for
 * xdg-open. Outside programs are replaced by small scripts that leave a file behind, which shows
 * whether they ran and with what.
 */
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Environment.h"
#include "ScratchFolder.h"
#include "platform/device/Application.h"
#include "platform/device/Device.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace {

namespace fs = std::filesystem;
using Platform::Application;
using Platform::Device;
using Platform::Folders;
using Platform::Files::ReadFile;

// The stream closes on return, so the bytes are on file before anything reads or runs it. Files
// are not created executable; scripts need the chmod that follows at their call sites.
void WritePlain(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using KelTest::Environment;

/// Collects log messages of every type while alive.
class LogLines {
 public:
  LogLines() {
    // The listener may be called on whichever thread logs, so lines_ is touched only under the
    // mutex. It captures this, which is why it is added in the constructor body, when all members
    // exist.
    id_ = Platform::Log::AddThreadedListener([this](const Platform::LogEntry& entry) {
      std::lock_guard lock(mutex_);
      lines_.push_back(entry.message);
    });
  }
  // Removed before the members are destroyed, so no later message is sent to a dead object.
  ~LogLines() { Platform::Log::RemoveListener(id_); }
  bool Contains(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_) {
      if (line.find(text) != std::string::npos)
        return true;
    }
    return false;
  }

 private:
  int id_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Resets on both sides of each test: before, so that nothing is inherited, and after, because
// openers and quit handlers capture locals of the test by reference and must not stay installed.
class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() { Application::Reset(); }
  ~ApplicationTest() override { Application::Reset(); }
};

// --- Folders ------------------------------------------------------------------------------

TEST_F(ApplicationTest, DataDirOverridePutsEverythingUnderIt) {
  KelTest::ScratchFolder dir;
  // Not created here, so Resolve has to make the root as well as the folders in it.
  const fs::path root = dir / "run";
  const Folders folders = Folders::Resolve(root);
  EXPECT_EQ(folders.data, root);
  EXPECT_EQ(folders.cache, root / "cache");
  EXPECT_EQ(folders.logs, root / "logs");
  for (const auto& folder : {folders.data, folders.cache, folders.logs}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
}

// For the three variables nullopt means unset and an empty string means set but empty, two states
// the code under test can tell apart.
struct XdgCase {
  const char* name;
  std::optional<std::string> data, cache, state;    // relative to the scratch folder unless "rel:"
  std::string expectData, expectCache, expectLogs;  // relative to the scratch folder
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const XdgCase& c, std::ostream* os) {
  *os << c.name;
}

// In RelativeIgnored a relative path and an empty value both fall back to the defaults under HOME,
// as the XDG rules ask, while the valid state folder beside them is still used. Each variable is
// judged alone.
const XdgCase kXdgCases[] = {
    {"Unset", std::nullopt, std::nullopt, std::nullopt, "home/.local/share/kel", "home/.cache/kel",
     "home/.local/state/kel/logs"},
    {"AllSet", "xd", "xc", "xs", "xd/kel", "xc/kel", "xs/kel/logs"},
    {"RelativeIgnored", "rel:share", "", "xs", "home/.local/share/kel", "home/.cache/kel",
     "xs/kel/logs"},
};

class FoldersXdg : public ::testing::TestWithParam<XdgCase> {};

TEST_P(FoldersXdg, FollowTheXdgVariables) {
  const XdgCase& c = GetParam();
  KelTest::ScratchFolder dir;
  Environment env;
  // Turns a table entry into the variable's value: "xd" becomes an absolute path in the scratch
  // folder, "rel:share" becomes the bare relative "share", and unset or empty passes through
  // unchanged.
  auto value = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    if (!v || v->empty())
      return v;
    if (v->starts_with("rel:"))
      return v->substr(4);
    return (dir / *v).string();
  };
  // HOME is moved as well, so the fallback folders are created in the scratch folder and not in
  // the real home.
  env.Set("HOME", (dir / "home").string());
  env.Set("XDG_DATA_HOME", value(c.data));
  env.Set("XDG_CACHE_HOME", value(c.cache));
  env.Set("XDG_STATE_HOME", value(c.state));

  const Folders folders = Folders::Resolve();
  EXPECT_EQ(folders.data, dir / c.expectData);
  EXPECT_EQ(folders.cache, dir / c.expectCache);
  EXPECT_EQ(folders.logs, dir / c.expectLogs);
  EXPECT_TRUE(fs::is_directory(folders.data));
  EXPECT_TRUE(fs::is_directory(folders.cache));
  EXPECT_TRUE(fs::is_directory(folders.logs));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Folders, FoldersXdg, ::testing::ValuesIn(kXdgCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, PathsComeFromSetupAndAreCreatedOnDemand) {
  KelTest::ScratchFolder dir;
  Application::Setup(Folders::Resolve(dir / "run"), true);
  // Takes away what Resolve created, so the folders found below can only have been made by the
  // path getters.
  fs::remove_all(dir / "run");
  EXPECT_EQ(Application::persistentDataPath(), (dir / "run").string());
  EXPECT_TRUE(fs::is_directory(dir / "run"));
  EXPECT_EQ(Application::temporaryCachePath(), (dir / "run" / "cache").string());
  EXPECT_TRUE(fs::is_directory(dir / "run" / "cache"));
}

// --- Links --------------------------------------------------------------------------------

struct LinkCase {
  std::string url;
  bool accepted;
};

// Only http, https and mailto pass, in any letter case, and something must follow the scheme. A
// space, newline or zero byte anywhere refuses the link. The last entry gives its length, 22,
// because a plain literal would end at the zero byte and leave an acceptable link.
const LinkCase kLinks[] = {
    {"https://kelvane.com/privacy", true},
    {"http://example.com/a?b=c&d=e#f", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"mailto:support@kelvane.com?subject=Kel", true},
    {"", false},
    {"https://", false},
    {"mailto:", false},
    {"javascript:alert(1)", false},
    {"file:///etc/passwd", false},
    {"ftp://example.com/file", false},
    {"market://details?id=com.kelvane.kel", false},
    {"kelvane.com", false},
    {" https://example.com", false},
    {"https://example.com/a b", false},
    {"https://example.com/\n--help", false},
    {std::string("https://example.com/\0x", 22), false},
};

TEST_F(ApplicationTest, OpenURLAcceptsOnlyWebAndMailLinks) {
  std::vector<std::string> opened;
  // Takes the place of the real opener, so no browser starts, and records what would have been
  // opened.
  Application::SetURLOpener([&](const std::string& url) { opened.push_back(url); });
  for (const LinkCase& link : kLinks) {
    opened.clear();
    // Read on each round because accepted links change it; a refused link must leave the previous
    // one standing.
    const std::string before = Application::lastOpenedURL();
    EXPECT_EQ(Application::OpenURL(link.url), link.accepted) << link.url;
    if (link.accepted) {
      EXPECT_EQ(opened, std::vector<std::string>{link.url});
      EXPECT_EQ(Application::lastOpenedURL(), link.url);
    } else {
      EXPECT_TRUE(opened.empty()) << link.url;
      EXPECT_EQ(Application::lastOpenedURL(), before) << link.url;
    }
  }
}

TEST_F(ApplicationTest, OpenURLOnlyLogsWhenHeadlessOrWithoutDisplay) {
  KelTest::ScratchFolder dir;
  Environment env;
  // An opener on PATH that would leave a mark if it ran.
  fs::create_directory(dir / "bin");
  WritePlain(dir / "bin" / "xdg-open", "#!/bin/sh\ntouch '" + (dir / "ran").string() + "'\n");
  ::chmod((dir / "bin" / "xdg-open").c_str(), 0755);
  // The script's folder comes first, so it is found ahead of any installed xdg-open. The system
  // folders stay for the touch it calls.
  env.Set("PATH", (dir / "bin").string() + ":/usr/bin:/bin");

  LogLines log;
  // A display is present, so only the headless flag can hold the opener back in this half.
  env.Set("DISPLAY", ":0");
  Application::Setup(Folders::Resolve(dir / "run"), /*headless=*/true);
  EXPECT_TRUE(Application::OpenURL("https://kelvane.com/headless"));
  EXPECT_TRUE(log.Contains("[Application] Open link: https://kelvane.com/headless"));

  // Now headless is off and both display variables are cleared, as either one would count as a
  // display. OpenURL still returns true: the link was accepted, just not shown.
  env.Set("DISPLAY", std::nullopt);
  env.Set("WAYLAND_DISPLAY", std::nullopt);
  Application::Setup(Folders::Resolve(dir / "run"), /*headless=*/false);
  EXPECT_TRUE(Application::OpenURL("mailto:a@b.c"));
  EXPECT_TRUE(log.Contains("[Application] Open link: mailto:a@b.c"));
  EXPECT_EQ(Application::lastOpenedURL(), "mailto:a@b.c");
  EXPECT_FALSE(fs::exists(dir / "ran"));
}

// With a display the link goes to xdg-open as one argument, never through a shell: quotes,
// $(...) and ; in it are just characters.
TEST_F(ApplicationTest, OpenURLStartsXdgOpenWithTheLinkAsOneArgument) {
  KelTest::ScratchFolder dir;
  Environment env;
  fs::create_directory(dir / "bin");
  const fs::path out = dir / "args";
  // The script writes the argument count and then each argument to a .part file and renames it
  // when done. The wait below looks for the final name, so it never reads a half-written file.
  WritePlain(dir / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" +
                                           out.string() + ".part'\nmv '" + out.string() +
                                           ".part' '" + out.string() + "'\n");
  ::chmod((dir / "bin" / "xdg-open").c_str(), 0755);
  env.Set("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
  env.Set("DISPLAY", ":0");
  Application::Setup(Folders::Resolve(dir / "run"), /*headless=*/false);

  // Spaces would get the link refused, so ${IFS} stands in for them. If a shell ever expanded this
  // text, the touch would create "pwned".
  const std::string url = "https://example.com/?q=$(touch${IFS}" + (dir / "pwned").string() +
                          ")&x='\";echo${IFS}hi|cat`id`";
  ASSERT_TRUE(Application::OpenURL(url));
  // The opener runs as its own process; give it ample time to write what it was given.
  for (int i = 0; i < 1000 && !fs::exists(out); ++i) {
    // A thousand rounds of 10 ms allow up to ten seconds, and the loop ends as soon as the file
    // appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The leading 1 is the argument count: the link arrived whole, with its quotes and backticks
  // untouched.
  EXPECT_EQ(ReadFile(out), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(ApplicationTest, QuitCallsTheEngineHandler) {
  KelTest::ScratchFolder dir;
  int calls = 0;
  Application::Setup(Folders::Resolve(dir / "run"), true, [&] { ++calls; });
  EXPECT_FALSE(Application::quitRequested());
  Application::Quit();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Application::quitRequested());

  // Setup without a handler also clears the earlier request, so state from one run does not quit
  // the next.
  Application::Setup(Folders::Resolve(dir / "run"), true);
  EXPECT_FALSE(Application::quitRequested()) << "a new run starts without a quit request";
  Application::Quit();  // no handler: recorded, nothing to call
  EXPECT_TRUE(Application::quitRequested());
}

// --- Device id ----------------------------------------------------------------------------

constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";

// The form of the ids made here. Stored ids from elsewhere may look different and are still
// accepted.
bool IsLowerHex32(const std::string& id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

TEST(DeviceId, DerivedFromTheMachineIdWithoutRevealingIt) {
  KelTest::ScratchFolder dir;
  // Written with a trailing newline, while the damaged-id test below writes the same id without
  // one and expects the same result, so the newline must not enter the derivation.
  WritePlain(dir / "machine-id", std::string(kMachineId) + "\n");
  // Two data folders stand for two installs on one machine.
  fs::create_directory(dir / "a");
  fs::create_directory(dir / "b");

  const std::string id = Device::UniqueIdentifier(dir / "a", dir / "machine-id");
  // Pinned: a change here would give every player a new id and cut them off from their data.
  EXPECT_EQ(id, "02643cca412e24c2741ffb5e70860fc0");
  // The machine id is this half written twice, so one search finds either half leaking through.
  EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "a" / "device-id"), id + "\n");
  EXPECT_EQ(Device::UniqueIdentifier(dir / "b", dir / "machine-id"), id)
      << "a reinstall on the same machine keeps its id";
}

TEST(DeviceId, StoredIdWinsOverTheMachine) {
  KelTest::ScratchFolder dir;
  WritePlain(dir / "machine-id", kMachineId);
  // Not in the form of a derived id, yet returned as it stands without its newline. Applying the
  // derived form as a check would cut this install off.
  WritePlain(dir / "device-id", "9f8e7d6c-from-an-older-install\n");
  EXPECT_EQ(Device::UniqueIdentifier(dir.path(), dir / "machine-id"),
            "9f8e7d6c-from-an-older-install");
}

TEST(DeviceId, RandomAndKeptWhenTheMachineHasNoUsableId) {
  // No file, an empty file, and two texts that do not identify a machine. Deriving from any of
  // these would give every such machine the same id.
  for (const std::optional<std::string>& machine :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("uninitialized\n"),
        std::optional<std::string>("00000000000000000000000000000000")}) {
    KelTest::ScratchFolder dir;
    if (machine)
      WritePlain(dir / "machine-id", *machine);
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    const std::string first = Device::UniqueIdentifier(dir / "a", dir / "machine-id");
    EXPECT_TRUE(IsLowerHex32(first)) << first;
    // The second call must return the id stored by the first, since a fresh random one would
    // differ.
    EXPECT_EQ(Device::UniqueIdentifier(dir / "a", dir / "machine-id"), first);
    EXPECT_NE(Device::UniqueIdentifier(dir / "b", dir / "machine-id"), first)
        << "two installs without a machine id must not share one";
  }
}

TEST(DeviceId, DamagedStoredIdIsReplaced) {
  KelTest::ScratchFolder dir;
  WritePlain(dir / "machine-id", kMachineId);
  // The length is given because the text begins with a zero byte, which would otherwise end it at
  // once.
  WritePlain(dir / "device-id", std::string("\0\xff garbage \n\n", 13));
  LogLines log;
  // The same value as the pinned one above: the unusable text is dropped and the id derived anew
  // from the machine, then written back over it.
  EXPECT_EQ(Device::UniqueIdentifier(dir.path(), dir / "machine-id"),
            "02643cca412e24c2741ffb5e70860fc0");
  EXPECT_TRUE(log.Contains("does not hold a device id"));
  EXPECT_EQ(ReadFile(dir / "device-id"), "02643cca412e24c2741ffb5e70860fc0\n");
}

TEST(DeviceId, UsesTheApplicationDataFolder) {
  KelTest::ScratchFolder dir;
  Application::Setup(Folders::Resolve(dir / "run"), true);
  // Works from the real machine's id, so the value is not known ahead and is compared only with
  // the stored file and a second call.
  const std::string id = Device::UniqueIdentifier();
  EXPECT_EQ(ReadFile(dir / "run" / "device-id"), id + "\n");
  EXPECT_EQ(Device::UniqueIdentifier(), id);
  // This test does not use the fixture, so it has to reset Application itself.
  Application::Reset();
}

// --- Vibrator and system facts ------------------------------------------------------------

class RecordingVibrator : public Platform::Vibrator {
 public:
  // Keeps a reference to the caller's list, which must outlive the vibrator's time inside Device.
  explicit RecordingVibrator(std::vector<std::string>& calls) : calls_(calls) {}
  bool HasVibrator() const override { return true; }
  bool HasAmplitudeControl() const override { return true; }
  void Vibrate(int64_t ms) override { calls_.push_back("vibrate " + std::to_string(ms)); }
  void Vibrate(int64_t ms, int amplitude) override {
    calls_.push_back("vibrate " + std::to_string(ms) + " at " + std::to_string(amplitude));
  }
  void Cancel() override { calls_.push_back("cancel"); }

 private:
  std::vector<std::string>& calls_;
};

TEST(Vibrator, DesktopHasNoneAndAPhoneBuildCanSupplyOne) {
  // Relies on no vibrator having been set, which holds as long as each test that sets one removes
  // it.
  EXPECT_FALSE(Device::vibrator().HasVibrator());
  EXPECT_FALSE(Device::vibrator().HasAmplitudeControl());
  Device::vibrator().Vibrate(40);  // accepted, does nothing
  Device::vibrator().Cancel();

  std::vector<std::string> calls;
  Device::SetVibrator(std::make_unique<RecordingVibrator>(calls));
  EXPECT_TRUE(Device::vibrator().HasVibrator());
  Device::vibrator().Vibrate(40);
  Device::vibrator().Vibrate(80, 128);
  Device::vibrator().Cancel();
  EXPECT_EQ(calls, (std::vector<std::string>{"vibrate 40", "vibrate 80 at 128", "cancel"}));

  // Brings back the built-in vibrator that does nothing. It must happen before calls goes out of
  // scope, since Device outlives this test and would keep a vibrator pointing at a dead list.
  Device::SetVibrator(nullptr);
  EXPECT_FALSE(Device::vibrator().HasVibrator());
}

// Drops the line end, and gives an empty string if the file cannot be opened.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Checked against what the kernel reports through /proc, a source the code does not read.
TEST(SystemInfo, MatchesWhatTheKernelReports) {
  // The screen facts are handed in rather than measured, so the values below must come back
  // exactly.
  Device::SetScreen(1080, 1920, 440.0f);
  const Platform::SystemInfo info = Device::systemInfo();
  EXPECT_EQ(info.osName, "Linux");
  EXPECT_EQ(info.osVersion, FirstLine("/proc/sys/kernel/osrelease"));
  // rfind with position 0 can match only at the start, so this asks for a prefix and allows more
  // text after the version.
  EXPECT_EQ(info.operatingSystem.rfind("Linux " + info.osVersion, 0), 0u) << info.operatingSystem;
  EXPECT_FALSE(info.deviceModel.empty());
  EXPECT_EQ(info.deviceName, FirstLine("/proc/sys/kernel/hostname"));
  EXPECT_GE(info.processorCount, 1);

  std::ifstream meminfo("/proc/meminfo");
  std::string label;
  int64_t kilobytes = 0;
  meminfo >> label >> kilobytes;
  ASSERT_EQ(label, "MemTotal:");
  // The kernel gives kilobytes; dividing by 1024 gives megabytes, and the margin of 1 allows for
  // rounding to a whole number.
  EXPECT_NEAR(static_cast<double>(info.systemMemoryMB), kilobytes / 1024.0, 1.0);

  EXPECT_EQ(info.screenWidth, 1080);
  EXPECT_EQ(info.screenHeight, 1920);
  EXPECT_EQ(info.screenDpi, 440.0f);
  // Clears the shared screen values so that later tests do not see them.
  Device::SetScreen(0, 0, 0.0f);
}

}  // namespace
