/*
 * Works on RGBA pixels in two separate paths. The check path loads the capture and then the stored
 * picture, counts the pixels that differ beyond a tolerance while painting a difference picture,
 * and writes files only when the two disagree. The thumbnail path averages blocks of pixels,
 * reduces the colours to a palette by median cut, and assembles the PNG chunk by chunk with zlib
 * doing the compression. Both paths pass plain Image values along and share no state, so the
 * functions depend on each other only through arguments and results.
 */
#include "tools/screens/ImageDiff.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace Screens {

std::optional<Image> LoadPng(const std::filesystem::path& file, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb expand any file to four channels, so the buffer matches the size of
  // Image::rgba; `channels` receives the file's own count and is not needed.
  stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    if (error != nullptr)
      *error =
          file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    return std::nullopt;
  }
  Image image(w, h);
  std::copy(pixels, pixels + image.rgba.size(), image.rgba.begin());
  stbi_image_free(pixels);
  return image;
}

bool SavePng(const std::filesystem::path& file, const Image& image) {
  // The last argument is the row stride in bytes: rows are tightly packed, four bytes to a pixel.
  return stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

Comparison Compare(const Image& stored, const Image& captured, const Tolerance& tolerance) {
  Comparison result;
  // Sizes must match before any pixel is read, because at() computes its offset from each image's
  // own width.
  result.sameSize = stored.width == captured.width && stored.height == captured.height;
  if (!result.sameSize) {
    // Nothing lines up: the whole capture is marked.
    result.diff = Image(captured.width, captured.height);
    // Image starts out zeroed, so setting red and alpha is enough for opaque red.
    for (size_t i = 0; i < result.diff.rgba.size(); i += 4) {
      result.diff.rgba[i] = 255;
      result.diff.rgba[i + 3] = 255;
    }
    result.differing = int64_t(captured.width) * captured.height;
    return result;
  }
  result.diff = Image(stored.width, stored.height);
  for (int y = 0; y < stored.height; ++y) {
    for (int x = 0; x < stored.width; ++x) {
      const uint8_t* a = stored.at(x, y);
      const uint8_t* b = captured.at(x, y);
      int delta = 0;
      for (int c = 0; c < 4; ++c)
        delta = std::max(delta, std::abs(int(a[c]) - int(b[c])));
      result.largestDelta = std::max(result.largestDelta, delta);
      uint8_t* out = result.diff.at(x, y);
      // The stored picture, faded, so the marks can be placed on the screen.
      const auto grey = static_cast<uint8_t>(40 + (int(a[0]) * 3 + int(a[1]) * 6 + int(a[2])) / 40);
      // The grey runs from 40 for black to 40 + 2550 / 40 = 103 for white, dark enough for the red
      // and blue marks to stand out.
      std::array<uint8_t, 4> colour = {grey, grey, grey, 255};
      // The threshold itself still passes: with a channel tolerance of 16, a delta of 16 is
      // painted blue and 17 is counted and painted red.
      if (delta > tolerance.channel) {
        ++result.differing;
        colour = {255, 0, 0, 255};
      } else if (delta > 0) {
        colour = {0, 90, 255, 255};
      }
      std::copy(colour.begin(), colour.end(), out);
    }
  }
  return result;
}

std::string Describe(const Comparison& comparison, const Tolerance& tolerance) {
  if (!comparison.sameSize)
    return "the pictures differ in size";
  char text[200];
  std::snprintf(text, sizeof text,
                "%lld pixels differ by more than %d (largest difference %d; %lld allowed)",
                static_cast<long long>(comparison.differing), tolerance.channel,
                comparison.largestDelta, static_cast<long long>(tolerance.pixels));
  return text;
}

Verdict CheckAgainstStored(const std::filesystem::path& stored,
                           const std::filesystem::path& captured,
                           const std::filesystem::path& failures, const Tolerance& tolerance) {
  Verdict verdict;
  std::string error;
  // The capture comes first because without it there is nothing to compare or to save for the
  // caller.
  const std::optional<Image> now = LoadPng(captured, &error);
  if (!now) {
    verdict.message = "no capture: " + error;
    return verdict;
  }
  const std::optional<Image> before = LoadPng(stored, &error);
  // Keeps its empty diff when the stored picture could not be loaded; the test on `diff.rgba`
  // further down relies on that to skip the difference picture.
  Comparison comparison;
  if (before) {
    comparison = Compare(*before, *now, tolerance);
    if (comparison.Agrees(tolerance)) {
      verdict.agrees = true;
      verdict.message = Describe(comparison, tolerance);
      return verdict;
    }
  }
  // The error code is not examined here: if the folder cannot be made, saving the new picture
  // fails and reports it.
  std::error_code ec;
  std::filesystem::create_directories(failures, ec);
  const std::string name = stored.stem().string();
  verdict.newImage = failures / (name + ".new.png");
  if (!SavePng(verdict.newImage, *now)) {
    verdict.message = "could not write " + verdict.newImage.string();
    // Paths in the verdict are cleared when their write fails, so a non-empty path means the file
    // was written.
    verdict.newImage.clear();
    return verdict;
  }
  std::string what = before ? Describe(comparison, tolerance) : "no stored picture (" + error + ")";
  // Describe only says that the sizes differ, so the message is replaced by one that gives both.
  if (before && !comparison.sameSize) {
    what = "the stored picture is " + std::to_string(before->width) + "x" +
           std::to_string(before->height) + ", the capture " + std::to_string(now->width) + "x" +
           std::to_string(now->height);
  }
  if (!comparison.diff.rgba.empty()) {
    verdict.diffImage = failures / (name + ".diff.png");
    if (!SavePng(verdict.diffImage, comparison.diff)) {
      what += "; could not write " + verdict.diffImage.string();
      verdict.diffImage.clear();
    } else {
      what += "; difference in " + verdict.diffImage.string();
    }
  }
  verdict.message = what + "; new picture in " + verdict.newImage.string();
  return verdict;
}

Image Shrink(const Image& image, int factor) {
  // Keeps the divisions below from dividing by zero.
  factor = std::max(1, factor);
  Image out(image.width / factor, image.height / factor);
  const int area = factor * factor;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::array<int, 4> sum{};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const uint8_t* p = image.at(x * factor + dx, y * factor + dy);
          for (int c = 0; c < 4; ++c)
            sum[c] += p[c];
        }
      }
      uint8_t* o = out.at(x, y);
      // Adding half the area rounds to nearest: with factor 3 the area is 9, so a sum of 14 gives
      // (14 + 4) / 9 = 2 and 13 gives 1.
      for (int c = 0; c < 4; ++c)
        o[c] = static_cast<uint8_t>((sum[c] + area / 2) / area);
    }
  }
  return out;
}

