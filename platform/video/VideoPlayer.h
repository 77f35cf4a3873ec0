// The engine's video player: plays a video file into a texture that a RawImage (or a material)
// draws. Time runs on the game clock without the time scale, so headless runs on the virtual
// clock keep the video's timing and its end. Decoding happens on the stream's own thread; each
// frame the player only takes the frame due. Bad or missing files are logged and reported
// through errorReceived, never thrown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/video/VideoDecoder.h"

namespace Platform {

class VideoStream;

class VideoPlayer : public Component {
 public:
  /// A file path (or a "file://" URL) of the video.
  std::string url;
  bool isLooping = false;
  bool playOnAwake = false;
  KEL_FIELDS(url, isLooping, playOnAwake)

  VideoPlayer();
  ~VideoPlayer() override;

  std::string TypeName() const override { return "VideoPlayer"; }

  /// The file is open and its length and size are known; the texture exists from now on.
  Event<VideoPlayer&> prepareCompleted;
  /// The video ran to its end (each round when looping).
  Event<VideoPlayer&> loopPointReached;
  /// The file could not be opened or decoded; with the reason.
  Event<VideoPlayer&, const std::string&> errorReceived;

  /// Opens `url` without playing; prepareCompleted follows in a later frame.
  void Prepare();
  /// Prepares when needed and plays from the present time.
  void Play();
  void Pause();
  /// Stops and lets the file go; the texture keeps its last frame.
  void Stop();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  /// Seconds since the start of the video.
  double time() const { return time_; }
  /// Seconds; 0 until prepared.
  double length() const { return info_.length; }
  int width() const { return info_.width; }
  int height() const { return info_.height; }
  /// The frames, once prepared; none before.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  /// Frames the thread decoded and frames shown, for this round of the video.
  int64_t decodedFrames() const;
  int64_t shownFrames() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Open();
  void Fail(const std::string& why);

  std::unique_ptr<VideoStream> stream_;
  std::shared_ptr<Texture2D> texture_;
  /// The buffer a due frame arrives in; swapped with the texture's, so nothing is copied.
  std::vector<uint8_t> incoming_;
  VideoInfo info_;
  double time_ = 0.0;
  bool prepared_ = false;
  bool playing_ = false;
  bool wantPlay_ = false;
};

void RegisterVideoComponents();

}  // namespace Platform
