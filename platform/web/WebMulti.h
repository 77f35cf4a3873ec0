// Internal to platform/web: the multi handle shared by a client and its requests. Requests hold
// it weakly, so a request that outlives its client fails cleanly instead of dangling.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace Platform {

class WebRequest;

namespace detail {

class WebMulti {
 public:
  WebMulti();
  ~WebMulti();
  WebMulti(const WebMulti&) = delete;
  WebMulti& operator=(const WebMulti&) = delete;

  /// Starts a configured transfer of `request`; the error text when the multi handle refuses it.
  std::string Add(WebRequest& request, CURL* easy);
  /// Takes a transfer off the multi handle before it finishes.
  void Remove(CURL* easy);
  void Poll();
  size_t activeCount() const { return active_.size(); }

 private:
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::unordered_map<CURL*, WebRequest*> active_;  // not owned: a request detaches itself
};

}  // namespace detail
}  // namespace Platform
