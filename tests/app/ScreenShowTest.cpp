// `kel --show NAME`, run as the golden screens run it: the picture of a show, which draws only
// its last frame, is the picture of a run that drew every frame up to it; a screen that cannot
// be reached, or a name that is no screen, fails the run with a reason.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Runs the game off-screen on the virtual clock and a pinned date; returns its exit code.
int Kel(const std::filesystem::path& data, const std::string& args) {
  const std::string command = "SDL_VIDEODRIVER=offscreen TZ=UTC '" + std::string(KEL_BINARY) +
                              "' --headless --seed 7 --date 1767268800 --data-dir '" +
                              data.string() + "' " + args + " > '" + data.string() +
                              "/out.txt' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScreenShow, APictureOfOnlyTheLastFrameIsTheSameAsOneOfEveryFrameDrawn) {
  KelTest::ScratchFolder shown, everyFrame;
  ASSERT_EQ(Kel(shown.path(), "--show menu --screenshot '" + (shown / "menu.png").string() + "'"),
            0)
      << Read(shown / "out.txt");
  const std::string log = Read(shown / "out.txt");
  const std::string said = "[Show] menu is up at frame ";
  const size_t at = log.find(said);
  ASSERT_NE(at, std::string::npos) << log;
  const std::string frame = log.substr(at + said.size(), log.find('\n', at) - at - said.size());

  ASSERT_EQ(Kel(everyFrame.path(),
                "--frames " + frame + " --screenshot '" + (everyFrame / "menu.png").string() + "'"),
            0)
      << Read(everyFrame / "out.txt");
  const std::string picture = Read(shown / "menu.png");
  ASSERT_GT(picture.size(), 1000u);
  EXPECT_TRUE(picture == Read(everyFrame / "menu.png"))
      << "the frames a show leaves undrawn changed what the last one shows";
}

TEST(ScreenShow, AScreenThatCannotBeReachedOrDoesNotExistFailsTheRun) {
  KelTest::ScratchFolder dir;
  // The challenge popup opens from level 5; a new player is at level 1.
  EXPECT_EQ(Kel(dir.path(), "--show challenge --frames 3000"), 1);
  EXPECT_NE(Read(dir / "out.txt").find("the challenge popup opens from level 5"), std::string::npos)
      << Read(dir / "out.txt");

  // Cut short by --frames before the menu is up.
  EXPECT_EQ(Kel(dir.path(), "--show menu --frames 5"), 1);
  EXPECT_NE(Read(dir / "out.txt").find("the run ended before menu was up"), std::string::npos)
      << Read(dir / "out.txt");

  EXPECT_EQ(Kel(dir.path(), "--show nowhere"), 2);
  EXPECT_NE(Read(dir / "out.txt").find("no screen is called \"nowhere\""), std::string::npos)
      << Read(dir / "out.txt");
}

}  // namespace
