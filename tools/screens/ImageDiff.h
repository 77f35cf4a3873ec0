// Golden-screen comparison: a stored picture and a new capture agree when at most a given number
// of pixels differ by more than a per-channel threshold, which absorbs the small differences of
// one software rasteriser build to the next. Also makes the picture that shows where they differ
// and the small palette pictures of the screens page. Knows nothing of the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Screens {

/// RGBA8 pixels, rows from the top down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// The PNG as RGBA; none, with the reason in `error`, when it cannot be read.
std::optional<Image> LoadPng(const std::filesystem::path& file, std::string* error);
/// Writes a full-colour RGBA PNG; false when the file could not be written.
bool SavePng(const std::filesystem::path& file, const Image& image);

struct Tolerance {
  /// A pixel differs when one of its four channels is off by more than this.
  int channel = 16;
  /// The pictures agree with at most this many differing pixels.
  int64_t pixels = 0;
};

struct Comparison {
  bool sameSize = false;
  /// Pixels beyond the channel threshold.
  int64_t differing = 0;
  /// The largest channel difference seen anywhere.
  int largestDelta = 0;
  /// The stored picture faded to grey, with pixels beyond the threshold in red and smaller
  /// differences in blue; all red, at the capture's size, when the sizes differ.
  Image diff;

  bool Agrees(const Tolerance& tolerance) const {
    return sameSize && differing <= tolerance.pixels;
  }
};

Comparison Compare(const Image& stored, const Image& captured, const Tolerance& tolerance);

/// "differs in 1234 pixels beyond 16 (largest 200; 50 allowed)" and the like.
std::string Describe(const Comparison& comparison, const Tolerance& tolerance);

/// What checking one capture against its stored picture found.
struct Verdict {
  bool agrees = false;
  /// One line for the test log: what differed and the files written.
  std::string message;
  /// Written only when they disagree: the capture and the difference picture.
  std::filesystem::path newImage;
  std::filesystem::path diffImage;
};

/// Compares `captured` with `stored`. When they disagree (or the stored one is missing), writes
/// the capture as <name>.new.png and the difference as <name>.diff.png into `failures`, named
/// after the stored file, and says so in the message.
Verdict CheckAgainstStored(const std::filesystem::path& stored,
                           const std::filesystem::path& captured,
                           const std::filesystem::path& failures, const Tolerance& tolerance);

/// The picture shrunk by a whole factor, each pixel the mean of its block (the edge blocks of a
/// size that does not divide are dropped).
Image Shrink(const Image& image, int factor);

/// Writes the picture as an 8-bit palette PNG of at most `colours` colours (median cut, no
/// dithering, opaque), which keeps thumbnails small; false when it could not be written.
bool SavePalettePng(const std::filesystem::path& file, const Image& image, int colours = 256);

}  // namespace Screens
