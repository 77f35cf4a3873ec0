/*
 * Sends requests from a download client to a local server and checks callbacks, retries, time
 * limits and log lines. The fixture sets up the client, collects log messages and gives the server
 * its routes. The tests then step frames, since the client's work goes on as frames pass, and stop
 * once a callback has counted itself. Two clocks matter: retry pauses run on scaled game time,
 * while a request's time limit runs on real time. The step helpers differ in how much real time
 * they give the server per frame. The last test runs without a client.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LocalServer.h"
#include "SceneFixture.h"
#include "framework/net/Http.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"

namespace {

using Corvix::Http;
using Status = Corvix::Http::Status;

/// What one request's callbacks received, and when.
struct Outcome {
  int calls = 0;
  Status status = Status::Ready;
  std::optional<std::string> text;
  float gameTime = -1.0f;
  float unscaledTime = -1.0f;

  Http::CompletedTextCallback Callback() {
    // The callback keeps a pointer to this object, so an Outcome must stay in place until its
    // request is finished. There is no lock, so the callback has to run on the test's own thread.
    return [this](Status s, const std::optional<std::string>& t) {
      ++calls;
      status = s;
      text = t;
      gameTime = Platform::Time::time();
      unscaledTime = Platform::Time::unscaledTime();
    };
  }
};

class HttpTest : public KelTest::SceneFixture {
 protected:
  HttpTest() {
    Http::Initialize();
    // The listener writes to logs for as long as it is registered, and the destructor takes it off
    // before logs is destroyed.
    listener = Platform::Log::AddListener(
        [this](const Platform::LogEntry& entry) { logs.push_back(entry.message); });

    auto& s = server.server();
    s.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_header("Set-Cookie", "session=cookie-secret-42");
      res.set_content("hello", "text/plain");
    });
    s.Get("/bom", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("\xEF\xBB\xBFhello", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    s.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    s.Get("/flaky", [this](const httplib::Request& req, httplib::Response& res) {
      // Recorded before the count is read, so the request counts itself: hits 1 and 2 get a 500
      // and the third gets the text. The count covers the whole server, so a test using this route
      // must not record other requests first.
      server.Record(req);
      if (server.hits() <= 2) {
        res.status = 500;
        return;
      }
      res.set_content("third time", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      // Keeps the request unanswered until the test calls Release.
      server.Hold();
      res.set_content("slow", "text/plain");
    });
    s.Get("/late", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      res.set_content("late", "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_content(req.body, "application/json");
    });
    started = server.Start();
  }

  ~HttpTest() override { Platform::Log::RemoveListener(listener); }

  /// Steps frames with a little real time for the server until `done`, within a bound.
  void StepUntil(const std::function<bool()>& done) {
    // The bound is 3000 frames, which is 50 s of game time and at least 3 s of real time. Running
    // out is not reported here; the caller's own checks then fail.
    for (int i = 0; i < 3000 && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  /// Steps frames as fast as a headless run does, until `done` or `seconds` of wall-clock time.
  void StepFlatOut(const std::function<bool()>& done, double seconds) {
    const Platform::WallDeadline bound(seconds);
    // There is no sleep, so game time races ahead of real time and only the wall clock can bound
    // the wait.
    while (!done() && !bound.Passed())
      Step();
  }

  /// Steps `frames` frames, giving the server real time as well.
  void StepSlowly(int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::string AllLogs() const {
    std::string all;
    // The rule between entries begins with a newline, so a searched piece that ends in a newline
    // also matches at the end of an entry.
    for (const auto& line : logs)
      all += line + "\n----\n";
    return all;
  }
  bool Logged(const std::string& piece) const { return AllLogs().find(piece) != std::string::npos; }

  KelTest::LocalServer server;
  bool started = false;
  int listener = 0;
  std::vector<std::string> logs;
};

TEST_F(HttpTest, InitializeMakesOnePersistentInternetObject) {
  Http* first = Http::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&Http::Initialize(), first) << "a second call keeps the same client";
  Platform::GameObject* internet = Platform::GameObject::Find("Internet");
  ASSERT_NE(internet, nullptr);
  EXPECT_EQ(internet->GetComponent<Http>(), first);
  EXPECT_TRUE(internet->persistent());
  world().UnloadScene();
  EXPECT_EQ(Http::instance(), first) << "it survives scene changes";
}

TEST_F(HttpTest, TextArrivesAndBothSidesAreLoggedWithCredentialsMasked) {
  ASSERT_TRUE(started);
  Outcome outcome;
  const std::string url = server.Url("/text");
  // Without post data the request goes out as a GET; the echo test passes some and gets a POST.
  Http::DownloadText(url, std::nullopt,
                     Http::Header{{"Authorization", "Bearer header-secret-7"}, {"X-Mode", "fast"}},
                     outcome.Callback(), nullptr);
  StepUntil([&] { return outcome.calls > 0; });

  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, Status::Done);
  EXPECT_EQ(outcome.text, "hello");

  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer header-secret-7")
      << "masking is for the log only";
  EXPECT_EQ(seen[0].headers.find("Accept")->second, "*/*");
  EXPECT_EQ(seen[0].headers.find("Cache-Control")->second, "no-cache, no-store, must-revalidate");
  EXPECT_EQ(seen[0].headers.find("X-Mode")->second, "fast");

  EXPECT_TRUE(Logged("\nGET " + url + "\nHeader: {Authorization: ***, X-Mode: fast}\n"))
      << AllLogs();
  EXPECT_TRUE(Logged("\nDownloaded 5 Bytes from GET " + url + "\nResponseCode: 200\nHeader: {"))
      << AllLogs();
  EXPECT_TRUE(Logged("Set-Cookie: ***")) << AllLogs();
  EXPECT_TRUE(Logged("\nError: No error\nhello\n")) << AllLogs();
  // The secrets must be missing from the whole log, not just masked in the header lines.
  EXPECT_FALSE(Logged("header-secret-7")) << AllLogs();
  EXPECT_FALSE(Logged("cookie-secret-42")) << AllLogs();
}

