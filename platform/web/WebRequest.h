// One HTTP(S) transfer run by a WebClient: GET or POST, request headers, then, once polled to
// completion, the status code, body (text or bytes), response headers and transport error.
// Created through a client (or the current one), sent once, read after isDone(). Destroying a
// request aborts its transfer. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct curl_slist;

namespace Platform {

class WebClient;

namespace detail {
class WebMulti;
}  // namespace detail

using WebHeader = std::pair<std::string, std::string>;
using WebHeaders = std::vector<WebHeader>;

/// How a finished transfer ended.
enum class WebResult {
  Pending,           ///< not sent yet, or still running
  Success,           ///< answered with a 2xx status
  HttpError,         ///< answered with a status of 400 or above
  TransportError,    ///< no usable answer: bad URL, connection failure, aborted
  UnexpectedStatus,  ///< answered with a status that is neither (1xx, 3xx not followed)
};

/// "***" for the value of a header that carries credentials, else the value itself; for logs.
std::string MaskSensitiveHeader(std::string_view name, std::string_view value);
bool IsSensitiveHeader(std::string_view name);

class WebRequest {
 private:
  struct Passkey {
    explicit Passkey() = default;
  };

 public:
  /// A request on the current client; without one it fails when sent.
  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body,
                                          std::string contentType);

  WebRequest(Passkey, std::weak_ptr<detail::WebMulti> client, std::string method, std::string url);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

  /// Sets a request header; a header of the same name (any case) is replaced. Ignored, with a
  /// warning, once sent or when the name or value would break the header block.
  void SetHeader(std::string name, std::string value);
  const WebHeaders& requestHeaders() const { return headers_; }

  /// Writes the body to `file` as it arrives instead of keeping it in memory (bytes() stays
  /// empty). A body longer than `maxBytes` stops the transfer as a transport error. The file is
  /// created (or emptied) when sent and closed when done; the caller decides what to keep.
  /// Ignored, with a warning, once sent.
  void SetBodyFile(std::filesystem::path file, uint64_t maxBytes);
  /// The body was longer than the limit of SetBodyFile.
  bool bodyTooLarge() const { return tooLarge_; }

  /// Starts the transfer; false (and done, with the reason in error()) when it cannot start.
  bool Send();
  /// Stops an unfinished transfer; it then reads as done with the error "Request aborted".
  void Abort();

  bool sent() const { return sent_; }
  bool isDone() const { return done_; }
  WebResult result() const;

  /// The last answer's status code; 0 when there was none.
  long responseCode() const { return responseCode_; }
  /// Received share of the body, 0 to 1; 0 while the length is unknown, 1 once done.
  float downloadProgress() const;
  uint64_t downloadedBytes() const { return received_; }
  /// The body length the answer announced, if it did.
  std::optional<uint64_t> expectedBytes() const { return expectedLength_; }
  std::string text() const { return std::string(body_.begin(), body_.end()); }
  const std::vector<uint8_t>& bytes() const { return body_; }
  /// Headers of the final answer in the order received (repeated names kept).
  const WebHeaders& responseHeaders() const { return responseHeaders_; }
  /// The first response header of that name, any case.
  std::optional<std::string> responseHeader(std::string_view name) const;
  /// Transport error text; empty when none (an HTTP error status is not a transport error).
  const std::string& error() const { return error_; }

 private:
  friend class WebClient;
  friend class detail::WebMulti;

  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  void Fail(std::string error);
  void Finish(int curlCode);
  void ReleaseHandle();
  bool OpenBodyFile();
  void CloseBodyFile();
  void RestartBody();

  std::weak_ptr<detail::WebMulti> client_;
  std::string method_;
  std::string url_;
  WebHeaders headers_;
  std::vector<uint8_t> requestBody_;

  struct EasyDeleter {
    void operator()(void* easy) const;
  };
  struct ListDeleter {
    void operator()(curl_slist* list) const;
  };
  std::unique_ptr<void, EasyDeleter> easy_;  // the CURL handle, while sent and unreleased
  std::unique_ptr<curl_slist, ListDeleter> headerList_;  // must outlive the transfer
  std::vector<char> errorBuffer_;

  std::vector<uint8_t> body_;
  std::filesystem::path bodyPath_;
  uint64_t maxBodyBytes_ = 0;
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> bodyFile_;
  uint64_t received_ = 0;
  bool tooLarge_ = false;
  bool writeFailed_ = false;
  WebHeaders responseHeaders_;
  std::optional<uint64_t> expectedLength_;
  long responseCode_ = 0;
  std::string error_;
  int curlCode_ = 0;
  bool sent_ = false;
  bool done_ = false;
  bool aborted_ = false;
};

}  // namespace Platform
