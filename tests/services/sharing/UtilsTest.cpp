// The sharing doors as the SDK sees them, the rating answer that reaches only its newest caller
// once, and the screenshot share: its own capture, complete, shared once, never after a scene
// change.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/device/Application.h"
#include "platform/files/Files.h"
#include "platform/native/Native.h"
#include "platform/render/ScreenCapture.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"
#include "services/sharing/ShareScreenshoter.h"
#include "services/sharing/Utils.h"

namespace {

namespace fs = std::filesystem;
using Infrastructure::Utils;
using Platform::CaptureStatus;

// Common ground for the sharing tests: both modules registered and the bridge running on a fake
// SDK. Tests run a sharing call or console command and then read back what the fake recorded.
class UtilsTest : public KelTest::SceneFixture {
 protected:
  UtilsTest() {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();
  }

  // The arguments of each shareFile call, path first and text second, in the order the SDK
  // received them.
  std::vector<std::vector<std::string>> Shared() const {
    std::vector<std::vector<std::string>> found;
    for (const auto& call : fake->Calls("shareFile"))
      found.push_back(call.args);
    return found;
  }

  // Compares whole lines, so a changed prefix or any added text counts as not logged.
  static bool Logged(const KelTest::LogCapture& log, const std::string& line) {
    for (const std::string& l : log.Lines()) {
      if (l == line)
        return true;
    }
    return false;
  }

  std::shared_ptr<KelTest::FakeServices> fake;
};

TEST_F(UtilsTest, TheShareCommandsReachTheSdkWithTheirLogLines) {
  struct Case {
    const char* name;
    const char* help;
    std::vector<Corvix::ConsoleArg> args;
    const char* method;
    std::vector<std::string> sent;
    const char* logLine;
  };
  const Case cases[] = {
      {"text",
       "(text) : Test share funtion with a text",
       {std::string("hi")},
       "shareText",
       {"hi"},
       "[Utils] ShareText hi"},
      {"log", ": Test share log", {}, "shareLog", {}, "[Utils] ShareLog"},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, as the assertions below do not mention it.
    SCOPED_TRACE(c.name);
    KelTest::LogCapture log;
    const Corvix::ConsoleCommand* command = Corvix::ConsoleCommands::Find("share", c.name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->help, c.help);
    command->invoke(c.args);
    // Each method is called by one case only, so a single call over the whole life of the fake is
    // enough.
    ASSERT_EQ(fake->Calls(c.method).size(), 1u);
    EXPECT_EQ(fake->Calls(c.method)[0].args, c.sent);
    EXPECT_TRUE(Logged(log, c.logLine));
  }
  // The path contains a space and must reach the SDK unchanged, without quoting or escaping.
  Utils::ShareFile("/data/a b.png", "look");
  ASSERT_EQ(Shared().size(), 1u);
  EXPECT_EQ(Shared()[0], (std::vector<std::string>{"/data/a b.png", "look"}));

  const Corvix::ConsoleCommand* screenshot = Corvix::ConsoleCommands::Find("share", "screenshot");
  ASSERT_NE(screenshot, nullptr);
  EXPECT_EQ(screenshot->help, "(description) : Test sharing screenshot with a description!");
  ASSERT_EQ(screenshot->params.size(), 1u);
  EXPECT_EQ(screenshot->params[0].type, Corvix::ConsoleParamType::String);
  screenshot->invoke({std::string("hi")});
  // No step follows, so this shows only that the command creates the waiting object; the capture
  // itself is tested further down.
  EXPECT_NE(world().Find("ShareScreenshoter"), nullptr);
}

TEST_F(UtilsTest, OnlyTheNewestRatingCallbackGetsTheAnswerAndOnlyOnce) {
  std::vector<std::string> answers;
  Utils::ShowRateus([&](bool ok) { answers.push_back(ok ? "first true" : "first false"); });
  // Takes the place of the first callback. Both requests still reach the SDK, but its one answer
  // goes to the second caller.
  Utils::ShowRateus([&](bool ok) { answers.push_back(ok ? "second true" : "second false"); });
  EXPECT_EQ(fake->Calls("show").size(), 2u);
  Platform::Native::SendMessage("Sablefin", "OnRateAppResult", "true");
  Step(2);
  EXPECT_EQ(answers, std::vector<std::string>{"second true"});
  // The callback is dropped once it has been answered, so this second message finds nobody.
  Platform::Native::SendMessage("Sablefin", "OnRateAppResult", "false");
  Step(2);
  EXPECT_EQ(answers, std::vector<std::string>{"second true"}) << "a late answer reaches nothing";
}

// Captures stand in for the engine's: the test decides when each one's file is complete.
class ShareScreenshotTest : public UtilsTest {
 protected:
  // One capture asked of the engine. The status is shared with the code that waits for it, which
  // lets a test finish or fail the capture whenever it likes.
  struct Request {
    fs::path path;
    int superSize;
    std::shared_ptr<CaptureStatus> status;
  };

  ShareScreenshotTest() {
    // Only records the request and returns a status that is still open; no file is written here.
    // The handler keeps a pointer to this fixture and must not be called after it is gone.
    engine().SetCaptureHandler([this](const fs::path& path, int superSize) {
      auto status = std::make_shared<CaptureStatus>(path);
      requests.push_back({path, superSize, status});
      return status;
    });
  }

