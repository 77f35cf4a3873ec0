/*
 * Drives the start-up loader through stepped frames and checks action order, error logging, frame
 * settings, log lines and text downloads. Most tests register actions, downloads or completion
 * handlers, then call StartLoader, and step until the effects show in the recorded events, the
 * texts or the preferences. Registration comes first because a completion handler added after
 * loading has ended is not called. The download tests add a real HTTP server on its own thread, so
 * they deal with two clocks: frame time, which moves by stepping, and wall-clock time, which the
 * server needs to answer.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "SceneFixture.h"
#include "WallClockOnFrames.h"
#include "framework/core/Core.h"
#include "framework/net/Http.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/time/Time.h"
#include "services/loader/Loader.h"

namespace {

using Infrastructure::Loader;
using Platform::Task;

class LoaderTest : public KelTest::SceneFixture {
 protected:
  LoaderTest() {
    Platform::Log::AddListener([this](const Platform::LogEntry& e) {
      if (e.type == Platform::LogType::Exception)
        exceptions.push_back(e.message);
    });
  }

  /// An action that notes when it starts and ends, waiting `frames` in between.
  std::function<Task<>()> Recorded(std::string name, int frames = 0) {
    // Captures live in the closure object, not in the coroutine frame, so the returned function
    // has to outlive the task it starts. The name and frame count are copied because the arguments
    // of this call are gone by then.
    return [this, name, frames]() -> Task<> {
      events.push_back(name + ">");
      for (int i = 0; i < frames; ++i)
        co_await Platform::NextFrame();
      events.push_back("<" + name);
    };
  }

  void StartLoader() { Loader::OnRuntimeInitialize(); }

  std::vector<std::string> events;
  std::vector<std::string> exceptions;
};

TEST_F(LoaderTest, WithNothingRegisteredTheRoutineEndsOnItsFirstFrames) {
  StartLoader();
  Step(3);
  EXPECT_EQ(world().routineCount(), 0u);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(LoaderTest, ActionsRunByOrderOneAtATimeThenTheHandlersOnce) {
  // Registered from the highest order to the lowest, so the expected sequence cannot come from
  // registration order. "100" waits three frames and "990" none: if actions overlapped, "990>"
  // would be noted before "<100".
  Loader::AddPostloadAction(990, Recorded("990"));
  Loader::AddPostloadAction(100, Recorded("100", 3));
  Loader::AddPreloadAction(10, Recorded("10", 1));
  int raised = 0;
  Loader::OnLoadCompleted().Subscribe([&] {
    ++raised;
    events.push_back("completed");
  });
  StartLoader();
  Step(10);
  EXPECT_EQ(events,
            (std::vector<std::string>{"10>", "<10", "100>", "<100", "990>", "<990", "completed"}));
  EXPECT_EQ(raised, 1);

  int late = 0;
  Loader::OnLoadCompleted().Subscribe([&] { ++late; });
  Step(5);
  EXPECT_EQ(late, 0) << "a handler subscribed after completion never runs";
}

TEST_F(LoaderTest, FailingActionsAndHandlersAreLoggedAndTheRestStillRun) {
  // Has no co_await, so it is a plain function that throws during the call, before a task exists.
  // The next action is a coroutine that throws after one frame, so its error arrives through the
  // task instead.
  Loader::AddPostloadAction(20, []() -> Task<> { throw std::runtime_error("thrown on call"); });
  Loader::AddPostloadAction(30, []() -> Task<> {
    co_await Platform::NextFrame();
    throw std::runtime_error("faulted task");
  });
  Loader::AddPostloadAction(40, Recorded("40"));
  // Subscribed before the second handler, so the second one running shows that a throwing handler
  // does not cut off those after it.
  Loader::OnLoadCompleted().Subscribe([] { throw std::runtime_error("bad handler"); });
  Loader::OnLoadCompleted().Subscribe([&] { events.push_back("second handler"); });
  StartLoader();
  Step(6);
  EXPECT_EQ(events, (std::vector<std::string>{"40>", "<40", "second handler"}));
  ASSERT_EQ(exceptions.size(), 3u);
  EXPECT_NE(exceptions[0].find("thrown on call"), std::string::npos);
  EXPECT_NE(exceptions[1].find("faulted task"), std::string::npos);
  EXPECT_NE(exceptions[2].find("bad handler"), std::string::npos);
}

TEST_F(LoaderTest, OrderNumbersFarApartStillSortCorrectly) {
  // Comparing by subtraction would fail here: 2147483647 - (-2147483648) is 4294967295, which
  // wraps to -1 in 32 bits and would put max first.
  Loader::AddPostloadAction(std::numeric_limits<int>::max(), Recorded("max"));
  Loader::AddPostloadAction(std::numeric_limits<int>::min(), Recorded("min"));
  StartLoader();
  Step(4);
  EXPECT_EQ(events, (std::vector<std::string>{"min>", "<min", "max>", "<max"}));
}

TEST_F(LoaderTest, ComponentSetsFrameRateAndTimeScaleAndRunsAfterOrdinaryStarts) {
  // Starts from a value other than 1, so the check below shows that the loader resets the scale.
  // No frame is stepped, so both settings must be in place when StartLoader returns.
  Platform::Time::setTimeScale(0.25f);
  StartLoader();
  EXPECT_EQ(Platform::Time::targetFrameRate(), 60);
  EXPECT_EQ(Platform::Time::timeScale(), 1.0f);
  EXPECT_EQ(Platform::GameObject::Find("Loader")->GetComponent<Loader>()->ExecutionOrder(), 1000);
}

TEST_F(LoaderTest, VersionLinesComeInOrderAndPlainMessagesLoseTheirStackTraces) {
  std::vector<Platform::LogEntry> lines;
  Platform::Log::AddListener([&](const Platform::LogEntry& e) { lines.push_back(e); });
  Loader::OnRuntimeInitializeFirst();
  Platform::Log::Info("plain");
  Platform::Log::Warning("warned");
  // Two version lines plus the two messages logged here. The last two differ only in level: the
  // info line has no stack trace, the warning keeps its own.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].message, "Corvix version 7.1.2");
  EXPECT_EQ(lines[1].message, "Kelvane version 19.5.4");
  EXPECT_TRUE(lines[2].stackTrace.empty());
  EXPECT_FALSE(lines[3].stackTrace.empty());
}

/// A local server for the download tests; "/slow" answers only once released.
class DownloadServer {
 public:
  DownloadServer() {
    // Reads `body` on the server's thread without a lock, so a test has to set it before its
    // download can start.
    server_.Get("/text", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "text/plain");
    });
    server_.Get("/missing",
                [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // The predicate makes the order of request and release irrelevant: once release_ is true, a
      // later request passes straight through.
      released_.wait(lock, [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    // Closes each connection after one request, so no idle connection keeps a server worker busy
    // at shutdown.
    server_.set_keep_alive_max_count(1);
    // Binding before the thread starts means port_ is known by the time Url is used.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~DownloadServer() {
    // Has to come first: a "/slow" handler still waiting would keep the server thread from ending,
    // and join would hang.
    Release();
    server_.stop();
    thread_.join();
  }
  void Release() {
    std::lock_guard lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string body = "hello";

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

class LoaderDownloadTest : public LoaderTest {
 protected:
  LoaderDownloadTest() { Corvix::Http::Initialize(); }

  /// Steps frames with a little real time for the server until `done` or a bound.
  void StepUntil(const std::function<bool()>& done) {
    // Gives up after 2000 rounds, at least two seconds of real time, without reporting it, so
    // callers check the condition again afterwards.
    for (int i = 0; i < 2000 && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  DownloadServer server;
};

TEST_F(LoaderDownloadTest, TextsAreKeptAndMarkedChangedAgainstThePreviousRunsDigest) {
  const std::string key = std::string(Loader::kRequestKeyPrefix) + "same";
  // Plays the part of an earlier run that had received the same text: the digest of "hello" is
  // already stored when the download arrives.
  Platform::Prefs::SetString(key, Corvix::Core::ComputeMD5("hello", ""));
  Loader::AddDownload("same", server.Url("/text"));
  Loader::AddDownload("broken", server.Url("/missing"));
  bool completed = false;
  Loader::OnLoadCompleted().Subscribe([&] { completed = true; });
  StartLoader();
  StepUntil([&] { return completed; });
  ASSERT_TRUE(completed);

  EXPECT_EQ(Loader::GetDownloadedText("same", false), "hello");
  EXPECT_EQ(Loader::GetDownloadedText("same", true), std::nullopt) << "unchanged since last run";
  // An empty string means a registered download without a text, while nullopt means a name that
  // was not registered or, when only changed texts are asked for, an unchanged one.
  EXPECT_EQ(Loader::GetDownloadedText("broken", false), "") << "a failed download stays empty";
  EXPECT_EQ(Loader::GetDownloadedText("nobody", false), std::nullopt);
  EXPECT_FALSE(Platform::Prefs::HasKey(std::string(Loader::kRequestKeyPrefix) + "broken"));
}

TEST_F(LoaderDownloadTest, NewTextIsChangedAndItsDigestStored) {
  server.body = "\xEF\xBB\xBFnew text";
  Loader::AddDownload("fresh", server.Url("/text"));
  bool completed = false;
  Loader::OnLoadCompleted().Subscribe([&] { completed = true; });
  StartLoader();
  StepUntil([&] { return completed; });
  ASSERT_TRUE(completed);
  EXPECT_EQ(Loader::GetDownloadedText("fresh", true), "new text") << "the BOM is dropped";
  // The digest covers the text without its three BOM bytes, the same form that GetDownloadedText
  // returns.
  EXPECT_EQ(Platform::Prefs::GetString(std::string(Loader::kRequestKeyPrefix) + "fresh"),
            Corvix::Core::ComputeMD5("new text", ""));
}

TEST_F(LoaderDownloadTest, ASilentServerHoldsLoadingForFiveSecondsAtMost) {
  // While this is in place, stepping frames is enough to reach the download cap; in the next test,
  // without it, stepping past the cap on the frame clock does not end the wait.
  const KelTest::WallClockOnFrames frames(engine().clock());
  Loader::AddDownload("slow", server.Url("/slow"));
  // Stays at -1 if the postload action does not run, which fails the lower bound below. The action
  // marks the moment the loader stops waiting for downloads.
  float postloadAt = -1.0f;
  Loader::AddPostloadAction(50, [&]() -> Task<> {
    postloadAt = Platform::Time::realtimeSinceStartup();
    co_return;
  });
  StartLoader();
  StepSeconds(5.5);
  EXPECT_GE(postloadAt, 5.0f);
  EXPECT_LT(postloadAt, 5.2f);
  EXPECT_EQ(Loader::GetDownloadedText("slow", false), "");

  // The late answer still lands.
  server.Release();
  StepUntil([] { return Loader::GetDownloadedText("slow", false) == "late"; });
  // No digest was stored for this name, so the late text also counts as changed.
  EXPECT_EQ(Loader::GetDownloadedText("slow", true), "late");
}

TEST_F(LoaderDownloadTest, AnAnswerAfterTheFrameClockPassedTheCapStillCounts) {
  Loader::AddDownload("slow", server.Url("/slow"));
  bool completed = false;
  Loader::OnLoadCompleted().Subscribe([&] { completed = true; });
  StartLoader();
  // A headless run makes frames far faster than real time: well past the cap on the frame
  // clock, only a moment of wall-clock time has gone by, so loading still waits.
  while (Platform::Time::realtimeSinceStartup() < Loader::kDownloadCapSeconds + 1.0f)
    Step();
  EXPECT_FALSE(completed);
  server.Release();
  StepUntil([&] { return completed; });
  ASSERT_TRUE(completed);
  // The text tells what ended the wait: had the cap done it, as in the test above, this would
  // still be empty.
  EXPECT_EQ(Loader::GetDownloadedText("slow", false), "late");
}

}  // namespace
