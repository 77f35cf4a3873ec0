/*
 * Runs the console as a player would, with command lines, log calls, taps and simulated frames,
 * and checks what it logs, keeps and displays. The fixture enables the console and steps one frame
 * before each test, since the tests reach the live object through its static instance. Logged
 * lines first wait in a queue; passing frames or ShowPendingNow() move them into Console::Lines(),
 * so a test has to do one or the other before reading them. The probe commands record their calls
 * in one static list. The last three tests work on real files in the data and cache folders.
 */
#include "framework/console/Console.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OrdinaryUser.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"

namespace {

using Corvix::Console;
using Corvix::LogText;

// The list is static and so outlives a test; the fixture and the command table both empty it
// before they compare it.
struct Probe {
  static inline std::vector<std::string> calls;
  static void Take(int count, const std::string& word, bool flag, float scale) {
    // One joined string per call keeps the comparison short. std::to_string writes a float with
    // six decimals, so 2.5 is recorded as "2.500000".
    calls.push_back(std::to_string(count) + "|" + word + "|" + (flag ? "true" : "false") + "|" +
                    std::to_string(scale));
  }
  static void Ping() { calls.push_back("ping"); }
  // A double is a parameter type the console does not convert: "probe odd 3" ends in "Not a type
  // value!" and nothing is recorded.
  static void Odd(double) { calls.push_back("odd"); }
};
// Registered with capitals on purpose: help lists it as "probe take" and the typed "PROBE Take"
// finds it. The four names pair up with the parameters in order and appear in the usage text as
// count:int, word:string and so on.
KEL_CONSOLE_COMMAND(&Probe::Take, "Probe", "Take", "", "count", "word", "flag", "scale");
KEL_CONSOLE_COMMAND(&Probe::Ping, "probe", "ping", ": answers");
KEL_CONSOLE_COMMAND(&Probe::Odd, "probe", "odd", "", "when");

class ConsoleTest : public KelTest::UiFixture {
 protected:
  // The module is registered before the console is enabled, and the closing frame gives the
  // console one update before the test body runs.
  ConsoleTest() {
    Corvix::RegisterModule();
    Probe::calls.clear();
    Console::SetEnabled(true);
    Frame();
  }
  // Dereferences without a check, so call it only while the console is enabled.
  Console& console() { return *Console::instance(); }

  /// The lines shown, as the display writes them.
  static std::vector<std::string> Shown() {
    // VisualText() may differ from the stored text: a line repeated five times reads "(5) message"
    // here.
    std::vector<std::string> shown;
    for (const LogText& line : Console::Lines())
      shown.push_back(line.VisualText());
    return shown;
  }
  // Compares whole lines, so "(5) message" does not count as "message".
  static size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
  }
  // The offset is 0 at the oldest line and grows towards the newest one.
  float Offset() { return console().scrollbox->content->anchoredPosition().y; }
  float ViewHeight() { return console().scrollbox->viewport->rect().height; }
  // The largest useful offset is the part of the content that does not fit the view: content 500
  // high in a view of 300 gives 200. Content shorter than the view gives 0 instead of a negative
  // offset.
  float Bottom() {
    return std::max(0.0f, console().scrollbox->content->sizeDelta.y - ViewHeight());
  }
  // Moves the content directly, without a drag; the tests step a frame afterwards so that the line
  // elements catch up.
  void ScrollTo(float offset) { console().scrollbox->content->setAnchoredPosition({0.0f, offset}); }
};

