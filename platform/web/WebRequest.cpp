/*
 * Carries one HTTP transfer from setup to result on a curl easy handle. Send checks the address,
 * opens the body file if one is set, configures the handle and gives it to the shared multi
 * handle. While the client polls, curl calls OnHeader and OnBody, which fill the response or
 * refuse it by returning a short count. Finish then turns curl's code and the recorded flags into
 * a status and an error text. Headers and body file must be set before Send, and a request is sent
 * at most once.
 */
#include "platform/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include <unistd.h>

#include "platform/log/Log.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebMulti.h"

namespace Platform {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kMaxRedirects = 10;
// Send applies this list to the first address and to redirects alike.
constexpr const char* kAllowedProtocols = "http,https";

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char can have for bytes above 127;
  // hence the unsigned char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos)
    return {};
  // For " a b\r\n" the first kept index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3 and
  // "a b" remains.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

/// Why the address cannot be fetched, or empty when it is an http or https URL.
std::string CheckUrl(const std::string& url) {
  struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
  };
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle)
    return "Could not parse the URL";
  // With no flags set, curl neither guesses a missing scheme nor accepts one it doesn't support,
  // so both cases already end here as malformed.
  if (const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0);
      code != CURLUE_OK) {
    return std::string("Malformed URL (") + curl_url_strerror(code) + ")";
  }
  char* scheme = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) {
    return "Malformed URL (no scheme)";
  }
  const std::string lowered = Lower(scheme);
  // curl allocated this string, so curl has to free it, once the lowered copy exists.
  curl_free(scheme);
  if (lowered != "http" && lowered != "https") {
    return "Unsupported URL scheme \"" + lowered + "\": only http and https are allowed";
  }
  return {};
}

}  // namespace

bool IsSensitiveHeader(std::string_view name) {
  // The words below match anywhere in the name: "X-Api-Key" is masked because of "key", and
  // "X-Author" is masked too because it contains "auth".
  const std::string lowered = Lower(Trim(name));
  if (lowered == "cookie" || lowered == "set-cookie")
    return true;
  // "auth" also covers Authorization and Proxy-Authorization.
  constexpr std::array<std::string_view, 5> kWords = {"token", "key", "secret", "password", "auth"};
  return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view word) {
    return lowered.find(word) != std::string::npos;
  });
}

std::string MaskSensitiveHeader(std::string_view name, std::string_view value) {
  return IsSensitiveHeader(name) ? std::string("***") : std::string(value);
}

void WebRequest::EasyDeleter::operator()(void* easy) const {
  curl_easy_cleanup(easy);
}

