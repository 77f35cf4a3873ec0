/*
 * Turns frames into PNG files on a background thread. Write queues a job and wakes the worker,
 * whose Run loop takes jobs from the front, encodes them, saves them through Files and marks each
 * job's status. One mutex guards the queue and the stop flag, and every CaptureStatus has its own,
 * so a requester can poll while the worker reports.
 */
#include "platform/render/ScreenCapture.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <utility>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace Platform {

CaptureStatus::State CaptureStatus::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string CaptureStatus::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void CaptureStatus::MarkWritten() {
  std::lock_guard lock(mutex_);
  state_ = State::Written;
}

void CaptureStatus::MarkFailed(std::string error) {
  std::lock_guard lock(mutex_);
  // State and reason change under one lock, so a caller that has seen Failed finds the reason
  // already there.
  state_ = State::Failed;
  error_ = std::move(error);
}

std::string EncodePng(const PixelBuffer& frame) {
  if (frame.empty() || frame.width <= 0 || frame.height <= 0)
    return {};
  // PNG rows run top-down, the frame's bottom-up.
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  std::vector<uint8_t> topDown(frame.rgba.size());
  for (int y = 0; y < frame.height; ++y) {
    std::copy_n(frame.rgba.data() + static_cast<size_t>(y) * stride, stride,
                topDown.data() + static_cast<size_t>(frame.height - 1 - y) * stride);
  }
  std::string bytes;
  // stb takes a plain function pointer, so the lambda captures nothing and reaches the string
  // through the context argument.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  if (stbi_write_png_to_func(append, &bytes, frame.width, frame.height, 4, topDown.data(),
                             static_cast<int>(stride)) == 0) {
    return {};
  }
  return bytes;
}

CaptureWriter::~CaptureWriter() {
  {
    // Set under the mutex so that the worker cannot check the flag, miss the notification and then
    // sleep forever.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

void CaptureWriter::Write(PixelBuffer frame, std::shared_ptr<CaptureStatus> status) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(frame), std::move(status)});
    // The thread starts with the first job, so a writer that is never used has none to join.
    if (!thread_.joinable())
      thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void CaptureWriter::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Testing the queue rather than the flag makes the worker finish all waiting jobs before it
      // stops.
      if (jobs_.empty())
        return;  // stopping, and nothing is left to write
      // Taken out under the lock and worked on after its release, so Write never waits for an
      // encode or a disk write.
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const std::filesystem::path& path = job.status->path();
    const std::string png = EncodePng(job.frame);
    std::string error;
    if (png.empty()) {
      error = "the picture could not be encoded";
    } else if (!Files::WriteFileAtomically(path, png, &error) && error.empty()) {
      error = "the file could not be written";  // a failure always gets a reason
    }
    if (error.empty()) {
      Log::Info("[Render] Capture " + path.string() + " (" + std::to_string(job.frame.width) + "x" +
                std::to_string(job.frame.height) + ")");
      // Marked last, so finished() turns true only once the outcome is settled.
      job.status->MarkWritten();
    } else {
      Log::Error("[Render] No capture at " + path.string() + ": " + error);
      job.status->MarkFailed(error);
    }
  }
}

}  // namespace Platform
