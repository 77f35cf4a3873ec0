// The framework's HTTP client: one persistent component ("Internet") that runs each request as
// a routine across frames, with an optional time-out (unscaled seconds), a number of attempts
// one game second apart, a progress callback, a verbose log of request and answer (credential
// header values masked), and the body delivered as text (without a leading byte-order mark) or
// as the response itself. Results arrive through callbacks on the main thread, exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/web/WebRequest.h"

namespace Corvix {

class Http : public Platform::Component {
 public:
  enum class Status : int32_t {
    Ready = 0,         ///< created, not sent
    Downloading = 1,   ///< sent, waiting for the answer
    Done = 2,          ///< answered with a 2xx status
    NetworkError = 3,  ///< no usable answer: connection failure, time-out, unexpected status
    ServerError = 4,   ///< answered with an HTTP error (400 or above)
  };

  /// Extra request headers in the order they are applied (a later name replaces an earlier).
  using Header = std::vector<std::pair<std::string, std::string>>;
  /// The finished answer; none on failure.
  using Response = std::shared_ptr<const Platform::WebRequest>;
  using CompletedCallback = std::function<void(Status, const Response&)>;
  /// The body text, or none on failure.
  using CompletedTextCallback = std::function<void(Status, const std::optional<std::string>&)>;
  using TextCallback = std::function<void(const std::optional<std::string>&)>;
  using ProgressCallback = std::function<void(float)>;

  struct Request {
    Status status = Status::Ready;
    /// Wall-clock seconds an attempt may wait; 0 or less waits for ever.
    int32_t timeout = 0;
    /// Attempts still allowed.
    int32_t efforts = 1;
    std::string url;
    /// A POST body (sent as application/json); none for a GET.
    std::optional<std::string> postData;
    std::optional<Header> header;
    CompletedTextCallback onCompletedText;
    CompletedCallback onCompleted;
    /// Every frame while waiting, with the share received from 0 to 1.
    ProgressCallback onProgress;
  };

  /// The client on the persistent "Internet" object; none before Initialize().
  static Http* instance() { return instance_.get(); }
  /// Creates the "Internet" object that survives scene changes, unless it exists already.
  static Http& Initialize();

  /// Starts the routine for a request built by the caller, who may watch its status.
  void Download(std::shared_ptr<Request> request);

  // Each builds a Request and starts it on the instance. Pass std::nullopt, not nullptr, for
  // "no post data" / "no header".
  static void Download(std::string url, CompletedCallback onCompleted, int32_t timeout = 0,
                       int32_t efforts = 1);
  static void Download(std::string url, std::optional<std::string> postdata,
                       std::optional<Header> header, CompletedCallback onCompleted,
                       ProgressCallback onProgress, int32_t timeout = 0, int32_t efforts = 1);
  static void DownloadText(std::string url, std::optional<std::string> postdata,
                           std::optional<Header> header, CompletedTextCallback onCompleted,
                           ProgressCallback onProgress, int32_t timeout = 0, int32_t efforts = 1);
  /// The text-only forms drop the status: failures read as none.
  static void DownloadText(std::string url, std::optional<std::string> postdata,
                           std::optional<Header> header, TextCallback onCompleted,
                           ProgressCallback onProgress, int32_t timeout = 0, int32_t efforts = 1);
  static void DownloadText(std::string url, TextCallback onCompleted, int32_t timeout = 0,
                           int32_t efforts = 1);
  static void DownloadText(std::string url, std::optional<std::string> postdata,
                           TextCallback onCompleted, int32_t timeout = 0, int32_t efforts = 1);

  /// `{name: value, ...}` with credential values masked; for log lines.
  static std::string DumpHeaders(const Header& headers);

 protected:
  void Awake() override;

 private:
  /// Runs the request on the instance; without one it fails at once (logged).
  static void StartOnInstance(std::shared_ptr<Request> request);
  Platform::Task<> Run(std::shared_ptr<Request> request);

  static inline Platform::Ref<Http> instance_;
};

}  // namespace Corvix
