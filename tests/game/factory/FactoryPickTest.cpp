// Picking content by index from the test catalogue (tests/resources/Configs/ResourceFiles.json):
// Game/Balls/ holds eight balls with ids 0..7 listed out of order, and named so that name
// order is the reverse of id order (0 Violet, 1 Umber, 2 Teal, 3 Sand, 4 Rose, 5 Plum, 6 Olive,
// 7 Navy); Game/Balls/Extra/ holds one more that must not count.
#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FactoryTestSupport.h"
#include "LogCapture.h"
#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "game/config/Config.h"
#include "game/factory/Factory.h"
#include "platform/scene/GameObject.h"

namespace {

using FactoryTest::OneProblemNaming;
using Kel::Factory;

class FactoryPickTest : public KelTest::SceneFixture {
 protected:
  FactoryPickTest() {
    FactoryTest::RegisterComponents();
    // The second number is the count of theme folders that the segment tests divide by: Theme_0 to
    // Theme_2.
    Kel::Config::Gameplay().themes = {5, 3};
  }
  Platform::Transform& parent() { return root_->transform(); }

 private:
  // Created once, while the fixture is constructed. Tests that restart the engine afterwards make
  // a parent of their own instead of using this one.
  Platform::GameObject* root_ = &Platform::GameObject::Create("Parent");
};

TEST_F(FactoryPickTest, IndicesWrapOverTheFolderInIdOrder) {
  // With eight balls, 10 gives 10 % 8 = 2, and both 15 and INT_MAX give 7. Sorting by name would
  // put Navy at 0, and counting the ball in Extra/ would stop 8 from wrapping to Violet.
  const struct {
    int index;
    const char* name;
  } cases[] = {{0, "Violet"}, {2, "Teal"},  {7, "Navy"},      {8, "Violet"},
               {10, "Teal"},  {15, "Navy"}, {INT_MAX, "Navy"}};
  for (const auto& c : cases) {
    const auto entry = Factory::Pick(Factory::kBallsFolder, c.index);
    ASSERT_TRUE(entry.has_value()) << c.index;
    EXPECT_EQ(entry->name, c.name) << "index " << c.index;
  }
}

TEST_F(FactoryPickTest, NegativeIndexOrEmptyFolderGivesNoneAndNamesBoth) {
  const struct {
    std::string_view folder;
    int index;
  } cases[] = {
      {Factory::kBallsFolder, -1},
      // Its remainder is 0, but a negative index is a caller's mistake, not a wrap.
      {Factory::kBallsFolder, -8},
      {"Game/Balls/Extra/Missing/", 0},
      {Factory::kLevelsFolder, INT_MIN},
  };
  for (const auto& c : cases) {
    KelTest::LogCapture log;
    EXPECT_EQ(Factory::Pick(c.folder, c.index), std::nullopt) << c.folder << " " << c.index;
    // The message has to carry the index as the caller gave it, sign included, and not a wrapped
    // or negated value; INT_MIN has no positive counterpart in an int.
    EXPECT_TRUE(OneProblemNaming(log, {std::string(c.folder), std::to_string(c.index)}))
        << c.folder << " " << c.index;
  }
}

TEST_F(FactoryPickTest, BallsAndBasketsAreCopiedWithTheTemplatePose) {
  // 10 % 8 = 2, so the wrapped index reaches Teal through Create just as it does through Pick.
  Platform::Transform* ball = Factory::Balls::Create(10, &parent());
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->gameObject().name(), "Teal");
  EXPECT_EQ(ball->parent(), &parent());
  EXPECT_EQ(ball->localPosition, glm::vec3(0.0f, 2.0f, 0.5f));
  EXPECT_EQ(ball->localScale, glm::vec3(0.5f));

  Platform::Transform* basket = Factory::Baskets::Create(0, &parent());
  ASSERT_NE(basket, nullptr);
  EXPECT_EQ(basket->gameObject().name(), "Hoop");
  EXPECT_EQ(basket->localPosition, glm::vec3(0.0f, 4.0f, 1.0f));
  ASSERT_EQ(basket->childCount(), 1);

