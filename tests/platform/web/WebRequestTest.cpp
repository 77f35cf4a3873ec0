/*
 * Sends requests through a WebClient to an HTTP server inside the test process, and checks what a
 * request reports while it runs, once it is finished and when it is cut short. The fixture
 * registers the routes and starts the server; its handlers run on the server's side while the test
 * thread moves the transfer on by calling Poll. Handlers record what they receive, and some wait
 * in Hold until the test calls Release, which lets a test look at a transfer that is surely
 * unfinished. The header masking test at the end needs neither server nor client.
 */
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LocalServer.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebRequest.h"

namespace {

using Platform::WebClient;
using Platform::WebRequest;
using Platform::WebResult;

/// Polls like the engine loop would, until the request is done or 5 s of wall time pass.
bool PollUntil(WebClient& client, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is checked before the first Poll, so one that already holds returns true without
  // touching the client.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool PollUntilDone(WebClient& client, const WebRequest& request) {
  // The request is captured by reference, so it must stay alive until the polling ends.
  return PollUntil(client, [&] { return request.isDone(); });
}

class WebRequestTest : public ::testing::Test {
 protected:
  // The routes are registered before Start, so no request can arrive ahead of its handler.
  // Handlers that need the server capture the fixture, which outlives each test body.
  void SetUp() override {
    auto& s = server.server();
    s.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_header("X-Answer", "42");
      res.set_content("hello world", "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_content("got " + req.body, "text/plain");
    });
    s.Get("/status/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      // The first capture group holds the digits from the address, so /status/404 answers with
      // 404.
      res.status = std::stoi(req.matches[1]);
      // HTTP allows no body with 204 and 304, so these two are sent without one.
      if (res.status != 204 && res.status != 304)
        res.set_content("status body", "text/plain");
    });
    s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      // The length is given because the data contains a zero byte. Built from the pointer alone,
      // the string would end after four bytes.
      const std::string raw("\xEF\xBB\xBFz\0\xFF\x01", 7);
      res.set_content(raw, "application/octet-stream");
    });
    s.Get("/moved",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
      // Recorded before the hold, so a test can wait for hits() to reach 1 and know that the
      // request is in the handler with no answer sent yet.
      server.Record(req);
      server.Hold();
      res.set_content("late", "text/plain");
    });
    s.Get("/halves", [this](const httplib::Request&, httplib::Response& res) {
      // Half the body, then the rest once the test releases it.
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The call at offset 0 sends 500 times 'a' at once. The next
                                 // comes at offset 500 and waits for the release before it sends
                                 // 500 times 'b'.
                                 const std::string half(500, offset == 0 ? 'a' : 'b');
                                 if (offset == 500)
                                   server.Hold();
                                 return sink.write(half.data(), half.size());
                               });
    });
    ASSERT_TRUE(server.Start());
  }

  KelTest::LocalServer server;
  WebClient client;
};

TEST_F(WebRequestTest, GetDeliversStatusBodyAndResponseHeaders) {
  auto request = client.Get(server.Url("/hello"));
  ASSERT_TRUE(request->Send());
  // Send only starts the transfer; the result stays Pending until polling has finished it.
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->result(), WebResult::Pending);
  ASSERT_TRUE(PollUntilDone(client, *request));

  EXPECT_EQ(request->result(), WebResult::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->text(), "hello world");
  EXPECT_EQ(request->downloadedBytes(), 11u);
  EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_EQ(request->responseHeader("x-answer"), "42") << "header names match in any case";
  EXPECT_EQ(request->responseHeader("Content-Type"), "text/plain");
  EXPECT_FALSE(request->responseHeader("X-Missing").has_value());
  bool listed = false;
  // The lookup above ignores case, but the list is compared exactly: it keeps the name as the
  // server spelled it.
  for (const auto& [name, value] : request->responseHeaders()) {
    listed = listed || (name == "X-Answer" && value == "42");
  }
  EXPECT_TRUE(listed);
  // A finished request no longer counts as active, even though the test still holds it.
  EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(WebRequestTest, PostSendsBodyContentTypeAndHeadersWithLaterNamesReplacingEarlier) {
  const std::string body = R"({"score":12})";
  auto request = client.Post(server.Url("/echo"), std::vector<uint8_t>(body.begin(), body.end()),
                             "application/json");
  // The two names differ only in case, so the second call must replace the first value and not add
  // another header.
  request->SetHeader("X-Mode", "first");
  request->SetHeader("x-mode", "second");
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->result(), WebResult::Success);
  EXPECT_EQ(request->text(), "got " + body);

  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].headers.count("Content-Type"), 1u);
  EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json");
  // The server's header map ignores case and can hold a name more than once, so a count of 1
  // proves that only one of the two spellings was sent.
  ASSERT_EQ(seen[0].headers.count("X-Mode"), 1u) << "the second value replaces the first";
  EXPECT_EQ(seen[0].headers.find("X-Mode")->second, "second");
}