void WebRequest::ListDeleter::operator()(curl_slist* list) const {
  curl_slist_free_all(list);
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  if (WebClient* client = WebClient::Current())
    return client->Get(std::move(url));
  // The empty weak pointer can't be locked, so Send on this request fails with an error text and
  // the caller needs no null check.
  return std::make_shared<WebRequest>(Passkey{}, std::weak_ptr<detail::WebMulti>{}, "GET",
                                      std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body,
                                             std::string contentType) {
  if (WebClient* client = WebClient::Current()) {
    return client->Post(std::move(url), std::move(body), std::move(contentType));
  }
  auto request = std::make_shared<WebRequest>(Passkey{}, std::weak_ptr<detail::WebMulti>{}, "POST",
                                              std::move(url));
  request->requestBody_ = std::move(body);
  if (!contentType.empty())
    request->SetHeader("Content-Type", std::move(contentType));
  return request;
}

WebRequest::WebRequest(Passkey, std::weak_ptr<detail::WebMulti> client, std::string method,
                       std::string url)
    : client_(std::move(client)), method_(std::move(method)), url_(std::move(url)) {}

// Also takes this request's raw pointer out of the multi handle's active map, which a later Poll
// would otherwise follow.
WebRequest::~WebRequest() {
  ReleaseHandle();
}

void WebRequest::SetHeader(std::string name, std::string value) {
  if (sent_ || done_) {
    Log::Warning("[Web] Header " + name + " set after sending " + url_ + "; ignored");
    return;
  }
  // A line break in a name or value would start another header line, and a colon in a name would
  // move the split. Values may contain colons and spaces.
  const bool badName = name.empty() || name.find_first_of(":\r\n \t") != std::string::npos;
  if (badName || value.find_first_of("\r\n") != std::string::npos) {
    Log::Warning("[Web] Header \"" + name + "\" for " + url_ +
                 " has a forbidden character; ignored");
    return;
  }
  const auto same = [&](const WebHeader& h) { return SameName(h.first, name); };
  // Replacing the value in place keeps the header's position and the spelling of the name that was
  // set first.
  if (auto it = std::find_if(headers_.begin(), headers_.end(), same); it != headers_.end()) {
    it->second = std::move(value);
  } else {
    headers_.emplace_back(std::move(name), std::move(value));
  }
}

void WebRequest::SetBodyFile(std::filesystem::path file, uint64_t maxBytes) {
  if (sent_ || done_) {
    Log::Warning("[Web] Body file set after sending " + url_ + "; ignored");
    return;
  }
  bodyPath_ = std::move(file);
  maxBodyBytes_ = maxBytes;
}

bool WebRequest::OpenBodyFile() {
  // No path means that the body is kept in memory, which counts as success.
  if (bodyPath_.empty())
    return true;
  bodyFile_.reset(std::fopen(bodyPath_.c_str(), "wb"));
  return bodyFile_ != nullptr;
}

void WebRequest::CloseBodyFile() {
  if (!bodyFile_)
    return;
  // fwrite may only have filled the buffer, so a full disk can first show up at this flush. It
  // must be noted before the file is closed.
  if (std::fflush(bodyFile_.get()) != 0)
    writeFailed_ = true;
  bodyFile_.reset();
}

void WebRequest::RestartBody() {
  body_.clear();
  received_ = 0;
  if (bodyFile_) {
    // Buffered bytes go out before the file is cut, or they could land in it afterwards. Without
    // the cut, a shorter second body would leave the tail of the first one behind.
    std::fflush(bodyFile_.get());
    if (std::fseek(bodyFile_.get(), 0, SEEK_SET) != 0 ||
        ftruncate(fileno(bodyFile_.get()), 0) != 0) {
      writeFailed_ = true;
    }
  }
}

bool WebRequest::Send() {
  if (sent_ || done_) {
    Log::Warning("[Web] " + method_ + " " + url_ + " was already sent or aborted");
    return false;
  }
  // Set before the checks, so a request that fails to start can't be sent again.
  sent_ = true;
  const auto multi = client_.lock();
  if (!multi) {
    Fail("No web client to send with");
    return false;
  }
  if (std::string problem = CheckUrl(url_); !problem.empty()) {
    Fail(std::move(problem));
    return false;
  }
  // Opening empties an existing file, so this waits until the client and the address have passed
  // their checks.
  if (!OpenBodyFile()) {
    Fail("Could not create the body file " + bodyPath_.string());
    return false;
  }
  easy_.reset(curl_easy_init());
  if (!easy_) {
    Fail("Could not create a transfer");
    return false;
  }
  CURL* easy = easy_.get();
  // The zero fill lets Finish read an empty text when curl has written no message.
  errorBuffer_.assign(CURL_ERROR_SIZE + 1, '\0');

  // Without this, curl waits for a 100-continue before sending a larger body.
  const bool hasExpect = std::any_of(headers_.begin(), headers_.end(), [](const WebHeader& h) {
    return SameName(h.first, "Expect");
  });
  curl_slist* list = nullptr;
  bool listOk = true;
  const auto append = [&](const std::string& line) {
    // On failure curl returns null and leaves the old list as it was, so the old pointer is kept
    // and can still be freed.
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr)
      listOk = false;
    list = grown != nullptr ? grown : list;
  };
  for (const auto& [name, value] : headers_) {
    // "Name;" is curl's way of sending a header with an empty value.
    append(value.empty() ? name + ";" : name + ": " + value);
  }
  // A name with a colon and nothing after it tells curl to leave out its own header. An Expect
  // header set by the caller is respected.
  if (method_ == "POST" && !hasExpect)
    append("Expect:");
  // Ownership passes before the check, so a partly built list is freed too.
  headerList_.reset(list);
  if (!listOk) {
    Fail("Could not build the request headers");
    return false;
  }

  bool ok = true;
  // Later options are still set after a failure, but one failure is enough to keep ok false.
  const auto check = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
  check(curl_easy_setopt(easy, CURLOPT_URL, url_.c_str()));
  check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  check(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
  check(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects));
  check(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds));
  // Signals act on the whole process, so curl is told not to use them for its timeouts.
  check(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  check(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_.data()));
  check(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody));
  check(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
  check(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader));
  check(curl_easy_setopt(easy, CURLOPT_HEADERDATA, this));
  check(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_.get()));
  if (method_ == "POST") {
    static const char kEmpty[] = "";
    check(curl_easy_setopt(easy, CURLOPT_POST, 1L));
    check(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(requestBody_.size())));
    // curl doesn't copy this data, so requestBody_ must stay unchanged until the transfer ends. An
    // empty vector may give a null pointer, which would make curl ask a read callback for the
    // body, so a non-null pointer with size 0 is passed instead.
    check(curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                           requestBody_.empty() ? static_cast<const void*>(kEmpty)
                                                : static_cast<const void*>(requestBody_.data())));
  } else {
    check(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
  }
  if (!ok) {
    Fail("Could not configure the transfer");
    return false;
  }
  // This comes last because the next Poll may already call back into this request.
  if (std::string problem = multi->Add(*this, easy); !problem.empty()) {
    Fail(std::move(problem));
    return false;
  }
  return true;
}

void WebRequest::Abort() {
  // A finished request keeps its result. Aborting one that was never sent marks it done, so a
  // later Send is refused.
  if (done_)
    return;
  ReleaseHandle();
  aborted_ = true;
  done_ = true;
  error_ = "Request aborted";
}

