// A real HTTP server on 127.0.0.1 (cpp-httplib) for web tests: any free port, its own thread,
// every request recorded, and a gate that holds answers back for slow-server cases. Stopping
// opens the gate first, so a held handler never blocks the shutdown.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KelTest {

class LocalServer {
 public:
  struct Seen {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
  };

  LocalServer() {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not kill the test run
    // One request per connection: no idle keep-alive connection delays the shutdown.
    server_.set_keep_alive_max_count(1);
  }
  ~LocalServer() { Stop(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  /// Add handlers before Start().
  httplib::Server& server() { return server_; }

  bool Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
      return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server_.is_running();
  }

  void Stop() {
    Release();
    if (!thread_.joinable())
      return;
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  /// Call first in a handler: keeps what the client sent.
  void Record(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    seen_.push_back({request.method, request.path, request.body, request.headers});
  }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  size_t hits() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }

  /// In a handler: waits until the test calls Release() (or the server stops); 10 s at most.
  void Hold() {
    std::unique_lock lock(mutex_);
    gate_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    gate_.notify_all();
  }

  /// An address on this machine where nothing listens: connecting is refused at once.
  static std::string ClosedPortUrl(const std::string& path = "/") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    int port = 9;  // discard: normally closed
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
    if (fd >= 0)
      ::close(fd);  // bound but never listening, now released
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable gate_;
  bool released_ = false;
  std::vector<Seen> seen_;
};

}  // namespace KelTest
