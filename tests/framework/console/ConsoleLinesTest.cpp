#include "framework/console/ConsoleLines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Corvix::ConsoleLines;

// Every line is as many units high as it has characters, so heights and tops are easy to read.
float ByLength(const std::string& text) {
  return static_cast<float>(text.size());
}

TEST(ConsoleLinesTest, LongTextsAreCutIntoAShortFirstPieceAndPiecesOfTheLimit) {
  struct Case {
    size_t length;
    size_t limit;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {
      {31000, 15000, {1000, 15000, 15000}}, {15000, 15000, {15000}}, {30000, 15000, {15000, 15000}},
      {4500, 2000, {500, 2000, 2000}},      {10, 2000, {10}},
  };
  for (const Case& c : cases) {
    ConsoleLines lines;
    // Different characters, so that equal pieces are not taken for repeats.
    std::string text;
    for (size_t i = 0; i < c.length; ++i)
      text += static_cast<char>('a' + i % 26);
    lines.Add(text, {}, c.limit, ByLength);
    std::vector<size_t> pieces;
    std::string joined;
    for (const auto& line : lines.lines()) {
      pieces.push_back(line.text.size());
      joined += line.text;
    }
    EXPECT_EQ(pieces, c.pieces) << c.length;
    EXPECT_EQ(joined, text) << c.length;
  }
}

TEST(ConsoleLinesTest, RepeatsCountUpTheLastLineAndHeightsStackDownwards) {
  ConsoleLines lines;
  lines.Add("ab", {}, 100, ByLength);
  lines.Add("hello", {}, 100, ByLength);
  lines.Add("hello", {}, 100, ByLength);
  lines.Add("ab", {}, 100, ByLength);
  ASSERT_EQ(lines.lines().size(), 3u);
  EXPECT_EQ(lines.lines()[1].VisualText(), "(2) hello");
  EXPECT_EQ(lines.lines()[1].height, 9.0f);  // measured again with its count
  EXPECT_EQ(lines.lines()[2].top, -11.0f);
  EXPECT_EQ(lines.height(), 13.0f);
}

TEST(ConsoleLinesTest, TheLinesInViewAreThoseOverlappingTheViewport) {
  ConsoleLines lines;
  for (int i = 0; i < 10; ++i)
    lines.Add("line" + std::to_string(i) + ".....", {}, 100, ByLength);  // 10 units each
  struct Case {
    float offset;
    float viewport;
    size_t first, last;
  };
  const Case cases[] = {
      {0, 25, 0, 3},    // 0-25 shows lines 0, 1 and 2
      {0, 20, 0, 3},    // a line whose top meets the bottom edge counts
      {15, 20, 1, 4},   // 15-35: lines 1, 2, 3
      {10, 20, 0, 4},   // a line whose bottom meets the top edge counts
      {95, 20, 9, 10},  // 95-115: only the last
      {200, 20, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines.InView(c.offset, c.viewport), std::make_pair(c.first, c.last))
        << c.offset << " " << c.viewport;
  }
}

}  // namespace
