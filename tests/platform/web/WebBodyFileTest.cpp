// Bodies streamed into a file: what arrives is on disk and not in memory, and a body longer than
// the limit is stopped whether its length was announced or not.
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "LocalServer.h"
#include "ScratchFolder.h"
#include "platform/web/WebClient.h"

namespace {

using Platform::WebClient;
using Platform::WebRequest;
using Platform::WebResult;

// Drives the client by hand, since nothing else in these tests calls Poll. Gives up after 5 s and
// returns false, so a stuck transfer fails the calling test instead of hanging it.
bool PollUntilDone(WebClient& client, const WebRequest& request) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!request.isDone()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string ReadAll(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
  // string, which then fails the comparison in the caller.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class WebBodyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/video", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(3000, 'v'), "video/mp4");
    });
    // No announced length: the limit must hold while the body streams in.
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("video/mp4", [](size_t offset, httplib::DataSink& sink) {
        // The offset is the number of bytes already sent, so the calls at 0, 1000, up to 7000 send
        // eight pieces, and the call at 8000 ends the body.
        if (offset >= 8000) {
          sink.done();
          return true;
        }
        const std::string piece(1000, 'c');
        return sink.write(piece.data(), piece.size());
      });
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      // The redirect carries a body of its own. If it reached the file, the file would hold these
      // 500 bytes besides the 3000 of the final answer.
      res.set_content(std::string(500, 'x'), "text/plain");
      res.set_redirect("/video");
    });
    ASSERT_TRUE(server.Start());
  }

  KelTest::LocalServer server;
  KelTest::ScratchFolder folder;
  WebClient client;
};

TEST_F(WebBodyFileTest, TheBodyGoesToTheFileNotToMemory) {
  const auto file = folder.path() / "video.part";
  auto request = client.Get(server.Url("/video"));
  // The limit is well above the 3000 bytes sent, so it plays no part here.
  request->SetBodyFile(file, 10000);
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->result(), WebResult::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_TRUE(request->bytes().empty());
  EXPECT_EQ(request->downloadedBytes(), 3000u);
  EXPECT_EQ(ReadAll(file), std::string(3000, 'v'));
}

TEST_F(WebBodyFileTest, ARedirectKeepsOnlyTheLastAnswersBody) {
  const auto file = folder.path() / "moved.part";
  auto request = client.Get(server.Url("/moved"));
  request->SetBodyFile(file, 10000);
  ASSERT_TRUE(request->Send());
  ASSERT_TRUE(PollUntilDone(client, *request));
  EXPECT_EQ(request->result(), WebResult::Success);
  EXPECT_EQ(ReadAll(file), std::string(3000, 'v'));
}

TEST_F(WebBodyFileTest, ABodyOverTheLimitIsStopped) {
  struct Case {
    const char* path;
    uint64_t limit;
  };
  // Announced too long, and streamed too long without an announced length.
  for (const Case& c : {Case{"/video", 2999}, Case{"/chunked", 4500}}) {
    const auto file = folder.path() / "cut.part";
    auto request = client.Get(server.Url(c.path));
    request->SetBodyFile(file, c.limit);
    ASSERT_TRUE(request->Send());
    ASSERT_TRUE(PollUntilDone(client, *request)) << c.path;
    EXPECT_EQ(request->result(), WebResult::TransportError) << c.path;
    EXPECT_TRUE(request->bodyTooLarge()) << c.path;
    EXPECT_NE(request->error().find("larger than"), std::string::npos) << request->error();
    // The cut file may be shorter than the limit but not longer. It must also exist, because
    // file_size throws when it doesn't.
    EXPECT_LE(std::filesystem::file_size(file), c.limit) << c.path;
  }
}

}  // namespace
