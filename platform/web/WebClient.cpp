/*
 * Drives curl transfers from one multi handle that a client shares with its requests. A request
 * enters the active map through Add when it is sent; Poll then lets curl advance, gathers the
 * finished handles and ends their requests. The map holds plain pointers, so a request has to take
 * itself out through Remove before it dies. The current client is a plain pointer too and is not
 * owned here.
 */
#include "platform/web/WebClient.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/web/WebMulti.h"

namespace Platform {
namespace {

WebClient* g_current = nullptr;

bool GlobalInit() {
  static std::once_flag once;
  static bool ok = false;
  // The outcome stays in a static, so a failed start is logged once and later calls just return
  // false.
  std::call_once(once, [] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    ok = code == CURLE_OK;
    if (!ok)
      Log::Error(std::string("[Web] curl_global_init failed: ") + curl_easy_strerror(code));
  });
  return ok;
}

}  // namespace

namespace detail {

WebMulti::WebMulti() {
  if (!GlobalInit())
    return;
  multi_.reset(curl_multi_init());
  if (!multi_)
    Log::Error("[Web] Could not create the transfer multi handle");
}

WebMulti::~WebMulti() {
  // Requests still running outlive their client: take them off and end them as failed.
  const auto active = std::exchange(active_, {});
  for (const auto& [easy, request] : active) {
    // The requests' weak pointers have already expired here, so ReleaseHandle can't reach Remove.
    // The handle has to leave the multi handle first, before ReleaseHandle cleans it up.
    curl_multi_remove_handle(multi_.get(), easy);
    request->Fail("Web client shut down");
    request->ReleaseHandle();
  }
}

std::string WebMulti::Add(WebRequest& request, CURL* easy) {
  if (!multi_)
    return "Web transfers are unavailable";
  if (const CURLMcode code = curl_multi_add_handle(multi_.get(), easy); code != CURLM_OK) {
    return std::string("Could not start the transfer: ") + curl_multi_strerror(code);
  }
  active_[easy] = &request;
  return {};
}

void WebMulti::Remove(CURL* easy) {
  // Finish also gets here through ReleaseHandle, after Poll has erased the entry; the check keeps
  // the handle from being removed twice.
  if (active_.erase(easy) > 0)
    curl_multi_remove_handle(multi_.get(), easy);
}

void WebMulti::Poll() {
  if (!multi_ || active_.empty())
    return;
  int running = 0;
  if (const CURLMcode code = curl_multi_perform(multi_.get(), &running); code != CURLM_OK) {
    Log::Error(std::string("[Web] Polling transfers failed: ") + curl_multi_strerror(code));
  }
  // Collect first: a message is invalid once its handle leaves the multi handle.
  std::vector<std::pair<CURL*, CURLcode>> finished;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg == CURLMSG_DONE)
      finished.emplace_back(message->easy_handle, message->data.result);
  }
  for (const auto& [easy, code] : finished) {
    const auto it = active_.find(easy);
    if (it == active_.end())
      continue;
    WebRequest* request = it->second;
    // The entry and the handle go before Finish, because Finish cleans up the easy handle and curl
    // needs it off the multi handle by then.
    active_.erase(it);
    curl_multi_remove_handle(multi_.get(), easy);
    request->Finish(code);
  }
}

}  // namespace detail

WebClient::WebClient() : multi_(std::make_shared<detail::WebMulti>()) {}

WebClient::~WebClient() {
  // Destroying a client that isn't the current one leaves the pointer alone.
  if (g_current == this)
    g_current = nullptr;
}

WebClient* WebClient::Current() {
  return g_current;
}

void WebClient::SetCurrent(WebClient* client) {
  g_current = client;
}

std::shared_ptr<WebRequest> WebClient::Get(std::string url) {
  return std::make_shared<WebRequest>(WebRequest::Passkey{}, multi_, "GET", std::move(url));
}

std::shared_ptr<WebRequest> WebClient::Post(std::string url, std::vector<uint8_t> body,
                                            std::string contentType) {
  auto request =
      std::make_shared<WebRequest>(WebRequest::Passkey{}, multi_, "POST", std::move(url));
  request->requestBody_ = std::move(body);
  if (!contentType.empty())
    request->SetHeader("Content-Type", std::move(contentType));
  return request;
}

void WebClient::Poll() {
  multi_->Poll();
}

size_t WebClient::activeCount() const {
  return multi_->activeCount();
}

}  // namespace Platform