// Every line is echoed first, exactly as typed, and then either runs or logs one reason why it did
// not.
TEST_F(ConsoleTest, CommandLinesAnswerAsTypedAndConvertTheirWords) {
  struct Case {
    const char* line;
    std::vector<std::string> logged;
    std::vector<std::string> calls;
  };
  // Bad words fall back instead of failing: "x" becomes 0, "yes" false and "1e" 0. Too few or too
  // many words is a mismatch for a command with parameters, while one without parameters ignores
  // the extras. A double space is not collapsed, so "probe  ping" matches no command.
  const Case cases[] = {
      {"help x", {"Execute: help x", "Command not found!"}, {}},
      {"game notif",
       {"Execute: game notif",
        "Mismatched parameters!\ngame notif (delayInSeconds) : Test local notification system"},
       {}},
      // A delay that is not a number is 0: the command itself refuses it.
      {"game notif soon", {"Execute: game notif soon", "Delay must be greater that 10 !"}, {}},
      {"save", {"Execute: save", "Nothing to execute!"}, {}},
      {"", {"Execute: ", "Nothing to execute!"}, {}},
      {"probe  ping", {"Execute: probe  ping", "Command not found!"}, {}},
      {"PROBE Take x Gems TRUE 2.5",
       {"Execute: PROBE Take x Gems TRUE 2.5"},
       {"0|Gems|true|2.500000"}},
      {"probe take 7 a yes 1e", {"Execute: probe take 7 a yes 1e"}, {"7|a|false|0.000000"}},
      {"probe take 1 2 3",
       {"Execute: probe take 1 2 3",
        "Mismatched parameters!\nprobe take count:int word:string flag:bool scale:float"},
       {}},
      {"probe take 1 a true 2 extra",
       {"Execute: probe take 1 a true 2 extra",
        "Mismatched parameters!\nprobe take count:int word:string flag:bool scale:float"},
       {}},
      {"probe ping and more words", {"Execute: probe ping and more words"}, {"ping"}},
      {"probe odd 3", {"Execute: probe odd 3", "Not a type value!"}, {}},
  };
  for (const Case& c : cases) {
    Probe::calls.clear();
    // A new capture for each case, so that its lines hold this command's output only.
    KelTest::LogCapture log;
    Console::RunCommand(c.line);
    EXPECT_EQ(log.Lines(), c.logged) << c.line;
    EXPECT_EQ(Probe::calls, c.calls) << c.line;
  }
}

TEST_F(ConsoleTest, HelpInAnyCaseListsEveryCommandOnce) {
  KelTest::LogCapture log;
  Console::RunCommand("HeLP");
  // The whole list is one log entry, and unlike other commands help is not echoed with "Execute:
  // ".
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string list = log.Lines()[0];
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(list.rfind("List of commands:\n", 0), 0u) << list;
  // The newlines at both ends make each entry match a full line, not part of a longer one. A
  // command with neither parameters nor description still has the space after its name.
  for (const char* entry :
       {"\nsave log \n", "\nclear cache \n", "\nclear data \n", "\npath data \n", "\npath cache \n",
        "\nprobe take count:int word:string flag:bool scale:float\n",
        "\ngame notif (delayInSeconds) : Test local notification system\n"}) {
    const size_t first = list.find(entry);
    EXPECT_NE(first, std::string::npos) << entry;
    // Searching again from one character past the first hit finds a second copy, if there is one.
    EXPECT_EQ(list.find(entry, first + 1), std::string::npos) << entry;
  }
}