  KelTest::LogCapture log;
  EXPECT_EQ(Factory::Balls::Create(-3, &parent()), nullptr);
  EXPECT_TRUE(OneProblemNaming(log, {"Game/Balls/", "-3"}));
  // The two children are the ball and the basket made above.
  EXPECT_EQ(parent().childCount(), 2) << "a failed pick places nothing";
}

TEST_F(FactoryPickTest, PlayersGetABotOnlyWhenAskedAndMustCarryThePlayer) {
  auto* human =
      Factory::Players::Create<FactoryTest::Racer, FactoryTest::Brain>(0, &parent(), false);
  ASSERT_NE(human, nullptr);
  EXPECT_EQ(human->gameObject().name(), "Hero");
  EXPECT_EQ(human->transform().localPosition, glm::vec3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(human->gameObject().GetComponent<FactoryTest::Brain>(), nullptr);

  // Two players are in the folder, so 2 % 2 = 0 picks the same template as before, but as a
  // separate copy.
  auto* bot = Factory::Players::Create<FactoryTest::Racer, FactoryTest::Brain>(2, &parent(), true);
  ASSERT_NE(bot, nullptr) << "index 2 wraps to the hero";
  EXPECT_NE(bot, human);
  // Brain is not registered under a name, so a prefab cannot bring it in; finding it here means
  // the factory added it on request.
  EXPECT_NE(bot->gameObject().GetComponent<FactoryTest::Brain>(), nullptr);
  EXPECT_EQ(parent().childCount(), 2);

  // The scarecrow carries its racer on a child, not on the object the playground drives.
  KelTest::LogCapture log;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((Factory::Players::Create<FactoryTest::Racer, FactoryTest::Brain>(1, &parent(), true)),
            nullptr);
  EXPECT_TRUE(OneProblemNaming(log, {"FactoryFixtures/Players/Scarecrow"}));
  EXPECT_EQ(parent().childCount(), 2) << "the unusable copy is taken away at once";
}

TEST_F(FactoryPickTest, TrampolinesWrapAndKeepTheirScale) {
  auto* spring = Factory::Trampolines::Create<FactoryTest::Spring>(3, &parent());
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->gameObject().name(), "Spring");
  // An uneven scale is used so that a copy reset to 1, or scaled equally on all axes, would be
  // noticed.
  EXPECT_EQ(spring->transform().localScale, glm::vec3(2.0f, 1.0f, 2.0f));
}

TEST_F(FactoryPickTest, InteractiveBasketsCarryTheTurningBehaviourAnywhereInTheirTree) {
  // Game/Baskets/: 0 Hoop (plain), 1 Turner (on a grandchild), 2 NestedTurner (in a nested
  // prefab), 3 Decoy ("Rotation" only as a field value and a child's name).
  const struct {
    int index;
    bool interactive;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {5, true}, {6, true}};
  // Indices 5 and 6 wrap over the four baskets to 1 and 2, so this question and Create agree on
  // which basket an index means. The object count is taken first because an answer found by
  // placing a copy would raise it.
  const size_t objects = world().objectCount();
  for (const auto& c : cases)
    EXPECT_EQ(Factory::Baskets::Interactive(c.index), c.interactive) << c.index;
  EXPECT_EQ(world().objectCount(), objects) << "reading the template places nothing";

  KelTest::LogCapture log;
  // A failed pick answers false, the same as a plain basket, and only the logged problem tells the
  // two apart.
  EXPECT_FALSE(Factory::Baskets::Interactive(-1));
  EXPECT_TRUE(OneProblemNaming(log, {"Game/Baskets/", "-1"}));
}

