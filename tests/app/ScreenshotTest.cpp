// The real executable draws the loading cover off-screen and saves it, as CI and a player's
// machine without a display would.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "platform/render/Texture.h"

namespace {

// A file that can't be opened gives an empty vector, not an error, because the iterator over a
// failed stream is already at its end. A missing picture therefore shows up later, in a comparison
// or when the PNG is decoded.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string Text(const std::filesystem::path& file) {
  const auto bytes = ReadBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

// Runs the binary through the shell and returns its exit code, or -1 when the shell was ended by a
// signal. Output and errors both go to out.txt in the data folder, and each call overwrites that
// file. `extra` is left unquoted, so it can carry several flags or none.
int Shoot(const std::filesystem::path& data, const std::filesystem::path& png,
          const std::string& extra = "") {
  const std::string command = "SDL_VIDEODRIVER=offscreen '" + std::string(KEL_BINARY) +
                              "' --headless --frames 120 " + extra + " --data-dir '" +
                              data.string() + "' --screenshot '" + png.string() + "' > '" +
                              data.string() + "/out.txt' 2>&1";
  // std::system hands back a wait status, so the macros are needed to get the exit code out of it.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Close enough to a colour, per channel.
bool Near(glm::u8vec4 got, glm::u8vec4 want, int tolerance = 24) {
  // Alpha is not compared. The tolerance is inclusive: with 24, a channel may be 226 where 250 is
  // wanted, but not 225.
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int(got[i]) - int(want[i])) > tolerance)
      return false;
  }
  return true;
}

TEST(Screenshot, TheLoadingCoverIsDrawnTheSameEveryRun) {
  KelTest::ScratchFolder dir;
  const auto first = dir / "first.png";
  const auto second = dir / "second.png";
  ASSERT_EQ(Shoot(dir.path(), first), 0) << Text(dir / "out.txt");
  ASSERT_EQ(Shoot(dir.path(), second), 0);

  const std::vector<uint8_t> bytes = ReadBytes(first);
  EXPECT_EQ(bytes, ReadBytes(second)) << "a fixed frame time draws the same picture";

  auto shot = Platform::Texture2D::FromPng(bytes, "screenshot");
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->width(), 540);
  ASSERT_EQ(shot->height(), 960);

  std::set<uint32_t> colours;
  // Every seventh pixel is enough: 138 rows by 78 columns, 10764 samples in all.
  for (int y = 0; y < 960; y += 7) {
    for (int x = 0; x < 540; x += 7) {
      const auto p = shot->GetPixel(x, y);
      colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    }
  }
  EXPECT_GT(colours.size(), 50u) << "not a blank or flat frame";

  // The court along the bottom, the sky gradient at the top, the white title in between.
  EXPECT_TRUE(Near(shot->GetPixel(40, 120), {250, 158, 69, 255}));
  // Pixel rows count upwards from the bottom, so 940 of 960 is near the top edge.
  const auto sky = shot->GetPixel(40, 940);
  EXPECT_GT(int(sky.b), int(sky.r) + 80) << "blue sky";
  EXPECT_TRUE(Near(shot->GetPixel(175, 750), {255, 255, 255, 255}, 10)) << "the title's K";
}

TEST(Screenshot, AnEsContextDrawsTheDesktopPicture) {
  KelTest::ScratchFolder dir;
  const auto desktop = dir / "desktop.png";
  const auto es = dir / "es.png";
  ASSERT_EQ(Shoot(dir.path(), desktop), 0) << Text(dir / "out.txt");
  // The log has to be read here, since the next Shoot replaces out.txt.
  EXPECT_EQ(Text(dir / "out.txt").find("GL_VERSION \"OpenGL ES"), std::string::npos);
  ASSERT_EQ(Shoot(dir.path(), es, "--gles"), 0) << Text(dir / "out.txt");
  EXPECT_NE(Text(dir / "out.txt").find("GL_VERSION \"OpenGL ES 3.0"), std::string::npos)
      << Text(dir / "out.txt");

  auto a = Platform::Texture2D::FromPng(ReadBytes(desktop), "desktop");
  auto b = Platform::Texture2D::FromPng(ReadBytes(es), "es");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The loop below indexes both pictures by the size of the first, so the sizes must match before
  // it runs.
  ASSERT_EQ(a->pixels().size(), b->pixels().size());
  int largest = 0;
  for (size_t i = 0; i < a->pixels().size(); ++i)
    largest = std::max(largest, std::abs(int(a->pixels()[i]) - int(b->pixels()[i])));
  EXPECT_LE(largest, 1) << "the largest difference of a channel";
}

}  // namespace
