// Runs web requests on one libcurl multi handle. The engine owns one client and polls it once
// per frame, so transfers advance without ever blocking the frame; tests may build their own.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/WebRequest.h"

namespace Platform {

class WebClient {
 public:
  WebClient();
  /// Unfinished transfers end as failed ("Web client shut down").
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  /// The client that WebRequest::Get/Post use; the engine's, or nullptr.
  static WebClient* Current();
  static void SetCurrent(WebClient* client);

  std::shared_ptr<WebRequest> Get(std::string url);
  std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body,
                                   std::string contentType);

  /// Moves every running transfer on as far as it can go without waiting, and marks the
  /// finished ones done.
  void Poll();
  /// Transfers sent and not finished yet.
  size_t activeCount() const;

 private:
  std::shared_ptr<detail::WebMulti> multi_;
};

}  // namespace Platform