TEST_F(WebRequestTest, EmptyPostBodyArrivesEmpty) {
  auto request = client.Post(server.Url("/echo"), {}, "text/plain");
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->result(), WebResult::Success);
  // Checked first because seen()[0] needs a recorded request. An empty body is still a full POST
  // and must reach the server.
  ASSERT_EQ(server.hits(), 1u);
  EXPECT_EQ(server.seen()[0].body, "");
  EXPECT_EQ(request->text(), "got ");
}

TEST_F(WebRequestTest, AnswersAreClassifiedBySuccessHttpErrorOrTransportFailure) {
  struct Case {
    std::string url;
    WebResult result;
    long code;
    bool transportError;
    std::string text;
  };
  // A 2xx answer is a success and the 4xx and 5xx ones are HTTP errors. 304 is neither, so it has
  // a result of its own. With no answer at all the code stays 0. Error text is filled only for the
  // transport failure; an HTTP error leaves it empty and keeps the body the server sent.
  const std::vector<Case> cases = {
      {server.Url("/status/200"), WebResult::Success, 200, false, "status body"},
      {server.Url("/status/204"), WebResult::Success, 204, false, ""},
      {server.Url("/status/404"), WebResult::HttpError, 404, false, "status body"},
      {server.Url("/status/503"), WebResult::HttpError, 503, false, "status body"},
      {server.Url("/status/304"), WebResult::UnexpectedStatus, 304, false, ""},
      {KelTest::LocalServer::ClosedPortUrl("/x"), WebResult::TransportError, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = client.Get(c.url);
    // Send succeeds even for the closed port: a refused connection shows up only through polling,
    // unlike an address that is rejected outright.
    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(PollUntilDone(client, *request));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(!request->error().empty(), c.transportError) << request->error();
    EXPECT_EQ(request->text(), c.text);
  }
}

TEST_F(WebRequestTest, BytesKeepEveryByteAndTextIsTheSameBytes) {
  auto request = client.Get(server.Url("/binary"));
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  // All seven bytes must survive, including the three at the front and the zero in the middle, so
  // neither accessor may strip or cut anything.
  const std::vector<uint8_t> expected = {0xEF, 0xBB, 0xBF, 'z', 0x00, 0xFF, 0x01};
  EXPECT_EQ(request->bytes(), expected);
  EXPECT_EQ(request->text(), std::string("\xEF\xBB\xBFz\0\xFF\x01", 7));
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndOnlyTheFinalAnswersHeadersKept) {
  auto request = client.Get(server.Url("/moved"));
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "hello world");
  // Location belongs to the /moved answer. Finding it here would mean headers of the two answers
  // had been mixed.
  EXPECT_FALSE(request->responseHeader("Location").has_value());
}

TEST_F(WebRequestTest, ProgressFollowsTheBodyWhileItArrives) {
  auto request = client.Get(server.Url("/halves"));
  ASSERT_TRUE(request->Send());
  // The server waits before the second half, so the count stops at 500 of the announced 1000 bytes
  // and the progress is exactly 0.5 however long the polling goes on.
  ASSERT_TRUE(PollUntil(client, [&] { return request->downloadedBytes() >= 500; }));
  EXPECT_FALSE(request->isDone());
  EXPECT_FLOAT_EQ(request->downloadProgress(), 0.5f);
  server.Release();
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->downloadedBytes(), 1000u);
  EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_EQ(request->text(), std::string(500, 'a') + std::string(500, 'b'));
}