TEST(FactoryThemeTest, ThemeFolderIsTheNextFolderModuloTheirNumber) {
  // The folder is (theme + 1) % folders: 2 of 3 gives 3 % 3 = 0. With no folders there is nothing
  // to divide by and theme + 1 is returned as it is, 4 giving 5. A remainder keeps the sign of its
  // dividend, so -3 gives -2 % 3 = -2. INT_MAX + 1 does not fit an int; the expected 2 is
  // 2147483648 % 3 worked out in a wider type.
  const struct {
    int theme, folders, expected;
  } cases[] = {{0, 3, 1}, {1, 3, 2},  {2, 3, 0},   {3, 3, 1},      {0, 0, 1},
               {4, 0, 5}, {-1, 3, 0}, {-3, 3, -2}, {INT_MAX, 3, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(Factory::ThemeFolder(c.theme, c.folders), c.expected)
        << c.theme << " with " << c.folders;
  }
}

TEST_F(FactoryPickTest, SegmentsComeFromTheThemeFolderAndPlaceThemselves) {
  // Theme_0: 0 Sand, 1 Dune; Theme_1: 0 Grass, 1 Rock (no segment component); Theme_2: 0 Snow.
  const struct {
    int theme, index;
    const char* name;
  } cases[] = {{2, 0, "Sand"}, {2, 1, "Dune"}, {0, 0, "Grass"}, {1, 3, "Snow"}, {5, 2, "Sand"}};
  // Each copy gets an id of its own, 1 to 5. A Road starts at -1, so an id that was never handed
  // on would show.
  int basketId = 0;
  for (const auto& c : cases) {
    auto* road =
        Factory::Segments::Create<FactoryTest::Road>(&parent(), c.theme, c.index, ++basketId);
    ASSERT_NE(road, nullptr) << c.theme << "/" << c.index;
    EXPECT_EQ(road->gameObject().name(), c.name) << c.theme << "/" << c.index;
    EXPECT_EQ(road->basketId, basketId);
  }

  // Sand's template stands at (9, 9, 9) turned 45°: none of that reaches the copy, and the
  // place the segment chose when it woke stays.
  auto* sand = Factory::Segments::Create<FactoryTest::Road>(&parent(), 2, 0, 4);
  ASSERT_NE(sand, nullptr);
  EXPECT_EQ(sand->transform().parent(), &parent());
  EXPECT_EQ(sand->transform().localPosition, FactoryTest::Road::kOwnPlace);
  // glm::quat takes w first, so this is the identity: no rotation at all.
  EXPECT_EQ(sand->transform().localRotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(sand->basketId, 4);

  KelTest::LogCapture log;
  // Theme 0 leads to folder 1, where index 1 is Rock. The pick succeeds, and the call fails only
  // because the prefab lacks the component asked for, so the problem names the prefab and not the
  // folder.
  EXPECT_EQ(Factory::Segments::Create<FactoryTest::Road>(&parent(), 0, 1, 0), nullptr);
  EXPECT_TRUE(OneProblemNaming(log, {"FactoryFixtures/Segments/Rock"}));
}

TEST_F(FactoryPickTest, WithoutAThemeCountTheFolderKeepsClimbing) {
  // With a count of 0 the folder is simply theme + 1. Theme 0 still finds Theme_1, but theme 2
  // asks for Theme_3, which has no segments, where a count of 3 would have led back to Theme_0.
  Kel::Config::Gameplay().themes = {5, 0};
  auto* grass = Factory::Segments::Create<FactoryTest::Road>(&parent(), 0, 0, 1);
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(grass->gameObject().name(), "Grass");

  KelTest::LogCapture log;
  EXPECT_EQ(Factory::Segments::Create<FactoryTest::Road>(&parent(), 2, 0, 1), nullptr);
  EXPECT_TRUE(OneProblemNaming(log, {"Game/Segments/Theme_3/", "0"}));
}

TEST_F(FactoryPickTest, LevelsAndChallengesLoadByIdOrderNotListOrder) {
  // Game/Levels/ lists Long (id 20), Short (3), Lost (15, no file) and Mid (ids 10 and 1: the
  // first id counts), in that order.
  const struct {
    int index;
    size_t segments;
  } cases[] = {{1, 2}, {3, 3}, {4, 1}, {5, 2}};
  for (const auto& c : cases) {
    const auto level = Factory::Levels::Get(c.index);
    ASSERT_NE(level, nullptr) << c.index;
    EXPECT_EQ(level->segments.size(), c.segments) << "level index " << c.index;
  }
  const auto mid = Factory::Levels::Get(1);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->segments, (std::vector<glm::ivec2>{{0, 0}, {1, 1}}));

  {
    KelTest::LogCapture log;
    EXPECT_EQ(Factory::Levels::Get(2), nullptr);
    // The entry exists but its file does not, so loading may log problems of its own. Only the
    // last one has to name the level.
    const auto problems = log.Problems();
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.back().find("FactoryFixtures/Levels/Lost"), std::string::npos)
        << problems.back();
  }
  {
    KelTest::LogCapture log;
    EXPECT_EQ(Factory::Challenges::Get(-2), nullptr);
    EXPECT_TRUE(OneProblemNaming(log, {"Game/Challenges/", "-2"}));
  }
  const auto challenge = Factory::Challenges::Get(7);
  ASSERT_NE(challenge, nullptr);
  EXPECT_EQ(challenge->reward, 70);
  EXPECT_TRUE(challenge->overrideJump);
  EXPECT_EQ(challenge->segments, (std::vector<glm::ivec2>{{3, 1}}));
}