  /// The writer's work: the whole file under its name, then the status.
  static void Complete(const Request& request, const std::string& bytes) {
    // If the write fails, ASSERT leaves only this helper: the status stays open and the calling
    // test goes on, already marked as failed.
    ASSERT_TRUE(Platform::Files::WriteFileAtomically(request.path, bytes));
    request.status->MarkWritten();
  }

  // The file name is fixed, so a new capture replaces the picture of the last one.
  std::string Path() const {
    return (fs::path(Platform::Application::persistentDataPath()) / "kel.png").string();
  }

  std::vector<Request> requests;
};

// Neither the picture an earlier capture left nor a half-written temporary file is taken:
// only this capture's complete file is.
TEST_F(ShareScreenshotTest, SharesOnlyItsOwnCompleteCapture) {
  KelTest::LogCapture log;
  ASSERT_TRUE(Platform::Files::WriteFileAtomically(Path(), "an earlier capture"));
  Utils::ShareScreenshot("hi");
  Step();
  ASSERT_EQ(requests.size(), 1u) << "captured at the end of the first frame";
  EXPECT_EQ(requests[0].path.string(), Path());
  EXPECT_EQ(requests[0].superSize, 2);
  EXPECT_TRUE(Logged(log, "[Utils] Capturing screenshot into kel.png"));  // data-relative

  std::ofstream(Path() + ".tmp-1-1") << "\x89PNG half";
  // A full second with the old picture and the partial file present, but with the status open,
  // must not trigger the share.
  StepSeconds(1.0);
  EXPECT_TRUE(Shared().empty());
  EXPECT_NE(world().Find("ShareScreenshoter"), nullptr) << "still waiting";

  Complete(requests[0], "this capture");
  // Gives the waiting object a moment to notice the status; it is not expected to share within
  // Complete itself.
  StepSeconds(0.15);
  ASSERT_EQ(Shared().size(), 1u);
  EXPECT_EQ(Shared()[0], (std::vector<std::string>{Path(), "hi"}));
  EXPECT_EQ(Platform::Files::ReadFile(Path()), "this capture");
  EXPECT_EQ(world().Find("ShareScreenshoter"), nullptr) << "the object removes itself";
  // Runs on for a while to show that neither a second share nor a second capture follows.
  StepSeconds(0.5);
  EXPECT_EQ(Shared().size(), 1u);
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ShareScreenshotTest, TwoCallsInARowEachShareOnceWhenTheirOwnCaptureIsWritten) {
  Utils::ShareScreenshot("one");
  Utils::ShareScreenshot("two");
  Step();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, requests[1].path) << "one file name for every capture";

  // Finished in reverse order on purpose. Both captures use one path, so a share that looked at
  // the file instead of its own status would send "one" here as well.
  Complete(requests[1], "second");
  StepSeconds(0.15);
  EXPECT_EQ(Shared(), (std::vector<std::vector<std::string>>{{Path(), "two"}}));
  Complete(requests[0], "first");
  StepSeconds(0.15);
  // The paths are equal, so only the texts tell which call was shared, and the order follows
  // completion, not the calls.
  EXPECT_EQ(Shared(), (std::vector<std::vector<std::string>>{{Path(), "two"}, {Path(), "one"}}));
  StepSeconds(0.5);
  EXPECT_EQ(Shared().size(), 2u);
}

TEST_F(ShareScreenshotTest, ASceneChangeBeforeTheCaptureEndsTheShare) {
  Utils::ShareScreenshot("gone");
  Step();
  ASSERT_EQ(requests.size(), 1u);
  // Removes the waiting object while its capture is still open. The request list keeps the status
  // alive, so completing it afterwards is valid and simply finds nobody waiting.
  world().UnloadScene();
  Complete(requests[0], "written after the change");
  StepSeconds(0.5);
  EXPECT_TRUE(Shared().empty());
  EXPECT_EQ(world().Find("ShareScreenshoter"), nullptr);
}

TEST_F(ShareScreenshotTest, AFailedCaptureSharesNothingAndSaysWhy) {
  KelTest::LogCapture log;
  Utils::ShareScreenshot("hi");
  Step();
  ASSERT_EQ(requests.size(), 1u);
  // No file is written in this case; the reason given here has to appear word for word at the end
  // of the log line.
  requests[0].status->MarkFailed("the disk is full");
  StepSeconds(0.15);
  EXPECT_TRUE(Shared().empty());
  EXPECT_TRUE(Logged(log, "[Utils] No screenshot to share: the disk is full"));
  // The object must remove itself after a failure just as after a share, or it would stay in the
  // scene.
  EXPECT_EQ(world().Find("ShareScreenshoter"), nullptr);
}

// Without the stand-in: a headless run has no pixels to capture.
TEST_F(UtilsTest, AHeadlessRunSharesNoScreenshotAndSaysWhy) {
  KelTest::LogCapture log;
  Utils::ShareScreenshot("hi");
  StepSeconds(0.3);
  EXPECT_TRUE(Shared().empty());
  bool said = false;
  // Only the beginning of the line is compared, so the rest of the engine's reason may change
  // freely.
  for (const std::string& line : log.Lines())
    said = said || line.rfind("[Utils] No screenshot to share: nothing is drawn", 0) == 0;
  EXPECT_TRUE(said);
  EXPECT_EQ(world().Find("ShareScreenshoter"), nullptr);
}

}  // namespace
