// Answers of web servers: the input is the raw bytes a server sends back (status line,
// headers, body), served from 127.0.0.1 to one request of the framework's HTTP client. Each
// callback runs exactly once; a success carries a 2xx answer whose text is its body without a
// leading byte-order mark, and its headers are found by name whatever their case.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "framework/net/Http.h"
#include "platform/engine/Engine.h"
#include "platform/web/WebRequest.h"

namespace {

using Corvix::Http;
using KelFuzz::Expect;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

/// Answers every connection with the current answer, whole, then hangs up.
class AnswerServer {
 public:
  AnswerServer() {
    std::signal(SIGPIPE, SIG_IGN);  // a client that gave up must not end the run
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = listener_ >= 0 &&
                    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                    ::listen(listener_, 16) == 0 &&
                    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    Expect(ok, "the answer server listens");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~AnswerServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  void SetAnswer(std::string_view answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/answer"; }

 private:
  void Serve() {
    while (!stopping_) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      ReadRequest(client);
      std::string answer;
      {
        std::lock_guard lock(mutex_);
        answer = answer_;
      }
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
          break;
        sent += static_cast<size_t>(n);
      }
      ::close(client);  // the request was read whole: no reset cuts the answer short
    }
  }
  // Reads what the client sends up to the end of its header block (a GET has no body).
  static void ReadRequest(int client) {
    std::string seen;
    char buffer[4096];
    while (seen.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0)
        return;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::string answer_;
  std::thread thread_;
};

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void CheckAnswer(const Platform::WebRequest& web) {
  Expect(web.responseCode() >= 200 && web.responseCode() <= 299, "a success is a 2xx answer");
  Expect(web.downloadProgress() == 1.0f, "a finished answer is wholly received");
  for (const auto& [name, value] : web.responseHeaders()) {
    std::string other = name;
    for (char& c : other)
      c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                        : std::tolower(c));
    const auto found = web.responseHeader(other);
    Expect(found.has_value(), "a header is found by its name in any case");
    for (const auto& [firstName, firstValue] : web.responseHeaders()) {
      if (SameName(firstName, name)) {
        Expect(*found == firstValue, "the first header of a name is the one found");
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Platform::Engine& engine = KelFuzz::SharedEngine();
  static AnswerServer server;
  static Http& http = [&engine]() -> Http& {
    Http& made = Http::Initialize();
    engine.RunFrame();
    return made;
  }();
  server.SetAnswer(KelFuzz::AsText(data, size));

  struct Seen {
    int texts = 0;
    int answers = 0;
    Http::Status textStatus = Http::Status::Ready;
    std::optional<std::string> text;
    Http::Status status = Http::Status::Ready;
    Http::Response response;
  };
  auto seen = std::make_shared<Seen>();
  auto request = std::make_shared<Http::Request>();
  request->url = server.Url();
  // A fresh connection each time: the server hangs up after every answer.
  request->header = Http::Header{{"Connection", "close"}};
  request->onCompletedText = [seen](Http::Status status, const std::optional<std::string>& text) {
    ++seen->texts;
    seen->textStatus = status;
    seen->text = text;
  };
  request->onCompleted = [seen](Http::Status status, const Http::Response& response) {
    ++seen->answers;
    seen->status = status;
    seen->response = response;
  };
  http.Download(request);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (seen->answers == 0 && std::chrono::steady_clock::now() < deadline)
    engine.RunFrame();
  Expect(seen->answers == 1, "an answer arrives within 30 seconds");
  for (int frame = 0; frame < 2; ++frame)
    engine.RunFrame();
  Expect(seen->texts == 1 && seen->answers == 1, "each callback runs exactly once");
  Expect(seen->textStatus == seen->status && request->status == seen->status,
         "both callbacks see the request's status");

  if (seen->status == Http::Status::Done) {
    Expect(seen->response != nullptr && seen->text.has_value(), "a success has an answer");
    const std::string body = seen->response->text();
    const bool bom = std::string_view(body).starts_with(kBom);
    Expect(*seen->text == (bom ? body.substr(kBom.size()) : body),
           "the text is the body without a leading byte-order mark");
    CheckAnswer(*seen->response);
  } else {
    Expect(seen->status == Http::Status::NetworkError || seen->status == Http::Status::ServerError,
           "a request that did not succeed failed");
    Expect(seen->response == nullptr && !seen->text, "a failure has no answer");
  }
  return 0;
}