// Content given by exact path (finish segments) and a factory asset of the test's own, in a
// scratch root in front of the usual ones.
class FactoryScratchTest : public FactoryPickTest {
 protected:
  // Call this after Write, as the tests below do. The restart follows the setup done in the base
  // constructor, so the components and the theme count are set again for the new run.
  void UseScratchRoot() {
    auto options = DefaultOptions();
    options.resourceRoots.insert(options.resourceRoots.begin(), scratch_.path());
    Restart(options);
    FactoryTest::RegisterComponents();
    Kel::Config::Gameplay().themes = {5, 3};
  }
  void Write(const std::string& path, const std::string& text) {
    // An output stream does not create folders, so they are made first. The stream is a temporary
    // and closes at the end of its statement, which leaves the text on disk when this returns.
    const auto file = scratch_.path() / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  KelTest::ScratchFolder scratch_;
};

TEST_F(FactoryScratchTest, FinishSegmentIsOptional) {
  Write("Game/Segments/Theme_1/End.prefab",
        R"({"name": "Podium", "position": {"x": 3, "y": 0, "z": 0},
            "components": [{"component": "FactoryTest.Road"}]})");
  UseScratchRoot();
  Platform::Transform& holder = Platform::GameObject::Create("Playground").transform();

  // (3 + 1) % 3 = 1, the folder the prefab was written to.
  auto* end = Factory::Segments::CreateEnd<FactoryTest::Road>(&holder, 3);
  ASSERT_NE(end, nullptr) << "theme 3 uses folder 1";
  // The prefab calls itself Podium and stands at x = 3. The copy is named after its file instead,
  // and keeps the place the segment chose when it woke.
  EXPECT_EQ(end->gameObject().name(), "End");
  EXPECT_EQ(end->transform().parent(), &holder);
  EXPECT_EQ(end->transform().localPosition, FactoryTest::Road::kOwnPlace);

  // A folder no resource root has.
  Kel::Config::Gameplay().themes = {5, 9};
  KelTest::LogCapture log;
  // (6 + 1) % 9 = 7, so Theme_7 is asked for; with the usual count of 3 this theme would have
  // found the finish in folder 1.
  EXPECT_EQ(Factory::Segments::CreateEnd<FactoryTest::Road>(&holder, 6), nullptr);
  EXPECT_TRUE(log.Problems().empty()) << "a theme without a finish is allowed";
  EXPECT_EQ(holder.childCount(), 1);
}

TEST_F(FactoryScratchTest, LabelComesFromTheAssetAndRacerZeroIsYou) {
  // The empty name list is deliberate: the checks below need a list that no index can be wrapped
  // over.
  Write("Configs/Factory.json",
        R"({"Kel.Factory": {"hudPrefab": "FactoryFixtures/Label", "playerNames": []}})");
  UseScratchRoot();
  Platform::Transform& racer = Platform::GameObject::Create("Racer").transform();

  auto* label = Factory::HUD::Create<FactoryTest::Label>(&racer);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->gameObject().name(), "Label");
  EXPECT_EQ(label->transform().localPosition, glm::vec3(0.0f, 2.5f, 0.0f));

  Factory::HUD::Reset();
  EXPECT_EQ(Factory::HUD::GetName(0), "You");
  KelTest::LogCapture log;
  // With no names there is nothing to divide by, so the answer is an empty name and a logged
  // problem, while racer 0 is "You" even without a list.
  EXPECT_EQ(Factory::HUD::GetName(1), "");
  EXPECT_TRUE(OneProblemNaming(log, {"racer 1", "0 names"}));
}

}  // namespace
