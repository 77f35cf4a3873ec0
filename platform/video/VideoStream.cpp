/*
 * Runs a decoder on its own thread and passes frames to the caller through a bounded queue under
 * one mutex. The thread publishes Ready or Failed once, then decodes whenever the queue has room,
 * until the decoder has no more frames or the destructor sets the stop flag. TakeDue empties the
 * due frames from the front and hands buffers back as spares, so pixel memory circulates between
 * both sides.
 */
#include "platform/video/VideoStream.h"

#include <utility>

namespace Platform {

// The thread may run before the constructor returns, so thread_ has to stay the last member:
// everything Run touches is initialised before it.
VideoStream::VideoStream(std::filesystem::path file)
    : thread_([this, file = std::move(file)]() mutable { Run(std::move(file)); }) {}

VideoStream::~VideoStream() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Wakes a thread waiting on a full queue; without this the join below would never return.
  space_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

void VideoStream::Run(std::filesystem::path file) {
  VideoDecoder decoder;
  const bool opened = decoder.Open(file);
  {
    std::lock_guard lock(mutex_);
    if (!opened) {
      state_ = State::Failed;
      error_ = decoder.error();
      return;
    }
    info_ = decoder.info();
    state_ = State::Ready;
  }
  while (true) {
    Frame frame;
    {
      std::unique_lock lock(mutex_);
      space_.wait(lock, [&] { return stop_ || queue_.size() < kQueueFrames; });
      if (stop_)
        return;
      if (!spare_.empty()) {
        frame.pixels = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    // Decoding happens outside the lock: the main thread never waits for it.
    const bool got = decoder.Next(frame.pixels, frame.seconds);
    std::lock_guard lock(mutex_);
    if (!got) {
      ended_ = true;
      if (!decoder.error().empty())
        error_ = decoder.error();
      return;
    }
    ++decoded_;
    queue_.push_back(std::move(frame));
  }
}

VideoStream::State VideoStream::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

VideoInfo VideoStream::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

std::string VideoStream::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool VideoStream::TakeDue(double seconds, std::vector<uint8_t>& pixels) {
  bool took = false;
  {
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && queue_.front().seconds <= seconds) {
      Frame& front = queue_.front();
      // With frames at 0.00, 0.04 and 0.08 and seconds at 0.05, the first is dropped because 0.04
      // is due too, the second is shown and the third stays queued.
      const bool newerDue = queue_.size() > 1 && queue_[1].seconds <= seconds;
      if (newerDue) {
        ++dropped_;
        spare_.push_back(std::move(front.pixels));
      } else {
        std::swap(pixels, front.pixels);
        // An empty buffer from the caller has no memory worth keeping as a spare.
        if (!front.pixels.empty())
          spare_.push_back(std::move(front.pixels));
        ++shown_;
        took = true;
      }
      queue_.pop_front();
    }
  }
  space_.notify_one();
  return took;
}

bool VideoStream::drained() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Failed || (ended_ && queue_.empty());
}

int64_t VideoStream::decodedFrames() const {
  std::lock_guard lock(mutex_);
  return decoded_;
}
int64_t VideoStream::shownFrames() const {
  std::lock_guard lock(mutex_);
  return shown_;
}
int64_t VideoStream::droppedFrames() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace Platform