TEST_F(ConsoleTest, LinesFromAnotherThreadArriveInOrderInTheirColours) {
  // The other thread only queues lines; they are shown from the test's own thread below.
  std::thread logger([] {
    for (int i = 0; i < 50; ++i)
      Platform::Log::Info("line " + std::to_string(i));
    Platform::Log::Warning("careful");
    Console::AddLog("from the sdk", {0.5f, 0.5f, 0.5f, 1.0f});
  });
  // Joining first guarantees that all lines are queued before the queue is emptied.
  logger.join();
  console().ShowPendingNow();
  // These pointers refer to the console's own lines, so nothing may add or clear lines while they
  // are in use.
  std::vector<const LogText*> ours;
  for (const LogText& line : Console::Lines()) {
    // Other parts of the program may have logged as well, so only the lines sent above are kept.
    // The warning is matched by its beginning because more text follows it.
    if (line.text.rfind("line ", 0) == 0 || line.text.rfind("careful", 0) == 0 ||
        line.text == "from the sdk")
      ours.push_back(&line);
  }
  // 50 numbered lines, one warning and one direct AddLog.
  ASSERT_EQ(ours.size(), 52u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(ours[i]->text, "line " + std::to_string(i));
    EXPECT_EQ(ours[i]->color, (Platform::Color{1, 1, 1, 1}));
  }
  // A warning carries its stack trace, in yellow.
  EXPECT_EQ(ours[50]->text.rfind("careful\n", 0), 0u);
  // The colour is 235/255 green and 4/255 blue, written as floats because the comparison is exact.
  EXPECT_EQ(ours[50]->color, (Platform::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
  EXPECT_EQ(ours[51]->color, (Platform::Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST_F(ConsoleTest, OnePendingLineIsShownEveryThirdFrame) {
  // Emptying the queue first keeps earlier lines from using up the frames counted below.
  console().ShowPendingNow();
  const size_t before = Console::Lines().size();
  for (int i = 0; i < 4; ++i)
    Console::AddLog("queued " + std::to_string(i), {1, 1, 1, 1});
  // Six frames at one line per three frames show two of the four lines, and the next six show the
  // other two.
  Frame(6);
  EXPECT_EQ(Console::Lines().size(), before + 2);
  EXPECT_EQ(Console::PendingCount(), 2u);
  Frame(6);
  EXPECT_EQ(Console::Lines().back().text, "queued 3");
}

TEST_F(ConsoleTest, RepeatsCollapseIntoOneCountedLineAndLongLinesAreCut) {
  for (int i = 0; i < 5; ++i)
    Platform::Log::Info("message");
  std::string longText;
  // Running through the alphabet keeps the text free of line breaks, so only the length limit can
  // split it.
  for (int i = 0; i < 31000; ++i)
    longText += static_cast<char>('a' + i % 26);
  Console::AddLog(longText, {1, 1, 1, 1});
  console().ShowPendingNow();
  const std::vector<std::string> shown = Shown();
  EXPECT_EQ(Count(shown, "(5) message"), 1u);
  EXPECT_EQ(Count(shown, "message"), 0u);
  ASSERT_EQ(Console::MaxTextLength(), 15000u);
  // Guards the subtraction below: with fewer than three lines the unsigned index would wrap
  // around.
  ASSERT_GE(shown.size(), 3u);
  // 31000 characters at 15000 per line leave a rest of 1000, and the expected order puts that
  // short piece ahead of the two full ones.
  const std::vector<size_t> tail{shown[shown.size() - 3].size(), shown[shown.size() - 2].size(),
                                 shown.back().size()};
  EXPECT_EQ(tail, (std::vector<size_t>{1000, 15000, 15000}));
}

TEST_F(ConsoleTest, NewLinesFollowTheBottomOnlyWhenTheViewIsThere) {
  // Enough rows to overflow the view; otherwise Bottom() would be 0 and following it would prove
  // nothing.
  for (int i = 0; i < 200; ++i)
    Console::AddLog("row " + std::to_string(i), {1, 1, 1, 1});
  console().ShowPendingNow();
  Frame();
  ASSERT_GT(Bottom(), 0.0f);
  EXPECT_FLOAT_EQ(Offset(), Bottom());
  // Only the lines in view have elements, and the newest is one of them.
  EXPECT_GT(console().LinesWithElements(), 0u);
  // With 200 rows stored, fewer than 60 elements shows that they are made for the visible part and
  // not for each line.
  EXPECT_LT(console().LinesWithElements(), 60u);
  EXPECT_TRUE(Console::Lines().back().visual);
  EXPECT_FALSE(Console::Lines().front().visual);

  // Scrolled to the top, the elements move to the oldest lines and the newest one loses its own.
  ScrollTo(0.0f);
  Frame();
  EXPECT_TRUE(Console::Lines().front().visual);
  EXPECT_FALSE(Console::Lines().back().visual);
  Console::AddLog("while reading", {1, 1, 1, 1});
  // Three frames are the time one queued line needs to appear.
  Frame(3);
  EXPECT_EQ(Console::Lines().back().text, "while reading");
  // The line has arrived, yet the offset has not moved: someone reading older lines is not pulled
  // away.
  EXPECT_FLOAT_EQ(Offset(), 0.0f);

  // Bottom() is computed again here, because the line just added made the content taller.
  ScrollTo(Bottom());
  Frame();
  Console::AddLog("at the bottom", {1, 1, 1, 1});
  Frame(3);
  EXPECT_EQ(Console::Lines().back().text, "at the bottom");
  // Bottom() now includes the new line, so equality means that the view moved along with it.
  EXPECT_FLOAT_EQ(Offset(), Bottom());
  EXPECT_TRUE(Console::Lines().back().visual);

  console().Clear();
  Frame();
  EXPECT_TRUE(Console::Lines().empty());
  EXPECT_FLOAT_EQ(Offset(), 0.0f);
  EXPECT_EQ(console().LinesWithElements(), 0u);
}

TEST_F(ConsoleTest, SwitchedOffAndOnItShowsEachLaterLineOnceAndKeepsItsLines) {
  Platform::Log::Info("before");
  // Shown before switching off, so that "before" is already a stored line and not a queued one.
  console().ShowPendingNow();
  Console::SetEnabled(false);
  EXPECT_FALSE(Console::Enabled());
  Platform::Log::Info("while off");
  // A frame passes while the console is off, so the two switches do not fall into the same frame.
  Frame();
  Console::SetEnabled(true);
  ASSERT_TRUE(Console::Enabled());
  Frame();
  Platform::Log::Info("after");
  console().ShowPendingNow();
  const std::vector<std::string> shown = Shown();
  EXPECT_EQ(Count(shown, "before"), 1u);
  EXPECT_EQ(Count(shown, "while off"), 0u);
  EXPECT_EQ(Count(shown, "after"), 1u);
  // Listening to the log twice after the restart would queue the line twice, and the two would
  // collapse into "(2) after".
  EXPECT_EQ(Count(shown, "(2) after"), 0u);
  KelTest::LogCapture log;
  Console::RunCommand("help");
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::string list = log.Lines()[0];
  // The first and the last occurrence are at the same place, so switching on again did not list
  // the command twice.
  EXPECT_EQ(list.find("\nsave log \n"), list.rfind("\nsave log \n"));
}

TEST_F(ConsoleTest, TheRunButtonRunsTheTypedLineOnceAndTheTabFoldsThePanel) {
  console().userInput->setText("probe ping");
  console().userInput->ActivateInputField();
  Frame();
  // The tap ends the editing too; only Enter would run the line from there.
  Tap(console().runButton->gameObject());
  EXPECT_EQ(Probe::calls, std::vector<std::string>{"ping"});
  console().userInput->ActivateInputField();
  Frame();
  // The second way to run a line: Enter while the field is being edited. The typed text is still
  // there, so the same command runs again.
  Platform::Input::InjectKey(Platform::KeyCode::Return);
  Frame(2);
  EXPECT_EQ(Probe::calls, (std::vector<std::string>{"ping", "ping"}));

  Tap(console().foldButton->gameObject());
  EXPECT_FALSE(console().panelShown());
  // The label names what the next tap does: "LOG" opens the folded panel, "HIDE" folds the open
  // one.
  EXPECT_EQ(console().foldLabel->text, "LOG");
  Tap(console().foldButton->gameObject());
  EXPECT_TRUE(console().panelShown());
  EXPECT_EQ(console().foldLabel->text, "HIDE");
}

TEST_F(ConsoleTest, TheFrameRateIsFramesOverTime) {
  struct Case {
    double frameTime;
    std::string label;
    Platform::Color colour;
  };
  // One rate for each colour: 60 is green, 20 yellow and 8 red.
  const Case cases[] = {
      {1.0 / 60.0, "FPS:\n60.0", {0, 1, 0, 1}},
      {1.0 / 20.0, "FPS:\n20.0", {1, 1, 0, 1}},
      {1.0 / 8.0, "FPS:\n8.0", {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Platform::EngineOptions options = DefaultOptions();
    options.frameTime = c.frameTime;
    // The frame time is a start option, so each case restarts the UI. The console is then enabled
    // again and its instance read anew, not kept from the previous round.
    RestartUi(options);
    Console::SetEnabled(true);
    // Past one half-second window, and not yet at the end of the second.
    StepSeconds(0.75);
    ASSERT_NE(Console::instance(), nullptr);
    EXPECT_EQ(Console::instance()->fpsLabel->text, c.label) << c.frameTime;
    EXPECT_EQ(Console::instance()->fpsLabel->color, c.colour) << c.frameTime;
  }
}

TEST_F(ConsoleTest, TheLabelsShowTheVersionTheGroupedDeviceIdAndTheMemory) {
  const std::string id = Console::DisplayDeviceID();
  // 32 characters in groups of four make eight groups with seven spaces between them, 39 in all.
  ASSERT_EQ(id.size(), 32u + 7u);
  // The spaces stand at 4, 9, 14 and so on up to 34.
  for (size_t i = 4; i < id.size(); i += 5)
    EXPECT_EQ(id[i], ' ') << id;
  // The hook receives the finished text and its result is what the label shows, so it must be set
  // before time is stepped.
  Console::OnDisplayInfo() = [](const std::string& text) { return "rewritten " + text; };
  StepSeconds(0.6);
  EXPECT_EQ(console().infoLabel->text,
            "rewritten Ver: " + Platform::Application::version() + "\nId: " + id);
  const std::string system = console().systemInfo->text;
  EXPECT_EQ(system.rfind("GPU Memory: 0 - System Memory: ", 0), 0u) << system;
  EXPECT_NE(system.find("\nTotalReservedMemory: "), std::string::npos) << system;
  // The GPU figure is expected to be 0 in this setup, but the system memory has to be a real
  // amount.
  EXPECT_EQ(system.find("System Memory: 0\n"), std::string::npos) << system;
}

TEST_F(ConsoleTest, SaveLogWritesTheShownLinesWithWindowsLineEnds) {
  Platform::Log::Info("alpha");
  Platform::Log::Info("beta");
  Platform::Log::Info("beta");
  console().ShowPendingNow();
  // Built before SaveLog() runs, since saving logs a line of its own that is not part of the file.
  std::string expected;
  for (const std::string& line : Shown())
    expected += line + "\r\n";
  KelTest::LogCapture log;
  Console::SaveLog();
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(Platform::Application::temporaryCachePath())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("log", 0) == 0 && entry.path().extension() == ".txt")
      files.push_back(entry.path());
  }
  // Relies on the cache folder holding no log file from an earlier run.
  ASSERT_EQ(files.size(), 1u);
  // Drops the three letters of "log" and leaves the number.
  const std::string digits = files[0].stem().string().substr(3);
  EXPECT_EQ(digits.size(), 18u);  // ticks since year 1 are 18 digits in this century
  EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), ::isdigit));
  // Binary mode keeps "\r\n" as it is on platforms that would otherwise translate it.
  std::ifstream in(files[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), expected);
  // Repeats are saved in their collapsed form, with the count.
  EXPECT_NE(text.str().find("alpha\r\n(2) beta\r\n"), std::string::npos);
  // Named relative to the data folder, as every log line names the player's files.
  EXPECT_EQ(log.Lines().at(0), "Saved to cache/" + files[0].filename().string());
}

TEST_F(ConsoleTest, ClearDataLeavesNothingBehind) {
  const std::filesystem::path data = Platform::Application::persistentDataPath();
  const std::filesystem::path cache = Platform::Application::temporaryCachePath();
  // A nested folder, a file at the top and a file in the cache, so that the clearing has to go
  // down into folders and cover both places.
  std::filesystem::create_directories(data / "saves" / "deep");
  std::ofstream(data / "saves" / "deep" / "slot.json") << "{}";
  std::ofstream(data / "profile.dat") << "x";
  std::ofstream(cache / "video.mp4") << "y";
  Platform::Prefs::SetInt("kept", 1);
  Platform::Prefs::Save();
  KelTest::LogCapture log;
  Console::RunCommand("clear data");
  // Collecting the paths, not just counting them, lets a failure name what was left.
  std::vector<std::string> left;
  for (const std::filesystem::path& folder : {data, cache}) {
    // Clearing may remove the folder itself, and iterating over a missing folder would throw.
    if (!std::filesystem::exists(folder))
      continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      left.push_back(entry.path().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_FALSE(Platform::Prefs::HasKey("kept"));
  // The data command clears the cache as well, and reports it first.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"Execute: clear data", "Cache Cleared", "Data Cleared"}));
}

TEST_F(ConsoleTest, ClearDataGoesOnPastWhatItCannotRemove) {
  const std::filesystem::path data = Platform::Application::persistentDataPath();
  // The names sort to either side of "gone.txt", so a walk in name order meets the locked folder
  // first and still has work after it.
  std::filesystem::create_directories(data / "a_locked");
  std::filesystem::create_directories(data / "z_after" / "deep");
  std::ofstream(data / "a_locked" / "kept.txt") << "k";
  std::ofstream(data / "z_after" / "deep" / "gone.txt") << "g";
  std::ofstream(data / "gone.txt") << "g";
  // Permission bits do not hold back a superuser, so the body runs as an ordinary user; otherwise
  // the locked file could be deleted after all.
  KelTest::RunAsOrdinaryUser(
      [&] {
        // Nothing inside can be removed while the folder itself cannot be written.
        std::filesystem::permissions(data / "a_locked", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
        // One folder that fails must not end the work: the locked file stays, while the other file
        // and the whole "z_after" tree go.
        Console::ClearData();
        EXPECT_TRUE(std::filesystem::exists(data / "a_locked" / "kept.txt"));
        EXPECT_FALSE(std::filesystem::exists(data / "gone.txt"));
        EXPECT_FALSE(std::filesystem::exists(data / "z_after"));
      },
      {data});
}

}  // namespace
