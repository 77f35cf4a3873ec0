// Level files as the factory loads them: by resource path, from ".level" files only, and
// defensively: a broken level is refused with a log line, a bad field keeps its default.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "game/config/LevelConfig.h"
#include "platform/resources/Resources.h"

namespace {

using Platform::Resources;

class LevelConfigTest : public KelTest::SceneFixture {
 protected:
  /// Adds a resource root of its own in front, holding the given files.
  void RestartWithFiles(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [path, text] : files) {
      std::filesystem::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path) << text;
    }
    Platform::EngineOptions options = DefaultOptions();
    options.resourceRoots.insert(options.resourceRoots.begin(), root_.path());
    Restart(options);
  }

  KelTest::ScratchFolder root_;
};

TEST_F(LevelConfigTest, LoadsALevelFileByItsResourcePath) {
  KelTest::LogCapture log;
  auto level = Resources::Load<LevelConfig>("Game/Levels/TestLevel");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->reward, 25);
  EXPECT_TRUE(level->overrideJump);
  EXPECT_EQ(level->jump, glm::vec3(1.5f, 2.0f, 8.0f));
  EXPECT_TRUE(level->overrideBallVelocity);
  EXPECT_EQ(level->ballVelocity, glm::vec2(4.0f, 6.25f));
  const std::vector<glm::ivec2> track = {{0, 1}, {3, 0}, {2, 4}};
  EXPECT_EQ(level->segments, track);
  EXPECT_TRUE(log.Problems().empty());
  // One loaded copy serves every caller.
  EXPECT_EQ(Resources::Load<LevelConfig>("Game/Levels/TestLevel"), level);
}

TEST_F(LevelConfigTest, BrokenOrMissingLevelsYieldNone) {
  RestartWithFiles({
      {"Game/Levels/Scratch_2.level", R"({"reward": 3, "segments": [{"x": 1)"},
      {"Game/Levels/Scratch_3.level", R"([{"x": 1, "y": 2}])"},
      {"Game/Levels/Scratch_4.json", R"({"reward": 4})"},
  });
  struct Row {
    const char* path;
    bool logged;
  };
  const Row rows[] = {
      {"Game/Levels/Scratch_2", true},   // cut short
      {"Game/Levels/Scratch_3", true},   // a list, not a level
      {"Game/Levels/Scratch_4", false},  // a configuration-style file is not a level
      {"Game/Levels/Scratch_99", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    KelTest::LogCapture log;
    EXPECT_EQ(Resources::Load<LevelConfig>(row.path), nullptr);
    EXPECT_EQ(!log.Problems().empty(), row.logged);
  }
}

TEST_F(LevelConfigTest, AFieldOfTheWrongShapeKeepsItsDefault) {
  RestartWithFiles({{"Game/Challenges/ScratchChallenge_0.level",
                     R"({"reward": "lots", "overrideJump": true,
                         "segments": [{"x": 1, "y": 2}, "bad", {"x": 3, "y": 4}]})"}});
  KelTest::LogCapture log;
  auto level = Resources::Load<LevelConfig>("Game/Challenges/ScratchChallenge_0");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->reward, 0);
  EXPECT_TRUE(level->overrideJump);
  // The readable steps of the track stay in order.
  const std::vector<glm::ivec2> track = {{1, 2}, {3, 4}};
  EXPECT_EQ(level->segments, track);
  EXPECT_GE(log.Problems().size(), 2u);
}

}  // namespace
