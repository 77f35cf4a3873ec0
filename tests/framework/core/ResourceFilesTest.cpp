/*
 * Checks how catalogue entries are found by folder, narrowed by a predicate and ordered. Lists
 * from FindAll are compared by name in sequence, so each comparison covers both which files were
 * found and their order. Find is checked through its optional result, and a table tries the folder
 * comparison IsSimilarPath by itself.
 */
#include "framework/core/ResourceFiles.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace {

using Corvix::ResourceFiles;

// The test catalogue (tests/resources/Configs/ResourceFiles.json) holds Musics/Track_2 (id 2),
// Musics/Track_1 (1), Musics/Extra/Bonus_0 (0), musics/Lower_5 (5), MusicsOld/Old_3 (3),
// Balls/Ball_7 (no id) and Balls/Ball_4 (ids 4, 9), in that order.
class ResourceFilesTest : public KelTest::SceneFixture {};

// Keeps the order of the input, which lets the tests check sorting as well as membership.
std::vector<std::string> Names(const std::vector<ResourceFiles::File>& files) {
  std::vector<std::string> names;
  for (const auto& f : files)
    names.push_back(f.name);
  return names;
}

TEST_F(ResourceFilesTest, FindAllKeepsToTheFolderUnlessAskedForSubfolders) {
  // The catalogue lists Track_2 before Track_1, so this order can only come from sorting by id.
  EXPECT_EQ(Names(ResourceFiles::FindAll("Musics", false)),
            (std::vector<std::string>{"Track_1", "Track_2"}))
      << "own folder only, by id";
  // With subfolders the case of the folder no longer matters, which lets in musics/Lower_5, and
  // the merged result is sorted by id: 0, 1, 2, 5. The trailing slash on the argument changes
  // nothing about the folder meant.
  EXPECT_EQ(Names(ResourceFiles::FindAll("Musics/", true)),
            (std::vector<std::string>{"Bonus_0", "Track_1", "Track_2", "Lower_5"}))
      << "subfolders and other spellings of the folder, not MusicsOld/";
  // Without subfolders the spelling must match exactly, so the three files under Musics stay out.
  EXPECT_EQ(Names(ResourceFiles::FindAll("musics", false)), std::vector<std::string>{"Lower_5"});
  EXPECT_TRUE(ResourceFiles::FindAll("Sounds", true).empty());
}

TEST_F(ResourceFilesTest, MatchFiltersAndFindTakesCatalogueOrder) {
  const auto menu = [](const ResourceFiles::File& f) {
    for (const auto& tag : f.tags) {
      if (tag == "menu")
        return true;
    }
    return false;
  };
  EXPECT_EQ(Names(ResourceFiles::FindAll("Musics", true, menu)),
            (std::vector<std::string>{"Track_2", "Lower_5"}));

  const auto first = ResourceFiles::Find("Musics", false);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->name, "Track_2") << "the first listed, not the lowest id";
  // The predicate passes over Track_2, which is listed first, and the search goes on to Track_1.
  const auto gameTrack = ResourceFiles::Find(
      "Musics", false, [](const ResourceFiles::File& f) { return f.Id() == 1; });
  ASSERT_TRUE(gameTrack.has_value());
  EXPECT_EQ(gameTrack->path, "Musics/Track_1");
  EXPECT_EQ(ResourceFiles::Find("Sounds", true), std::nullopt);
}

TEST_F(ResourceFilesTest, IdIsTheFirstIdOrMinusOne) {
  const auto balls = ResourceFiles::FindAll("Balls", false);
  // Ball_7 has no id and sorts as -1, ahead of Ball_4 with 4.
  ASSERT_EQ(Names(balls), (std::vector<std::string>{"Ball_7", "Ball_4"}));
  EXPECT_EQ(balls[0].Id(), -1);
  // Ball_4 carries the ids 4 and 9; the first one stands for the file.
  EXPECT_EQ(balls[1].Id(), 4);
  EXPECT_EQ(balls[1].tags, std::vector<std::string>{});
}

TEST(ResourceFilesPathTest, IsSimilarPath) {
  struct Case {
    std::optional<std::string> path;
    std::string str;
    bool subfolders;
    bool expected;
  };
  // Without subfolders, path and str must be equal, case included. With subfolders, str must be
  // the start of path, ignoring case, so the parent does not match when the child folder is asked
  // for. A missing path matches nothing, not even the empty string, while an empty path does equal
  // it.
  const Case cases[] = {
      {std::nullopt, "Musics/", true, false},
      {std::nullopt, "", false, false},
      {"Musics/", "Musics/", false, true},
      {"Musics/", "musics/", false, false},
      {"Musics/Extra/", "Musics/", false, false},
      {"Musics/Extra/", "MUSICS/", true, true},
      {"Musics/", "Musics/Extra/", true, false},
      {"MusicsOld/", "Musics/", true, false},
      {"", "", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResourceFiles::IsSimilarPath(c.path, c.str, c.subfolders), c.expected)
        << "path " << c.path.value_or("<none>") << " str " << c.str << " subfolders "
        << c.subfolders;
  }
}

}  // namespace
