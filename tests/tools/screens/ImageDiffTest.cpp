// The golden screens' comparer: what it lets through, what it catches, and the pictures a
// failure leaves for the person who has to look.
#include "tools/screens/ImageDiff.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

namespace {

using Screens::Image;

/// A picture with a gradient, so a shifted or swapped pixel is a real change.
Image Gradient(int w = 64, int h = 48) {
  // At the default 64×48 no channel wraps round: red ends at 63 × 4 = 252, green at 47 × 5 = 235,
  // and blue stays between 81 and 191. Red alone tells the column and green the row, so no two
  // pixels are alike.
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = image.at(x, y);
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>(128 + x - y);
      p[3] = 255;
    }
  }
  return image;
}

/// The first `count` pixels (row by row) with channel `channel` moved by exactly `by`: up, or
/// down where up would pass 255.
Image Touched(Image image, int count, int by, int channel = 0) {
  // Pixel i is at column i % width and row i / width, so count 100 on a 64-wide picture fills row
  // 0 and 36 pixels of row 1. count must not exceed the number of pixels.
  for (int i = 0; i < count; ++i) {
    uint8_t& v = image.at(i % image.width, i / image.width)[channel];
    // A step of up to 128 fits in one direction or the other from any value. A larger one needs a
    // low enough start: the step of 200 below is used on reds of 0, 4 and 8.
    v = static_cast<uint8_t>(v + by <= 255 ? v + by : v - by);
  }
  return image;
}

// tolerance holds the largest channel difference that is let through, then how many pixels may
// exceed it. differing counts only the pixels beyond the threshold, so it can be 0 although every
// pixel changed.
struct Case {
  const char* what;
  int count;    // pixels changed
  int by;       // how much
  int channel;  // which channel
  Screens::Tolerance tolerance;
  bool agrees;
  int64_t differing;
};