namespace {

using Rgb = std::array<uint8_t, 3>;

// One distinct colour and the number of pixels that have it.
struct Entry {
  Rgb colour;
  int64_t count;
};

/// Median cut over the picture's colours, sorted first so the palette never depends on the
/// order of a hash table.
std::vector<Rgb> MedianCut(std::vector<Entry> entries, int colours) {
  // A half-open range of `entries`. The boxes always partition the whole vector, so sorting inside
  // one box leaves the others untouched.
  struct Box {
    size_t begin, end;
  };
  std::vector<Box> boxes = {{0, entries.size()}};
  // Returns the largest channel spread in the box and stores which channel has it; on a tie the
  // earlier channel wins.
  auto widest = [&](const Box& box, int* channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      uint8_t lo = 255, hi = 0;
      for (size_t i = box.begin; i < box.end; ++i) {
        lo = std::min(lo, entries[i].colour[c]);
        hi = std::max(hi, entries[i].colour[c]);
      }
      if (hi - lo > best) {
        best = hi - lo;
        *channel = c;
      }
    }
    return best;
  };
  while (static_cast<int>(boxes.size()) < colours) {
    // Split the box with the widest spread of colours.
    int bestIndex = -1, bestRange = 0, bestChannel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int channel = 0;
      // A box of one colour cannot be split and counts as 0. Since the entries are distinct, any
      // larger box has a spread above 0, so the loop ends early only when every colour has its own
      // box.
      const int range = boxes[i].end - boxes[i].begin > 1 ? widest(boxes[i], &channel) : 0;
      if (range > bestRange) {
        bestRange = range;
        bestIndex = static_cast<int>(i);
        bestChannel = channel;
      }
    }
    if (bestIndex < 0)
      break;
    // A copy, because the element is overwritten below while `box.end` is still needed for the
    // second half.
    const Box box = boxes[bestIndex];
    auto first = entries.begin() + static_cast<std::ptrdiff_t>(box.begin);
    auto last = entries.begin() + static_cast<std::ptrdiff_t>(box.end);
    // Ties on the chosen channel fall back to the whole colour, which gives distinct entries one
    // fixed order although std::sort is not stable.
    std::sort(first, last, [&](const Entry& a, const Entry& b) {
      return a.colour[bestChannel] != b.colour[bestChannel]
                 ? a.colour[bestChannel] < b.colour[bestChannel]
                 : a.colour < b.colour;
    });
    int64_t total = 0;
    for (auto it = first; it != last; ++it)
      total += it->count;
    // The median by pixel count, keeping at least one colour on each side.
    size_t split = box.begin + 1;
    // `seen` is the pixel count of the entries before `split`. Counts 1, 1, 6, 2 total 10: it
    // grows 1, 2, 8 and stops with three colours on the left and one on the right.
    int64_t seen = entries[box.begin].count;
    while (split < box.end - 1 && seen * 2 < total)
      seen += entries[split++].count;
    boxes[bestIndex] = {box.begin, split};
    boxes.push_back({split, box.end});
  }
  std::vector<Rgb> palette;
  for (const Box& box : boxes) {
    std::array<int64_t, 3> sum{};
    int64_t count = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
      for (int c = 0; c < 3; ++c)
        sum[c] += int64_t(entries[i].colour[c]) * entries[i].count;
      count += entries[i].count;
    }
    // The mean is weighted by pixels and rounded, so a box with a single colour keeps it exactly.
    // A picture without pixels leaves one empty box, which the count test turns into black.
    Rgb mean{};
    for (int c = 0; c < 3; ++c)
      mean[c] = static_cast<uint8_t>(count > 0 ? (sum[c] + count / 2) / count : 0);
    palette.push_back(mean);
  }
  return palette;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length covers the data alone, while the checksum covers the kind and the data, hence `start`