WebResult WebRequest::result() const {
  if (!done_)
    return WebResult::Pending;
  // Errors are tested before the status: a body over the limit is a transport error even if the
  // server answered 200. Without an error, 204 is a success, 404 an HTTP error and 304 an
  // unexpected status.
  if (aborted_ || !error_.empty() || curlCode_ != CURLE_OK)
    return WebResult::TransportError;
  if (responseCode_ >= 200 && responseCode_ <= 299)
    return WebResult::Success;
  if (responseCode_ >= 400)
    return WebResult::HttpError;
  return WebResult::UnexpectedStatus;
}

float WebRequest::downloadProgress() const {
  if (done_)
    return 1.0f;
  // Covers an unknown length and also a length of 0, which would divide by zero below. With 50 of
  // 200 bytes received the share is 0.25.
  if (!expectedLength_ || *expectedLength_ == 0)
    return 0.0f;
  const double share = static_cast<double>(received_) / static_cast<double>(*expectedLength_);
  return static_cast<float>(std::min(share, 1.0));
}

std::optional<std::string> WebRequest::responseHeader(std::string_view name) const {
  for (const auto& [key, value] : responseHeaders_) {
    if (SameName(key, name))
      return value;
  }
  return std::nullopt;
}

size_t WebRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto& request = *static_cast<WebRequest*>(self);
  // The limit itself is allowed: with a maximum of 100 and 90 bytes received, a chunk of 10 is
  // written and one of 11 stops the transfer.
  const size_t length = size * count;
  if (request.bodyFile_) {
    // Returning less than given makes curl stop the transfer with a write error.
    if (request.received_ + length > request.maxBodyBytes_) {
      request.tooLarge_ = true;
      return 0;
    }
    if (std::fwrite(data, 1, length, request.bodyFile_.get()) != length) {
      request.writeFailed_ = true;
      return 0;
    }
  } else {
    request.body_.insert(request.body_.end(), data, data + length);
  }
  request.received_ += length;
  return length;
}

size_t WebRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& request = *static_cast<WebRequest*>(self);
  const size_t length = size * count;
  // curl passes one header line at a time with its line ending. The blank line that closes the
  // block trims to nothing, has no colon and is skipped below.
  const std::string_view line = Trim(std::string_view(data, length));
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect or an interim 1xx): only the last one counts.
    request.responseHeaders_.clear();
    request.RestartBody();
    // Otherwise the length of a redirect's own body would be used for the final answer if that one
    // announces none.
    request.expectedLength_.reset();
    return length;
  }
  // Only the first colon splits, so a value such as a URL keeps its own colons.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return length;
  const std::string_view name = Trim(line.substr(0, colon));
  const std::string_view value = Trim(line.substr(colon + 1));
  if (SameName(name, "Content-Length")) {
    uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // The whole value has to be a number that fits: "12abc" or an overflowing value is not taken
    // as the length, though the header is still stored.
    if (ec == std::errc() && end == value.data() + value.size())
      request.expectedLength_ = parsed;
    // A body announced too long for its file is refused before any of it arrives.
    if (request.bodyFile_ && request.expectedLength_ &&
        *request.expectedLength_ > request.maxBodyBytes_) {
      request.tooLarge_ = true;
      return 0;
    }
  }
  request.responseHeaders_.emplace_back(std::string(name), std::string(value));
  return length;
}

// Only records the outcome; a handle that already exists is left for ReleaseHandle.
void WebRequest::Fail(std::string error) {
  Log::Warning("[Web] " + method_ + " " + url_ + " failed: " + error);
  error_ = std::move(error);
  done_ = true;
}

void WebRequest::Finish(int curlCode) {
  curlCode_ = curlCode;
  long code = 0;
  // The status has to be read while the easy handle still exists, so ReleaseHandle comes at the
  // end.
  if (easy_ && curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) {
    responseCode_ = code;
  }
  // Closing flushes the file and may set writeFailed_, so it has to come before the tests below.
  CloseBodyFile();
  // A callback that refuses data makes curl report only a general write error, so the recorded
  // reasons are tested before curl's code.
  if (tooLarge_) {
    error_ = "Body larger than the limit of " + std::to_string(maxBodyBytes_) + " bytes";
  } else if (writeFailed_) {
    error_ = "Could not write the body to " + bodyPath_.string();
  } else if (curlCode != CURLE_OK) {
    // The buffer is read up to its first zero. If curl left it empty, the general text for the
    // code is used.
    const std::string detail =
        errorBuffer_.empty() ? std::string() : std::string(errorBuffer_.data());
    error_ = detail.empty() ? curl_easy_strerror(static_cast<CURLcode>(curlCode)) : detail;
  }
  done_ = true;
  ReleaseHandle();
}

// Finish, Abort, the destructor and the client's shutdown all come through here, so a repeated
// call must do nothing.
void WebRequest::ReleaseHandle() {
  CloseBodyFile();
  if (!easy_)
    return;
  // The order matters: the handle leaves the multi handle, then is cleaned up, and only then is
  // the header list it points to freed. If the client is gone, its shutdown has already detached
  // the handle.
  if (const auto multi = client_.lock())
    multi->Remove(easy_.get());
  easy_.reset();
  headerList_.reset();
}

}  // namespace Platform