TEST_F(HttpTest, PostDataGoesOutAsJsonAndIsLogged) {
  ASSERT_TRUE(started);
  std::optional<std::string> text;
  int calls = 0;
  const std::string url = server.Url("/echo");
  Http::DownloadText(url, R"({"level":3})", [&](const std::optional<std::string>& t) {
    ++calls;
    text = t;
  });
  StepUntil([&] { return calls > 0; });

  EXPECT_EQ(calls, 1);
  EXPECT_EQ(text, R"({"level":3})");
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, R"({"level":3})");
  EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json");
  EXPECT_TRUE(Logged("\nPOST " + url + "\nPostData:{\"level\":3}\n")) << AllLogs();
}

TEST_F(HttpTest, TextCallersGetTheBodyWithoutByteOrderMarkAndEmptyNotNone) {
  ASSERT_TRUE(started);
  struct Case {
    std::string path;
    std::string text;
  };
  // An empty body must arrive as an empty string, because none is how a text caller learns of a
  // failure. The plain route shows that a body without the mark is left as it is.
  for (const Case& c : {Case{"/bom", "hello"}, Case{"/empty", ""}, Case{"/text", "hello"}}) {
    SCOPED_TRACE(c.path);
    Outcome outcome;
    Http::DownloadText(server.Url(c.path), std::nullopt, std::nullopt, outcome.Callback(), nullptr);
    StepUntil([&] { return outcome.calls > 0; });
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.status, Status::Done);
    ASSERT_TRUE(outcome.text.has_value());
    EXPECT_EQ(*outcome.text, c.text);
  }
}