// is taken after the length is written. `kind` must have four characters.
void PutChunk(std::vector<uint8_t>& png, const char* kind, const std::vector<uint8_t>& data) {
  PutBigEndian(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), kind, kind + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
  PutBigEndian(png, static_cast<uint32_t>(crc));
}

}  // namespace

bool SavePalettePng(const std::filesystem::path& file, const Image& image, int colours) {
  // At most 256 entries, so that each palette index fits in one byte.
  colours = std::clamp(colours, 2, 256);
  std::map<Rgb, int64_t> counts;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);
      ++counts[{p[0], p[1], p[2]}];
    }
  }
  std::vector<Entry> entries;
  entries.reserve(counts.size());
  for (const auto& [colour, count] : counts)
    entries.push_back({colour, count});
  const std::vector<Rgb> palette = MedianCut(std::move(entries), colours);

  // The palette search runs once per distinct colour instead of once per pixel. Distance is
  // squared RGB difference, at most 3 * 255 * 255 = 195075, so the starting value always loses to
  // the first entry; ties keep the lower index.
  std::map<Rgb, uint8_t> nearest;
  for (const auto& [colour, count] : counts) {
    int best = 0, bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
      int distance = 0;
      for (int c = 0; c < 3; ++c)
        distance += (int(colour[c]) - palette[i][c]) * (int(colour[c]) - palette[i][c]);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    nearest[colour] = static_cast<uint8_t>(best);
  }

  // Every row is one filter byte followed by one index per pixel, hence width + 1 bytes.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.width + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter: what palette pictures compress best with
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);
      raw.push_back(nearest[{p[0], p[1], p[2]}]);
    }
  }
  // Goes in as the buffer's capacity and comes back as the compressed length, which is why the
  // vector is trimmed afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(packedSize);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(image.width));
  PutBigEndian(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices, palette, no interlace
  PutChunk(png, "IHDR", header);
  // Written in palette order, since the pixel bytes are positions in this table.
  std::vector<uint8_t> table;
  for (const Rgb& colour : palette)
    table.insert(table.end(), colour.begin(), colour.end());
  PutChunk(png, "PLTE", table);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Flushing before the test brings buffered write errors into the result; a file that failed to
  // open also ends up false here.
  return static_cast<bool>(out.flush());
}

}  // namespace Screens
