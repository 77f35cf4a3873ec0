// Screen captures saved as PNG files. The renderer draws the picture on the main thread; the
// flip, the encoding and the write happen on a worker thread, into a temporary name in the
// target's folder that is renamed once complete, so a file at the target path is always a whole
// picture. Each request has a status of its own, so its caller can tell its picture from one an
// earlier capture left at the same path.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/render/Renderer.h"

namespace Platform {

/// What became of one capture; shared by its requester and its writer, safe on any thread.
class CaptureStatus {
 public:
  enum class State { Pending, Written, Failed };

  explicit CaptureStatus(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  State state() const;
  bool finished() const { return state() != State::Pending; }
  /// Why it failed; empty otherwise.
  std::string error() const;

  /// The writer's report: the complete file is in place, or why there is none.
  void MarkWritten();
  void MarkFailed(std::string error);

 private:
  const std::filesystem::path path_;
  mutable std::mutex mutex_;
  State state_ = State::Pending;
  std::string error_;
};

/// PNG bytes of a frame (rows bottom-up, as the renderer gives them); empty when it fails.
std::string EncodePng(const PixelBuffer& frame);

/// One worker thread writing captured pictures in the order they were given.
class CaptureWriter {
 public:
  CaptureWriter() = default;
  /// Writes everything still queued, then stops the thread.
  ~CaptureWriter();
  CaptureWriter(const CaptureWriter&) = delete;
  CaptureWriter& operator=(const CaptureWriter&) = delete;

  /// Queues `frame` for `status`'s path; the status is marked when the file is done.
  void Write(PixelBuffer frame, std::shared_ptr<CaptureStatus> status);

 private:
  struct Job {
    PixelBuffer frame;
    std::shared_ptr<CaptureStatus> status;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Platform
