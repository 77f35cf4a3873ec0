/*
 * Pulls frames out of a video file one call at a time. Open sets up the demuxer, decoder and
 * buffers; Next then alternates between asking the decoder for a frame and feeding it one more
 * packet. Receive tells a finished frame from a need for input, the end or an error, and Convert
 * turns the frame into bottom-up RGBA with a time in seconds. At the end of the file the decoder
 * is flushed, so that frames it still holds come out before Next returns false.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <mutex>

namespace Platform {
namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

/// FFmpeg's own messages would go to stderr; the decoder reports what matters through error().
void QuietLibraries() {
  // The log level belongs to the whole process, and decoders may be opened on several threads.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

// Owns the FFmpeg objects of one open file. Open makes a fresh one each time, so no decoding state
// carries over from the file before.
struct VideoDecoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  /// What the scaler writes into: aligned, with padded rows and a spare row, because its SIMD
  /// code may write past the end of a row; the rows are then copied into the texture's order.
  uint8_t* scratch = nullptr;
  int scratchStride = 0;
  int stream = -1;
  AVRational timeBase{0, 1};
  int64_t startPts = 0;
  // flushing: the input is over and the decoder is handing out what it holds. ended: no frame will
  // follow.
  bool flushing = false;
  bool ended = false;

  // Each of these calls accepts a null pointer, so an Open that failed halfway is cleaned up here
  // as well.
  ~Impl() {
    av_free(scratch);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::filesystem::path& file) {
  QuietLibraries();
  impl_ = std::make_unique<Impl>();
  info_ = {};
  error_.clear();
  decoded_ = 0;
  Impl& d = *impl_;
  // Destroys the Impl that `d` refers to, so a caller must return at once. info_ is filled in only
  // after the last possible failure and therefore stays zeroed.
  const auto fail = [&](std::string why) {
    error_ = std::move(why);
    impl_.reset();
    return false;
  };
  if (int code = avformat_open_input(&d.format, file.c_str(), nullptr, nullptr); code < 0)
    return fail("cannot open " + file.string() + ": " + AvError(code));
  if (int code = avformat_find_stream_info(d.format, nullptr); code < 0)
    return fail("no stream information in " + file.string() + ": " + AvError(code));
  const AVCodec* codec = nullptr;
  // Picks the stream and its decoder together; a stream without a usable decoder is refused.
  d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (d.stream < 0 || codec == nullptr)
    return fail("no video stream that can be decoded in " + file.string());
  AVStream* stream = d.format->streams[d.stream];
  d.codec = avcodec_alloc_context3(codec);
  if (d.codec == nullptr || avcodec_parameters_to_context(d.codec, stream->codecpar) < 0)
    return fail("cannot set up the decoder for " + file.string());
  // One decoding thread: the stream already runs on a thread of its own.
  d.codec->thread_count = 1;
  if (int code = avcodec_open2(d.codec, codec, nullptr); code < 0)
    return fail("cannot open the decoder for " + file.string() + ": " + AvError(code));
  const int w = d.codec->width;
  const int h = d.codec->height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return fail("unusable frame size " + std::to_string(w) + "x" + std::to_string(h));
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  // Rows are padded to a multiple of 64 bytes: a width of 100 needs 400 bytes and gets 448. The
  // extra row in the allocation is the spare one.
  d.scratchStride = FFALIGN(w * 4, 64);
  d.scratch = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(d.scratchStride) * (h + 1)));
  if (d.packet == nullptr || d.frame == nullptr || d.scratch == nullptr)
    return fail("out of memory");
  d.timeBase = stream->time_base;
  // Time stamps need not begin at zero; Convert subtracts this so that the video does.
  d.startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

  info_.width = w;
  info_.height = h;
  if (d.format->duration > 0) {
    // The container counts in units of AV_TIME_BASE, so 2500000 is 2.5 seconds; the stream's own
    // duration counts in its time base.
    info_.length = static_cast<double>(d.format->duration) / AV_TIME_BASE;
  } else if (stream->duration > 0) {
    info_.length = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  }
  const AVRational rate = av_guess_frame_rate(d.format, stream, nullptr);
  info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
  lastSeconds_ = 0.0;
  return true;
}

// One call may read many packets, because a decoder can need several before the first frame comes
// out and packets of other streams pass by in between.
bool VideoDecoder::Next(std::vector<uint8_t>& pixels, double& seconds) {
  if (!impl_ || impl_->ended)
    return false;
  Impl& d = *impl_;
  while (true) {
    if (Receive(pixels, seconds))
      return true;
    if (d.ended || !error_.empty())
      return false;
    // The decoder wants more input.
    if (d.flushing) {
      // A flushed decoder gets no more input, so nothing further can come out of it.
      d.ended = true;
      return false;
    }
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) {
      // A read error ends the input just as the end of the file does, but leaves error_ set.
      // Frames already in the decoder are still returned first.
      if (read != AVERROR_EOF)
        error_ = "read failed: " + AvError(read);
      d.flushing = true;
      // A null packet switches the decoder to draining, which releases the frames it held back for
      // reordering.
      avcodec_send_packet(d.codec, nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      // Receive has just run the decoder dry, so it has room for this packet.
      const int sent = avcodec_send_packet(d.codec, d.packet);
      // A damaged packet is skipped; the next key frame picks the picture up again.
      (void)sent;
    }
    // Needed for packets of other streams too: av_read_frame hands over a reference that must be
    // dropped before the packet is reused.
    av_packet_unref(d.packet);
  }
}

// False with neither `ended` nor error_ set means that the decoder wants another packet; Next
// relies on that difference.
bool VideoDecoder::Receive(std::vector<uint8_t>& pixels, double& seconds) {
  Impl& d = *impl_;
  const int got = avcodec_receive_frame(d.codec, d.frame);
  if (got == AVERROR(EAGAIN))
    return false;
  if (got == AVERROR_EOF) {
    d.ended = true;
    return false;
  }
  if (got < 0) {
    error_ = "decoding failed: " + AvError(got);
    d.ended = true;
    return false;
  }
  Convert(pixels, seconds);
  // Released only after Convert, which reads the frame's planes.
  av_frame_unref(d.frame);
  ++decoded_;
  return true;
}

void VideoDecoder::Convert(std::vector<uint8_t>& pixels, double& seconds) {
  Impl& d = *impl_;
  const int w = info_.width;
  const int h = info_.height;
  // Rebuilt only when the frame's size or format changes. The target stays at the size found by
  // Open, so a stream that changes resolution midway is scaled to fit the same texture.
  d.scaler = sws_getCachedContext(d.scaler, d.frame->width, d.frame->height,
                                  static_cast<AVPixelFormat>(d.frame->format), w, h,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  const size_t stride = static_cast<size_t>(w) * 4;
  pixels.resize(stride * static_cast<size_t>(h));
  if (d.scaler != nullptr) {
    uint8_t* planes[4] = {d.scratch, nullptr, nullptr, nullptr};
    int strides[4] = {d.scratchStride, 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
    // The texture's rows run bottom-up.
    for (int y = 0; y < h; ++y) {
      // With h = 4, scratch row 0 lands in row 3 and row 3 in row 0. Only `stride` bytes are
      // copied, which leaves the padding behind.
      std::memcpy(pixels.data() + stride * static_cast<size_t>(h - 1 - y),
                  d.scratch + static_cast<size_t>(d.scratchStride) * static_cast<size_t>(y),
                  stride);
    }
  }
  const int64_t pts = d.frame->best_effort_timestamp;
  if (pts != AV_NOPTS_VALUE) {
    // In a time base of 1/90000 with a start of 90000, a stamp of 93600 gives 0.04 seconds.
    seconds = static_cast<double>(pts - d.startPts) * av_q2d(d.timeBase);
  } else {
    // No time stamp: one frame after the last one.
    seconds = lastSeconds_ + (info_.frameRate > 0.0 ? 1.0 / info_.frameRate : 0.0);
  }
  if (seconds < 0.0)
    seconds = 0.0;
  // Stored after the clamp, as the base for a following frame that has no time stamp.
  lastSeconds_ = seconds;
}

}  // namespace Platform
