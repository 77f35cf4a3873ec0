/*
 * Plays a video file into a texture, driven by Update. Open starts a VideoStream, and Update polls
 * it until it is ready, sizes the texture, then advances a clock and swaps in each frame that
 * falls due. wantPlay_ holds what the caller asked for and playing_ whether the clock runs, so
 * Play may be called before the stream is ready. Looping opens the file anew.
 */
#include "platform/video/VideoPlayer.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/video/VideoStream.h"

namespace Platform {
namespace {

std::string FilePath(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  return url.starts_with(kScheme) ? url.substr(kScheme.size()) : url;
}

}  // namespace

void RegisterVideoComponents() {
  ComponentRegistry::Register<VideoPlayer>("VideoPlayer");
}

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Awake() {
  if (playOnAwake)
    Play();
}

// Does nothing while a stream exists, so repeated calls do not restart the video.
void VideoPlayer::Prepare() {
  if (!stream_)
    Open();
}

void VideoPlayer::Play() {
  wantPlay_ = true;
  if (prepared_)
    playing_ = true;
  else
    Prepare();
}

void VideoPlayer::Pause() {
  wantPlay_ = false;
  playing_ = false;
}

// The texture is kept, so the last picture stays up; the next Play opens the file from the start.
void VideoPlayer::Stop() {
  wantPlay_ = false;
  playing_ = false;
  prepared_ = false;
  time_ = 0.0;
  stream_.reset();
}

// Leaves wantPlay_ alone, which is how a looping video resumes once its new stream is ready.
// Update then raises prepareCompleted again for every round.
void VideoPlayer::Open() {
  prepared_ = false;
  time_ = 0.0;
  if (url.empty()) {
    Fail("no video file given");
    return;
  }
  stream_ = std::make_unique<VideoStream>(FilePath(url));
}

void VideoPlayer::Fail(const std::string& why) {
  Log::Error("[Video] " + url + ": " + why);
  stream_.reset();
  playing_ = false;
  wantPlay_ = false;
  errorReceived.SafeInvoke(*this, why);
}

// Counts belong to the current stream: zero without one, and starting over with each loop.
int64_t VideoPlayer::decodedFrames() const {
  return stream_ ? stream_->decodedFrames() : 0;
}
int64_t VideoPlayer::shownFrames() const {
  return stream_ ? stream_->shownFrames() : 0;
}

void VideoPlayer::Update() {
  if (!stream_)
    return;
  if (!prepared_) {
    switch (stream_->state()) {
      case VideoStream::State::Opening:
        return;
      case VideoStream::State::Failed:
        Fail(stream_->error());
        return;
      case VideoStream::State::Ready:
        break;
    }
    info_ = stream_->info();
    // A texture of the right size is reused, so whoever holds it keeps seeing the video across
    // loops.
    if (!texture_ || texture_->width() != info_.width || texture_->height() != info_.height) {
      texture_ = std::make_shared<Texture2D>(info_.width, info_.height);
      texture_->name = "Video";
    }
    prepared_ = true;
    playing_ = wantPlay_;
    // A handler may call Stop or Pause, so stream_ and playing_ are tested again afterwards.
    prepareCompleted.SafeInvoke(*this);
    // The first frame shows at once rather than one frame late.
    if (stream_ && playing_ && stream_->TakeDue(time_, incoming_))
      std::swap(incoming_, texture_->mutablePixels());
    return;
  }
  if (!playing_)
    return;
  // Unscaled time, so slowing or stopping the game's clock does not hold up the video.
  time_ += Time::unscaledDeltaTime();
  // Only a frame that arrived bumps the texture's version, so the renderer uploads no more often
  // than the video changes.
  if (stream_->TakeDue(time_, incoming_))
    std::swap(incoming_, texture_->mutablePixels());
  // Both are needed: the last frame stays up for its full time, and a length of 0 (unknown) leaves
  // the decision to the stream.
  if (time_ >= info_.length && stream_->drained()) {
    // Read before the event, so a handler that changes isLooping affects the next round only. It
    // can still prevent this one with Pause or Stop, which clear wantPlay_.
    const bool loop = isLooping;
    if (!loop) {
      playing_ = false;
      wantPlay_ = false;
    }
    // Told before a looping video starts its next round, so the round's figures can be read.
    loopPointReached.SafeInvoke(*this);
    if (loop && wantPlay_)
      Open();
  }
}

void VideoPlayer::OnDestroy() {
  stream_.reset();
}

}  // namespace Platform