TEST_F(HttpTest, BodyCallersGetTheAnswerAsReceived) {
  ASSERT_TRUE(started);
  int calls = 0;
  Status status = Status::Ready;
  Http::Response response;
  Http::Download(server.Url("/bom"), [&](Status s, const Http::Response& r) {
    ++calls;
    status = s;
    // Kept past the callback, so the response must stay valid after the request is done.
    response = r;
  });
  StepUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(status, Status::Done);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->responseCode(), 200);
  // The three mark bytes are still there: 3 + 5 = 8 bytes, where the text callers above get 5.
  EXPECT_EQ(response->bytes(), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(HttpTest, OneEffortFailsOnceWithNoneAndNoPause) {
  ASSERT_TRUE(started);
  struct Case {
    std::string url;
    Status status;
    size_t hits;
  };
  const std::vector<Case> cases = {
      {server.Url("/missing"), Status::ServerError, 1},
      {KelTest::LocalServer::ClosedPortUrl("/gone"), Status::NetworkError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The server lives through both cases, so hits are compared by difference: the second case
    // starts at 1 and must add 0.
    const size_t hitsBefore = server.hits();
    Outcome outcome;
    int bodyCalls = 0;
    bool bodyWasNone = false;
    auto request = std::make_shared<Http::Request>();
    request->url = c.url;
    request->onCompletedText = outcome.Callback();
    request->onCompleted = [&](Status, const Http::Response& r) {
      ++bodyCalls;
      bodyWasNone = r == nullptr;
    };
    const float startedAt = Platform::Time::time();
    Http::instance()->Download(request);
    StepUntil([&] { return outcome.calls > 0; });

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(request->status, c.status);
    EXPECT_FALSE(outcome.text.has_value());
    EXPECT_EQ(bodyCalls, 1);
    EXPECT_TRUE(bodyWasNone);
    EXPECT_LT(outcome.gameTime - startedAt, 1.0f) << "no retry pause with a single effort";

    // 150 frames are 2.5 s of game time, longer than the one-second retry pause, so a second
    // attempt or callback would have shown up.
    StepSlowly(150);
    EXPECT_EQ(outcome.calls, 1) << "the callback runs exactly once";
    EXPECT_EQ(bodyCalls, 1);
    EXPECT_EQ(server.hits() - hitsBefore, c.hits) << "a single attempt";
  }
}

TEST_F(HttpTest, TextOnlyCallersGetNoneForEitherFailure) {
  ASSERT_TRUE(started);
  std::vector<std::optional<std::string>> texts;
  const auto keep = [&](const std::optional<std::string>& t) { texts.push_back(t); };
  Http::DownloadText(server.Url("/missing"), keep);
  Http::DownloadText(KelTest::LocalServer::ClosedPortUrl(), keep);
  StepUntil([&] { return texts.size() == 2; });
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_FALSE(texts[0].has_value());
  EXPECT_FALSE(texts[1].has_value());
}

TEST_F(HttpTest, RetriesAfterOneSecondPausesUntilTheServerAnswers) {
  ASSERT_TRUE(started);
  Outcome outcome;
  auto request = std::make_shared<Http::Request>();
  request->url = server.Url("/flaky");
  request->efforts = 3;
  request->onCompletedText = outcome.Callback();
  const float startedAt = Platform::Time::time();
  Http::instance()->Download(request);
  // Download counts the attempt off at once, before a frame is stepped: 3 efforts become 2.
  EXPECT_EQ(request->status, Status::Downloading);
  EXPECT_EQ(request->efforts, 2) << "one attempt is under way";

  // The hit is recorded before the answer is sent, so the status has to be watched as well;
  // otherwise the request could still be Downloading.
  StepUntil([&] { return server.hits() == 1 && request->status != Status::Downloading; });
  EXPECT_EQ(request->status, Status::ServerError) << "between attempts it shows the last failure";
  StepUntil([&] { return outcome.calls > 0; });

  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, Status::Done);
  EXPECT_EQ(outcome.text, "third time");
  EXPECT_EQ(server.hits(), 3u);
  EXPECT_EQ(request->status, Status::Done);
  EXPECT_EQ(request->efforts, 0);
  EXPECT_GE(outcome.gameTime - startedAt, 2.0f) << "two one-second pauses";
}

TEST_F(HttpTest, ASuccessUsesUpTheRemainingEfforts) {
  ASSERT_TRUE(started);
  Outcome outcome;
  auto request = std::make_shared<Http::Request>();
  request->url = server.Url("/text");
  request->efforts = 3;
  request->onCompletedText = outcome.Callback();
  Http::instance()->Download(request);
  StepUntil([&] { return outcome.calls > 0; });
  StepSlowly(150);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, Status::Done);
  EXPECT_EQ(request->efforts, 0);
  EXPECT_EQ(server.hits(), 1u);
}

TEST_F(HttpTest, RetryPausesRunOnGameTime) {
  ASSERT_TRUE(started);
  Outcome outcome;
  Http::DownloadText(server.Url("/flaky"), std::nullopt, std::nullopt, outcome.Callback(), nullptr,
                     0, 3);
  StepUntil([&] { return server.hits() == 1; });
  // Slowed once the first attempt has reached the server, so that both pauses fall under the new
  // scale: 2 / 0.25 = 8 s unscaled, less 0.1 s of slack.
  Platform::Time::setTimeScale(0.25f);
  const float unscaledAt = Platform::Time::unscaledTime();
  StepUntil([&] { return outcome.calls > 0; });
  Platform::Time::setTimeScale(1.0f);
  EXPECT_EQ(outcome.status, Status::Done);
  EXPECT_GE(outcome.unscaledTime - unscaledAt, 2.0f / 0.25f - 0.1f)
      << "at quarter speed two game seconds take eight real ones";
}

TEST_F(HttpTest, NoEffortsMeansNoAttemptAndNoCallback) {
  ASSERT_TRUE(started);
  for (int efforts : {0, -2}) {
    SCOPED_TRACE(efforts);
    Outcome outcome;
    Http::DownloadText(server.Url("/text"), std::nullopt, std::nullopt, outcome.Callback(), nullptr,
                       0, efforts);
    // 90 frames are 1.5 s of game time, enough for a one-second retry pause to pass.
    StepSlowly(90);
    EXPECT_EQ(outcome.calls, 0);
  }
  EXPECT_EQ(server.hits(), 0u);
}