TEST(ImageDiff, PassesWithinTheToleranceAndFailsBeyondIt) {
  const Image stored = Gradient();
  const Case cases[] = {
      {"identical", 0, 0, 0, {16, 0}, true, 0},
      {"every pixel off by the threshold itself", 64 * 48, 16, 1, {16, 0}, true, 0},
      {"as many pixels beyond it as allowed", 100, 40, 0, {16, 100}, true, 100},
      {"one pixel more than allowed", 101, 40, 0, {16, 100}, false, 101},
      {"one pixel beyond, none allowed", 1, 17, 2, {16, 0}, false, 1},
      {"a change in transparency alone", 5, 200, 3, {16, 4}, false, 5},
      {"a large change below the count", 3, 200, 0, {16, 3}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Alpha starts at 255: lower it instead of raising it.
    Image captured = c.channel == 3 ? stored : Touched(stored, c.count, c.by, c.channel);
    if (c.channel == 3) {
      // The changed pixels all lie in the top row, so count must stay within the width. A change
      // of 200 takes alpha from 255 to 55 and leaves the colours alone.
      for (int i = 0; i < c.count; ++i)
        captured.at(i, 0)[3] = static_cast<uint8_t>(255 - c.by);
    }
    const Screens::Comparison result = Screens::Compare(stored, captured, c.tolerance);
    EXPECT_TRUE(result.sameSize);
    // The count is checked apart from the verdict: a comparison that agrees must still report the
    // pixels it let through.
    EXPECT_EQ(result.differing, c.differing);
    EXPECT_EQ(result.Agrees(c.tolerance), c.agrees);
  }
}

TEST(ImageDiff, TheDifferencePictureMarksWhatChanged) {
  const Image stored = Gradient();
  Image captured = stored;
  // Green in row 20 is 100 and becomes 200; red in column 30 is 120 and becomes 123. Neither
  // wraps, so the differences are 100 and 3, on either side of the threshold of 16.
  captured.at(10, 20)[1] = static_cast<uint8_t>(captured.at(10, 20)[1] + 100);  // beyond
  captured.at(30, 5)[0] = static_cast<uint8_t>(captured.at(30, 5)[0] + 3);      // within
  const Screens::Comparison result = Screens::Compare(stored, captured, {16, 0});
  ASSERT_EQ(result.diff.width, stored.width);
  EXPECT_EQ(result.largestDelta, 100);
  const uint8_t* beyond = result.diff.at(10, 20);
  // A pixel beyond the threshold is painted red, and one that changed within it blue, so both
  // kinds can be told apart at a glance.
  EXPECT_EQ(beyond[0], 255);
  EXPECT_EQ(beyond[1], 0);
  const uint8_t* within = result.diff.at(30, 5);
  EXPECT_EQ(within[2], 255);
  EXPECT_LT(within[0], 10);
  const uint8_t* same = result.diff.at(0, 0);
  EXPECT_EQ(same[0], same[1]) << "unchanged pixels are grey";
  EXPECT_EQ(same[1], same[2]);
}

TEST(ImageDiff, PicturesOfAnotherSizeNeverAgree) {
  // The tolerance lets any channel difference pass and allows over a million differing pixels, far
  // more than the 3072 here, so only the size can make the two disagree.
  const Screens::Comparison result =
      Screens::Compare(Gradient(64, 48), Gradient(48, 64), {255, 1 << 20});
  EXPECT_FALSE(result.sameSize);
  EXPECT_FALSE(result.Agrees({255, 1 << 20}));
  // The difference picture takes the size of the second picture, 48×64. Its last pixel lies below
  // the 48 rows of the first one, has nothing to be compared with, and is marked as changed.
  ASSERT_EQ(result.diff.width, 48);
  EXPECT_EQ(result.diff.at(47, 63)[0], 255);
}

TEST(ImageDiff, AFailureWritesTheNewPictureAndTheDifferenceAndNamesThem) {
  KelTest::ScratchFolder dir;
  const Image stored = Gradient();
  // The first 50 pixels of row 0 change by 60. In the last of them red is 196, and 256 would not
  // fit, so it goes down to 136.
  const Image captured = Touched(stored, 50, 60);
  ASSERT_TRUE(Screens::SavePng(dir / "menu.png", stored));
  ASSERT_TRUE(Screens::SavePng(dir / "capture.png", captured));
  const Screens::Tolerance tolerance{16, 10};

  const Screens::Verdict verdict =
      Screens::CheckAgainstStored(dir / "menu.png", dir / "capture.png", dir / "failed", tolerance);
  EXPECT_FALSE(verdict.agrees);
  // Both names are built from the stored picture's name, not the capture's, so the failures of
  // several screens can share one folder.
  EXPECT_EQ(verdict.newImage, dir / "failed" / "menu.new.png");
  EXPECT_EQ(verdict.diffImage, dir / "failed" / "menu.diff.png");
  EXPECT_NE(verdict.message.find("50 pixels differ"), std::string::npos) << verdict.message;
  EXPECT_NE(verdict.message.find(verdict.newImage.string()), std::string::npos) << verdict.message;
  EXPECT_NE(verdict.message.find(verdict.diffImage.string()), std::string::npos) << verdict.message;

  std::string error;
  const auto written = Screens::LoadPng(verdict.newImage, &error);
  ASSERT_TRUE(written) << error;
  // PNG keeps every byte, so the pixels can be compared exactly after the trip through the file.
  EXPECT_EQ(written->rgba, captured.rgba) << "the new picture is the capture, unchanged";
  const auto diff = Screens::LoadPng(verdict.diffImage, &error);
  ASSERT_TRUE(diff) << error;
  EXPECT_EQ(diff->rgba, Screens::Compare(stored, captured, tolerance).diff.rgba);
}

TEST(ImageDiff, AnAgreeingOrMissingPictureIsHandled) {
  KelTest::ScratchFolder dir;
  const Image stored = Gradient();
  ASSERT_TRUE(Screens::SavePng(dir / "win.png", stored));
  // Three pixels differ and three are allowed: the pictures agree without being equal.
  ASSERT_TRUE(Screens::SavePng(dir / "capture.png", Touched(stored, 3, 60)));

  const Screens::Verdict same =
      Screens::CheckAgainstStored(dir / "win.png", dir / "capture.png", dir / "failed", {16, 3});
  EXPECT_TRUE(same.agrees) << same.message;
  EXPECT_FALSE(std::filesystem::exists(dir / "failed")) << "nothing is written when they agree";

  // A screen with no stored picture yet fails, and leaves its capture to be looked at.
  const Screens::Verdict missing =
      Screens::CheckAgainstStored(dir / "lose.png", dir / "capture.png", dir / "failed", {16, 3});
  EXPECT_FALSE(missing.agrees);
  EXPECT_TRUE(std::filesystem::exists(dir / "failed" / "lose.new.png"));
  EXPECT_NE(missing.message.find("no stored picture"), std::string::npos) << missing.message;

  // No capture at all (the game did not write one) is a failure, not a crash.
  const Screens::Verdict none =
      Screens::CheckAgainstStored(dir / "win.png", dir / "absent.png", dir / "failed", {16, 3});
  EXPECT_FALSE(none.agrees);
  EXPECT_NE(none.message.find("no capture"), std::string::npos) << none.message;
}

TEST(ImageDiff, ThumbnailsShrinkByBlockMeansAndKeepFewColoursExactly) {
  Image four(4, 2);
  const uint8_t values[] = {0, 100, 200, 255, 10, 20, 30, 40};
  // Lays the eight values out as two rows of four. Each 2×2 block then mixes neighbours from both
  // rows: 0 and 100 with 10 and 20, and 200 and 255 with 30 and 40.
  for (int i = 0; i < 8; ++i) {
    uint8_t* p = four.at(i % 4, i / 4);
    p[0] = p[1] = p[2] = values[i];
    p[3] = 255;
  }
  const Image half = Screens::Shrink(four, 2);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.at(0, 0)[0], 33);   // (0 + 100 + 10 + 20) / 4 = 32.5, rounded
  EXPECT_EQ(half.at(1, 0)[0], 131);  // (200 + 255 + 30 + 40) / 4 = 131.25

  KelTest::ScratchFolder dir;
  // Five colours in a palette of eight come back exactly.
  Image few(40, 10);
  const uint8_t palette[5][3] = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {20, 20, 20}, {250, 200, 90}};
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = few.at(x, y);
      // Stripes of 8 pixels that move on by one colour per row, so each row holds all five colours
      // and neighbouring rows never match.
      const auto& c = palette[(x / 8 + y) % 5];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
      p[3] = 255;
    }
  }
  ASSERT_TRUE(Screens::SavePalettePng(dir / "few.png", few, 8));
  std::string error;
  const auto back = Screens::LoadPng(dir / "few.png", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->rgba, few.rgba);

  // A gradient of thousands of colours in 64 stays close to the original.
  const Image many = Gradient();
  ASSERT_TRUE(Screens::SavePalettePng(dir / "many.png", many, 64));
  const auto near = Screens::LoadPng(dir / "many.png", &error);
  ASSERT_TRUE(near) << error;
  // With no pixel allowed beyond the threshold, this bounds the worst channel error anywhere in
  // the picture to 24, not just the average.
  const Screens::Comparison result = Screens::Compare(many, *near, {24, 0});
  EXPECT_TRUE(result.Agrees({24, 0})) << Screens::Describe(result, {24, 0});
  EXPECT_GT(result.largestDelta, 0) << "64 colours cannot hold the gradient exactly";
}

}  // namespace
