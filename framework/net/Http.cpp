/*
 * Runs HTTP requests as coroutines on one component that outlives scene changes. The static entry
 * points pack their arguments into a shared Request and hand it to the instance, whose Run() polls
 * the transfer once a frame, repeats failed attempts and calls back at the end. Initialize() or
 * the Awake() of an Http component has to come first: without an instance a request fails at once
 * through the same callbacks. The Request is the shared state: its status and remaining attempts
 * change while the routine runs.
 */
#include "framework/net/Http.h"

#include "framework/core/CommonEx.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/WallClock.h"

namespace Corvix {
namespace {

constexpr const char* kPostContentType = "application/json";
constexpr float kRetryPause = 1.0f;

std::string DescribeRequest(const Http::Request& request, const std::string& method) {
  std::string text = "\n" + method + " " + request.url;
  if (request.header)
    text += "\nHeader: " + Http::DumpHeaders(*request.header);
  if (request.postData)
    text += "\nPostData:" + *request.postData;
  return text + "\n";
}

std::string DescribeResponse(const Platform::WebRequest& web) {
  const std::string& error = web.error();
  return "\nDownloaded " + std::to_string(web.downloadedBytes()) + " Bytes from " + web.method() +
         " " + web.url() + "\nResponseCode: " + std::to_string(web.responseCode()) +
         "\nHeader: " + Http::DumpHeaders(web.responseHeaders()) +
         "\nError: " + (error.empty() ? std::string("No error") : error) + "\n" + web.text() + "\n";
}

// The status must be set before this call, since both callbacks receive it.
void ReportFailure(const Http::Request& request) {
  if (request.onCompletedText)
    request.onCompletedText(request.status, std::nullopt);
  if (request.onCompleted)
    request.onCompleted(request.status, nullptr);
}

Http::CompletedTextCallback DropStatus(Http::TextCallback onCompleted) {
  // An empty callback has to stay empty: wrapped in the lambda it would pass the test in Run() and
  // throw std::bad_function_call when called.
  if (!onCompleted)
    return nullptr;
  return [onCompleted = std::move(onCompleted)](
             Http::Status, const std::optional<std::string>& text) { onCompleted(text); };
}

}  // namespace

Http& Http::Initialize() {
  if (Http* existing = instance_.get())
    return *existing;
  Platform::GameObject& internet = Platform::GameObject::Create("Internet");
  Platform::DontDestroyOnLoad(internet);
  Http& http = internet.AddComponent<Http>();
  // Awake() sets the instance only when there is none; the assignment here makes it valid on
  // return whenever Awake() runs.
  instance_ = http;
  return http;
}

void Http::Awake() {
  if (!instance_)
    instance_ = this;
}

std::string Http::DumpHeaders(const Header& headers) {
  std::string text = "{";
  for (const auto& [name, value] : headers) {
    // More than the opening brace means a header was already written, so a comma is due.
    if (text.size() > 1)
      text += ", ";
    text += name + ": " + Platform::MaskSensitiveHeader(name, value);
  }
  return text + "}";
}

void Http::Download(std::shared_ptr<Request> request) {
  if (!request) {
    Platform::Log::Warning("[Http] Download without a request; ignored");
    return;
  }
  StartCoroutine(Run(std::move(request)));
}

void Http::StartOnInstance(std::shared_ptr<Request> request) {
  if (Http* http = instance()) {
    http->Download(std::move(request));
    return;
  }
  Platform::Log::Error("[Http] Not initialised; " + request->url + " is not fetched");
  // With no attempts allowed nothing is called back, just as Run() skips its loop for such a
  // request.
  if (request->efforts <= 0)
    return;
  request->status = Status::NetworkError;
  ReportFailure(*request);
}

void Http::Download(std::string url, CompletedCallback onCompleted, int32_t timeout,
                    int32_t efforts) {
  Download(std::move(url), std::nullopt, std::nullopt, std::move(onCompleted), nullptr, timeout,
           efforts);
}

void Http::Download(std::string url, std::optional<std::string> postdata,
                    std::optional<Header> header, CompletedCallback onCompleted,
                    ProgressCallback onProgress, int32_t timeout, int32_t efforts) {
  auto request = std::make_shared<Request>();
  request->url = std::move(url);
  request->postData = std::move(postdata);
  request->header = std::move(header);
  request->onCompleted = std::move(onCompleted);
  request->onProgress = std::move(onProgress);
  request->timeout = timeout;
  request->efforts = efforts;
  StartOnInstance(std::move(request));
}

void Http::DownloadText(std::string url, std::optional<std::string> postdata,
                        std::optional<Header> header, CompletedTextCallback onCompleted,
                        ProgressCallback onProgress, int32_t timeout, int32_t efforts) {
  auto request = std::make_shared<Request>();
  request->url = std::move(url);
  request->postData = std::move(postdata);
  request->header = std::move(header);
  request->onCompletedText = std::move(onCompleted);
  request->onProgress = std::move(onProgress);
  request->timeout = timeout;
  request->efforts = efforts;
  StartOnInstance(std::move(request));
}

void Http::DownloadText(std::string url, std::optional<std::string> postdata,
                        std::optional<Header> header, TextCallback onCompleted,
                        ProgressCallback onProgress, int32_t timeout, int32_t efforts) {
  // DropStatus() returns a CompletedTextCallback, which picks the overload above; passing the
  // TextCallback itself would call this function again without end.
  DownloadText(std::move(url), std::move(postdata), std::move(header),
               DropStatus(std::move(onCompleted)), std::move(onProgress), timeout, efforts);
}

void Http::DownloadText(std::string url, TextCallback onCompleted, int32_t timeout,
                        int32_t efforts) {
  DownloadText(std::move(url), std::nullopt, std::nullopt, DropStatus(std::move(onCompleted)),
               nullptr, timeout, efforts);
}

void Http::DownloadText(std::string url, std::optional<std::string> postdata,
                        TextCallback onCompleted, int32_t timeout, int32_t efforts) {
  DownloadText(std::move(url), std::move(postdata), std::nullopt,
               DropStatus(std::move(onCompleted)), nullptr, timeout, efforts);
}

Platform::Task<> Http::Run(std::shared_ptr<Request> request) {
  // The reference stays valid across suspensions because the coroutine holds the shared pointer as
  // its parameter.
  Request& r = *request;
  while (r.efforts > 0) {
    // Counted before sending: `efforts` 3 allows three attempts with two pauses between them.
    --r.efforts;
    std::shared_ptr<Platform::WebRequest> web =
        r.postData
            ? Platform::WebRequest::Post(r.url, CommonEx::GetBytes(*r.postData), kPostContentType)
            : Platform::WebRequest::Get(r.url);
    web->SetHeader("Accept", "*/*");
    web->SetHeader("Cache-Control", "no-cache, no-store, must-revalidate");
    // Applied after the defaults, so a caller's own "Accept" or "Cache-Control" takes their place.
    if (r.header) {
      for (const auto& [name, value] : *r.header)
        web->SetHeader(name, value);
    }
    Platform::Log::Info(DescribeRequest(r, web->method()));

    // Each attempt gets a new deadline: a time-out of 10 with 3 efforts can take about 30 seconds
    // plus the pauses.
    const Platform::WallDeadline limit(r.timeout);
    r.status = Status::Downloading;
    web->Send();
    while (!web->isDone()) {
      if (r.onProgress)
        r.onProgress(web->downloadProgress());
      if (r.timeout > 0 && limit.Passed()) {
        web->Abort();  // reported like any other failure below
        break;
      }
      co_await Platform::NextFrame();
    }
    Platform::Log::Info(DescribeResponse(*web));

    if (web->result() == Platform::WebResult::Success) {
      // Zero attempts left makes the `continue` below leave the loop.
      r.efforts = 0;
      r.status = Status::Done;
      if (r.onCompletedText)
        r.onCompletedText(Status::Done, CommonEx::GetWithoutBOM(web->text()));
      if (r.onCompleted)
        r.onCompleted(Status::Done, web);
      continue;
    }
    // HTTP errors are retried like connection failures. A caller who watches the status sees the
    // error value during the pause, before the next attempt sets Downloading again.
    r.status = web->result() == Platform::WebResult::HttpError ? Status::ServerError
                                                               : Status::NetworkError;
    web.reset();
    if (r.efforts > 0) {
      co_await Platform::WaitForSeconds(kRetryPause);
      continue;
    }
    // Reached only after the last attempt, so earlier failures stay out of the callbacks.
    ReportFailure(r);
  }
}

}  // namespace Corvix