TEST_F(HttpTest, ATimedOutAttemptIsAbortedAndRetriedLikeAnyFailure) {
  ASSERT_TRUE(started);
  Outcome outcome;
  std::vector<float> progress;
  auto request = std::make_shared<Http::Request>();
  request->url = server.Url("/slow");
  // The route never answers here, as Release is not called. Two attempts of one real second each
  // and a pause of 60 frames between them fit within StepUntil's bound of at least 3 s.
  request->timeout = 1;
  request->efforts = 2;
  request->onCompletedText = outcome.Callback();
  request->onProgress = [&](float p) { progress.push_back(p); };
  // Measured on the wall clock, because the time limit counts real seconds whatever the frame
  // clock says.
  const double startedAt = Platform::WallClock::Now();
  Http::instance()->Download(request);
  StepUntil([&] { return outcome.calls > 0; });
  const double waited = Platform::WallClock::Now() - startedAt;

  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, Status::NetworkError);
  EXPECT_FALSE(outcome.text.has_value());
  EXPECT_EQ(server.hits(), 2u) << "the time-out used up one effort, the second was made";
  EXPECT_GE(waited, 2.0) << "two full wall-clock seconds of waiting";
  EXPECT_TRUE(Logged("\nResponseCode: 0\nHeader: {}\nError: Request aborted\n")) << AllLogs();
  EXPECT_GE(progress.size(), 120u) << "progress is reported every frame of both waits";
  for (float p : progress) {
    EXPECT_GE(p, 0.0f);
    EXPECT_LE(p, 1.0f);
  }
}

TEST_F(HttpTest, AServerAnsweringInAFifthOfASecondMeetsAOneSecondLimitInAHeadlessRun) {
  ASSERT_TRUE(started);
  Outcome outcome;
  auto request = std::make_shared<Http::Request>();
  request->url = server.Url("/late");
  request->timeout = 1;
  request->onCompletedText = outcome.Callback();
  Http::instance()->Download(request);
  // Two seconds of frames first, in far less wall-clock time than the server thinks.
  for (int i = 0; i < 120; ++i)
    Step();
  // A limit counted in game time would have run out in the 120 frames above, before the server's
  // 200 ms were over.
  StepFlatOut([&] { return outcome.calls > 0; }, 10.0);

  EXPECT_EQ(outcome.status, Status::Done) << AllLogs();
  EXPECT_EQ(outcome.text, "late");
  EXPECT_EQ(server.hits(), 1u);
}

TEST_F(HttpTest, WithoutTimeOutASlowServerIsWaitedFor) {
  ASSERT_TRUE(started);
  Outcome outcome;
  int progressCalls = 0;
  // A timeout of 0 sets no limit, and 1 is the number of efforts.
  Http::DownloadText(
      server.Url("/slow"), std::nullopt, std::nullopt, outcome.Callback(),
      [&](float) { ++progressCalls; }, 0, 1);
  StepSlowly(300);  // five seconds on the frame clock
  EXPECT_EQ(outcome.calls, 0);
  EXPECT_GE(progressCalls, 300);
  // Only now can the handler answer, so the request has waited through 300 frames without failing.
  server.Release();
  StepUntil([&] { return outcome.calls > 0; });
  EXPECT_EQ(outcome.status, Status::Done);
  EXPECT_EQ(outcome.text, "slow");
}

using HttpWithoutInstanceTest = KelTest::SceneFixture;

// Uses the plain fixture, which does not call Initialize, so there is no client.
TEST_F(HttpWithoutInstanceTest, RequestsFailAtOnceWithALogLine) {
  ASSERT_EQ(Http::instance(), nullptr) << "the previous engine's client died with it";
  std::vector<std::string> errors;
  // The lambda refers to the local errors, so it is taken off before the test returns.
  const int listener = Platform::Log::AddListener([&](const Platform::LogEntry& e) {
    if (e.type == Platform::LogType::Error)
      errors.push_back(e.message);
  });
  Outcome outcome;
  Http::DownloadText("http://127.0.0.1:9/", std::nullopt, std::nullopt, outcome.Callback(),
                     nullptr);
  Platform::Log::RemoveListener(listener);
  // No frame has been stepped: without a client the failure is reported inside the call itself.
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.status, Status::NetworkError);
  EXPECT_FALSE(outcome.text.has_value());
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
