// The replay file: what is written reads back the same, and a damaged or foreign file is
// refused with one line that says what is wrong.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/replay/ReplayFile.h"

namespace {

using App::Replays::Happening;
using App::Replays::Read;
using App::Replays::Replay;
using App::Replays::Write;
using Platform::InputEventKind;

// Stands both in the replay that Everything() builds and as the reader's own build, so Read gets
// past its version check in every test but the one about another build.
constexpr const char* kVersion = "kel 1.2.3 (test)";

// The happening's own kind stays at its default here; pauses and screen changes are built by hand
// in Everything().
Happening Input(int64_t frame, InputEventKind kind, int id = 0, glm::vec2 at = {},
                std::string text = {}) {
  Happening h;
  h.frame = frame;
  h.input.kind = kind;
  h.input.id = id;
  h.input.position = at;
  h.input.text = std::move(text);
  return h;
}

/// A replay that uses every field and every kind of event, with values that do not round-trip
/// through text by accident (thirds, a clock that steps unevenly, bytes of every value).
Replay Everything() {
  // Many values here are also search text for the damage cases further down: 270.25, 0.5, the "{}"
  // contents, the file called empty and the focus-lost at frame 4. Changing one means changing the
  // case that looks for it.
  Replay r;
  r.version = kVersion;
  // The largest 32-bit value, so the damage case that adds one, 4294967296, is just out of range.
  r.seed = 4294967295u;
  r.level = 12;
  r.language = 1;
  r.debugMode = true;
  r.gallery = true;
  r.openedFromNotification = true;
  r.consoleCommands = {"profile display", "share text \"hi\""};
  r.wallClockStart = 1798322400;
  r.width = 1080;
  r.height = 1920;
  r.dpi = 403.4117f;
  // One more time than there are frames, five for four, and they never decrease. 0.1 + 0.2 is not
  // the same double as 0.3, so a writer that rounds its digits is caught.
  r.times = {0.0, 0.1 + 0.2, 1.0 / 3.0, 0.5, 2.0 / 3.0};
  r.frames = 4;
  r.adCards = true;
  r.bannerCards = false;
  r.services = R"({"online": false})";
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end. The bytes include NUL, quotes and newlines.
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  r.files = {{"prefs.json", "{}"}, {"CrossAds/a b.corvix", bytes}, {"empty", ""}};
  // Frames must not decrease and must lie from 1 to r.frames. Several events share a frame on
  // purpose, since their order within it has to survive too.
  r.happenings = {
      Input(1, InputEventKind::PointerDown, 0, {270.25f, 1.0f / 3.0f}),
      Input(1, InputEventKind::PointerMove, 2, {-3.5f, 1e5f}),
      Input(2, InputEventKind::PointerUp, 0, {270.25f, 0.1f}),
      Input(2, InputEventKind::PointerCancel, 2),
      Input(2, InputEventKind::ButtonDown, 1),
      Input(3, InputEventKind::ButtonUp, 2),
      Input(3, InputEventKind::KeyDown, 27),
      Input(3, InputEventKind::KeyUp, 27),
      Input(3, InputEventKind::Text, 0, {}, "سلام \"quoted\"\n"),
      Input(3, InputEventKind::Scroll, 0, {0.0f, -1.5f}),
      Input(4, InputEventKind::FocusLost),
  };
  // The pause and the screen change share frame 4 with the focus loss, so the order between
  // different kinds of happening is compared as well.
  Happening pause;
  pause.kind = Happening::Kind::Pause;
  pause.frame = 4;
  pause.paused = true;
  Happening screen;
  screen.kind = Happening::Kind::Screen;
  screen.frame = 4;
  screen.width = 720;
  screen.height = 1280;
  screen.dpi = 320.0f;
  r.happenings.push_back(pause);
  r.happenings.push_back(screen);
  // The first hash starts with a zero digit, which must be kept to make 16 digits; the second has
  // every bit set. Neither would survive a trip through a double.
  r.checkpoints = {{2, 0x0123456789abcdefull}, {4, 0xffffffffffffffffull}};
  r.hash = 0x8000000000000001ull;
  r.summary = "frame 4, 3 rigid bodies";
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  for (const bool fixedStep : {false, true}) {
    SCOPED_TRACE(fixedStep ? "fixed frame step" : "recorded clock");
    Replay written = Everything();
    // The second pass swaps the list of times for a constant step, and empties the optional fields
    // to check that an absent value reads back as absent rather than as zero or empty text.
    if (fixedStep) {
      written.times.clear();
      written.frameTime = 1.0 / 60.0;
      written.level.reset();
      written.language.reset();
      written.services.reset();
    }
    const App::Replays::ReadResult read = Read(Write(written), kVersion);
    // Stops the test here on failure, because the next line dereferences the replay.
    ASSERT_TRUE(read.replay) << read.error;
    const Replay& r = *read.replay;
    EXPECT_EQ(r.version, written.version);
    EXPECT_EQ(r.seed, written.seed);
    EXPECT_EQ(r.level, written.level);
    EXPECT_EQ(r.language, written.language);
    EXPECT_EQ(r.debugMode, written.debugMode);
    EXPECT_EQ(r.gallery, written.gallery);
    EXPECT_EQ(r.openedFromNotification, written.openedFromNotification);
    EXPECT_EQ(r.consoleCommands, written.consoleCommands);
    EXPECT_EQ(r.wallClockStart, written.wallClockStart);
    EXPECT_EQ(r.width, written.width);
    EXPECT_EQ(r.height, written.height);
    EXPECT_EQ(r.dpi, written.dpi);
    EXPECT_EQ(r.frameTime, written.frameTime);
    EXPECT_EQ(r.times, written.times);  // exactly: a replayed clock must give the same bits
    EXPECT_EQ(r.adCards, written.adCards);
    EXPECT_EQ(r.bannerCards, written.bannerCards);
    EXPECT_EQ(r.services, written.services);
    EXPECT_EQ(r.files, written.files);
    EXPECT_EQ(r.frames, written.frames);
    EXPECT_EQ(r.happenings, written.happenings);
    EXPECT_EQ(r.checkpoints, written.checkpoints);
    EXPECT_EQ(r.hash, written.hash);
    EXPECT_EQ(r.summary, written.summary);
  }
}

TEST(ReplayFile, AnotherBuildsReplayIsRefusedNamingBothBuilds) {
  // The text is undamaged and only the build differs, so the refusal must come with otherVersion
  // set, which the damage cases require to be false.
  const App::Replays::ReadResult read = Read(Write(Everything()), "kel 1.2.4 (test)");
  EXPECT_FALSE(read.replay);
  EXPECT_TRUE(read.otherVersion);
  EXPECT_NE(read.error.find("recorded by kel 1.2.3 (test)"), std::string::npos) << read.error;
  EXPECT_NE(read.error.find("this is kel 1.2.4 (test)"), std::string::npos) << read.error;
}

/// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. When
  // `from` is missing the text comes back unchanged.
  EXPECT_NE(at, std::string::npos) << "no " << from << " in the written replay";
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

TEST(ReplayFile, ADamagedFileIsRefusedWithOneLineSayingWhatIsWrong) {
  const std::string good = Write(Everything());
  struct Case {
    const char* what;
    std::string text;
    const char* mention;
  };
  // Each row makes one change to a good file. Taking out "0.5," leaves four times for four frames;
  // turning it into 0.1 puts it below the 1/3 before it. Focus-lost moved to frame 5 is past the
  // end, and moved to frame 1 it follows events of frame 3.
  const std::vector<Case> cases = {
      {"empty", "", "not a JSON object"},
      {"garbage",
       "\x7f"
       "ELF\x01\x02\x03 not json",
       "not a JSON object"},
      {"a list", "[1, 2]", "not a JSON object"},
      {"no format", Replaced(good, "\"kel-replay\": 1", "\"kel\": 1"), "format number"},
      {"no version", Replaced(good, "\"version\"", "\"versio\""), "no \"version\""},
      {"seed too big", Replaced(good, "4294967295", "4294967296"), "the seed is out of range"},
      {"frames a text", Replaced(good, "\"frames\": 4", "\"frames\": \"4\""),
       "\"frames\" is not a whole number"},
      {"no frames", Replaced(good, "\"frames\": 4", "\"framez\": 4"), "no \"frames\""},
      {"a clock short", Replaced(good, "0.5,", ""), "does not have a time for each"},
      {"a clock going back", Replaced(good, "0.5,", "0.1,"), "the clock goes back"},
      {"an event after the end", Replaced(good, "[4,\"focus-lost\"]", "[5,\"focus-lost\"]"),
       "an event's frame is out of range"},
      {"an event before the start", Replaced(good, "[1,\"down\"", "[0,\"down\""),
       "an event's frame is out of range"},
      {"events out of order", Replaced(good, "[4,\"focus-lost\"]", "[1,\"focus-lost\"]"),
       "not in frame order"},
      {"an unknown event", Replaced(good, "\"focus-lost\"", "\"teleport\""),
       "unknown kind \"teleport\""},
      {"an event short", Replaced(good, "[2,\"cancel\",2]", "[2,\"cancel\"]"),
       "has 2 entries, not 3"},
      {"a position not a number", Replaced(good, "270.25,", "null,"), "x is not a number"},
      {"a file outside the folder", Replaced(good, "\"empty\"", "\"../../etc/passwd\""),
       "not a plain relative path"},
      {"an absolute file", Replaced(good, "\"empty\"", "\"/etc/passwd\""),
       "not a plain relative path"},
      {"a file not Base64", Replaced(good, "\"e30=\"", "\"e30\""), "is not Base64"},
      {"a bad hash", Replaced(good, "0x8000000000000001", "0x80000000000000zz"),
       "\"hash\" is not 0x and 16 hex digits"},
      {"a checkpoint after the end", Replaced(good, "[4,\"0xffff", "[9,\"0xffff"),
       "a checkpoint's frame is out of range"},
      {"a screen of nothing", Replaced(good, "\"screen\": [1080", "\"screen\": [0"),
       "the screen's width is out of range"},
  };
  for (const Case& c : cases) {
    const App::Replays::ReadResult read = Read(c.text, kVersion);
    EXPECT_FALSE(read.replay) << c.what;
    EXPECT_FALSE(read.otherVersion) << c.what;
    EXPECT_NE(read.error.find(c.mention), std::string::npos) << c.what << ": " << read.error;
    // The message must stay on one line even when the input holds control bytes or the text of a
    // wrong entry.
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.what << ": " << read.error;
  }
}

TEST(ReplayFile, EveryTruncationOfAFileIsRefused) {
  const std::string good = Write(Everything());
  // Written as size + 1 so that an empty text cannot wrap the unsigned subtraction. The longest
  // piece tried is two bytes short of the whole.
  for (size_t size = 0; size + 1 < good.size(); ++size) {
    const App::Replays::ReadResult read = Read(good.substr(0, size), kVersion);
    ASSERT_FALSE(read.replay) << "cut at " << size;
    ASSERT_FALSE(read.error.empty()) << "cut at " << size;
  }
}

TEST(ReplayFile, Base64FollowsTheStandardAndRefusesAnythingElse) {
  // The lengths cover no padding, one and two signs. The last row reaches the two symbols beyond
  // letters and digits: 00 ff fe splits into 0, 15, 63, 62, which is "AP/+". Its explicit length
  // keeps the leading NUL from ending the string.
  const std::vector<std::pair<std::string, std::string>> known = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [bytes, text] : known) {
    EXPECT_EQ(App::Replays::ToBase64(bytes), text);
    EXPECT_EQ(App::Replays::FromBase64(text), bytes) << text;
  }
  // In order: a padding sign short, a single digit that cannot fill a byte, a foreign character,
  // padding in front, data after padding, padding inside a group, and a space.
  for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "=Zg=", "Zg==Zg==", "Zm=v", "Zm9 "})
    EXPECT_FALSE(App::Replays::FromBase64(bad)) << bad;
}

}  // namespace