TEST_F(WebRequestTest, AbortEndsAnUnfinishedTransferAtOnce) {
  auto request = client.Get(server.Url("/held"));
  ASSERT_TRUE(request->Send());
  // Waits until the handler has the request, so the abort meets a transfer under way and not one
  // that is still connecting.
  ASSERT_TRUE(PollUntil(client, [&] { return server.hits() == 1; }));
  EXPECT_EQ(client.activeCount(), 1u);

  // No Poll follows before the checks: the abort must finish the request and take it off the
  // client within the call itself.
  request->Abort();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(request->result(), WebResult::TransportError);
  EXPECT_EQ(client.activeCount(), 0u);
  // Lets the held handler go on to its answer, then polls once so that anything still on its way
  // would have a chance to land in the request.
  server.Release();
  client.Poll();
  EXPECT_EQ(request->text(), "") << "nothing arrives after an abort";
  EXPECT_FALSE(request->Send()) << "an aborted request is not sent again";
}

TEST_F(WebRequestTest, DroppingAnUnfinishedRequestTakesItOffTheClient) {
  auto request = client.Get(server.Url("/held"));
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntil(client, [&] { return server.hits() == 1; }));
  // Destroys the request in mid-transfer. The client must drop it at once, and the Poll below must
  // get by without the object.
  request.reset();
  EXPECT_EQ(client.activeCount(), 0u);
  client.Poll();
}

TEST_F(WebRequestTest, OnlyHttpAndHttpsAddressesAreAccepted) {
  // Covers other schemes, text that is no address and an empty string. Each is refused inside
  // Send, so no transfer is started.
  for (const std::string url :
       {"ftp://127.0.0.1/file", "file:///etc/hostname", "gopher://x/", "not a url", ""}) {
    SCOPED_TRACE(url);
    auto request = client.Get(url);
    EXPECT_FALSE(request->Send());
    EXPECT_TRUE(request->isDone()) << "fails at once, without polling";
    EXPECT_EQ(request->result(), WebResult::TransportError);
    EXPECT_FALSE(request->error().empty());
  }
  // A well-formed address with another scheme must also get a message that names the accepted
  // ones.
  auto ftp = client.Get("ftp://127.0.0.1/file");
  ftp->Send();
  EXPECT_NE(ftp->error().find("only http and https"), std::string::npos) << ftp->error();
  EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(WebRequestTest, ARequestOutlivingItsClientFailsCleanly) {
  // A client of its own, because this one has to be destroyed before its requests, and the
  // fixture's lives until the end of the test.
  auto standalone = std::make_unique<WebClient>();
  auto running = standalone->Get(server.Url("/held"));
  auto unsent = standalone->Get(server.Url("/hello"));
  ASSERT_TRUE(running->Send());
  // The running request is ended by the client's destructor. The unsent one fails only when Send
  // is tried afterwards.
  standalone.reset();
  EXPECT_TRUE(running->isDone());
  EXPECT_EQ(running->result(), WebResult::TransportError);
  EXPECT_EQ(running->error(), "Web client shut down");
  EXPECT_FALSE(unsent->Send());
  EXPECT_EQ(unsent->result(), WebResult::TransportError);
}

TEST_F(WebRequestTest, StaticFactoriesUseTheCurrentClient) {
  // The current client is shared by the whole process, so the test remembers it and puts it back.
  WebClient* previous = WebClient::Current();
  WebClient::SetCurrent(nullptr);
  auto orphan = WebRequest::Get(server.Url("/hello"));
  EXPECT_FALSE(orphan->Send());
  EXPECT_FALSE(orphan->error().empty());

  WebClient::SetCurrent(&client);
  auto request = WebRequest::Post(server.Url("/echo"), {'h', 'i'}, "text/plain");
  // Restored before Send on purpose: the request was tied to its client when it was created, so
  // polling the fixture's client still completes it.
  WebClient::SetCurrent(previous);
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->text(), "got hi");
}

TEST(WebHeaderMaskTest, CredentialValuesAreMaskedAndOthersKept) {
  struct Case {
    const char* name;
    bool masked;
  };
  const Case cases[] = {
      {"Authorization", true},   {"proxy-authorization", true}, {"Cookie", true},
      {"Set-Cookie", true},      {"X-Api-Key", true},           {"X-Auth-Token", true},
      {"x-session-TOKEN", true}, {"Client-Secret", true},       {"X-Password", true},
      {"Accept", false},         {"Content-Type", false},       {"Cache-Control", false},
      {"User-Agent", false},     {"Keep-Alive", false},
  };
  // The value is the same for each name, so the name alone decides, in any case. A masked value
  // becomes three stars whatever its length, which keeps even the length out of the output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Platform::MaskSensitiveHeader(c.name, "s3cr3t-value"),
              c.masked ? "***" : "s3cr3t-value");
  }
}

}  // namespace
