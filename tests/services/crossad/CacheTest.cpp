// The promotion folder: only plain file names from remote addresses, the folder cut to the
// listed videos and to its size, oldest first, and the day's wait after downloads that keep
// running out of time.
#include "services/crossad/Cache.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/prefs/Preferences.h"

namespace {

namespace Cache = Infrastructure::CrossAd::Cache;
using Failures = Cache::TimeLimitFailures;

TEST(CrossAdCacheTest, OnlyAPlainFileNameIsTakenFromAnAddress) {
  struct Case {
    std::string url;
    std::optional<std::string> name;
  };
  // The query and fragment are cut before the last slash is looked for: "hoop.mp4?token=1/2#t=3"
  // would otherwise give "2". The address with a zero byte passes its length, 36, because a plain
  // literal would end at the zero and read as a valid "a.mp4".
  const std::vector<Case> cases = {
      {"https://cdn.example.com/videos/hoop_dash.mp4", "hoop_dash.mp4"},
      {"https://cdn.example.com/v/hoop.mp4?token=1/2#t=3", "hoop.mp4"},
      {"https://cdn.example.com/v/Hoop Dash.mp4", "Hoop Dash.mp4"},
      {"https://cdn.example.com/v/..%2F..%2Fprofile", "..%2F..%2Fprofile"},  // not decoded
      {"", std::nullopt},
      {"hoop.mp4", std::nullopt},  // a bare name is no address
      {"https://cdn.example.com", std::nullopt},
      {"https://cdn.example.com/", std::nullopt},
      {"https://cdn.example.com/videos/", std::nullopt},
      {"https://cdn.example.com/.", std::nullopt},
      {"https://cdn.example.com/..", std::nullopt},
      {"https://cdn.example.com/v/..?x=1", std::nullopt},
      {"https://cdn.example.com/v/..\\..\\Profile.dat", std::nullopt},
      {"https://cdn.example.com/v/C:profile", std::nullopt},
      {std::string("https://cdn.example.com/v/a.mp4\0.dat", 36), std::nullopt},
      {"https://cdn.example.com/v/a.mp4.part", std::nullopt},  // would pass for a download
      {"file:///home/player/.local/share/kel/", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cache::FileName(c.url), c.name) << "\"" << c.url << "\"";
}

class CrossAdFolderTest : public KelTest::SceneFixture {
 protected:
  // The folder member has its value before this body runs, through its own initializer.
  CrossAdFolderTest() { std::filesystem::create_directories(folder); }
  /// A file of `bytes` bytes, `age` seconds old.
  void Make(const std::string& name, size_t bytes, int age) {
    std::ofstream(folder / name, std::ios::binary) << std::string(bytes, 'v');
    // Age is set through the modification time; files written moments apart would otherwise have
    // no dependable order for the oldest-first rule.
    std::filesystem::last_write_time(
        folder / name, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(folder / name); }

  std::filesystem::path folder = Cache::Folder(dataDir());
};

TEST_F(CrossAdFolderTest, PruningKeepsTheListedVideosAndDropsTheOldestOverTheSize) {
  Make("gone.mp4", 100, 500);   // no longer listed
  Make("a.mp4.part", 100, 10);  // a download cut by a crash
  Make("old.mp4", 400, 300);
  Make("mid.mp4", 400, 200);
  Make("new.mp4", 400, 100);
  // The unlisted file and the partial one go first, which leaves 1200 bytes. That is over 1000, so
  // the oldest goes too and 800 remain: three removed. A listed name with no file counts for
  // nothing.
  EXPECT_EQ(Cache::Prune(folder, {"old.mp4", "mid.mp4", "new.mp4", "missing.mp4"}, 1000), 3);
  EXPECT_FALSE(Has("gone.mp4"));
  EXPECT_FALSE(Has("a.mp4.part"));
  EXPECT_FALSE(Has("old.mp4")) << "oldest first";
  EXPECT_TRUE(Has("mid.mp4"));
  EXPECT_TRUE(Has("new.mp4"));
  // The limit is inclusive: exactly 800 bytes may stay.
  EXPECT_EQ(Cache::Trim(folder, 800), 0) << "already fits";
  EXPECT_EQ(Cache::Trim(folder, 0), 2);
  // A folder that does not exist gives zero, not an error.
  EXPECT_EQ(Cache::Prune(dataDir() / "no such folder", {}, 0), 0);
}

TEST_F(CrossAdFolderTest, TwoTimedOutDownloadsWaitADay) {
  // Times are handed in as seconds, so a day passes without waiting.
  const int64_t now = 1'800'000'000;
  EXPECT_TRUE(Failures::MayFetch("a.mp4", now));
  Failures::Failed("a.mp4", now);
  EXPECT_TRUE(Failures::MayFetch("a.mp4", now + 1)) << "one failure retries at the next start";
  Failures::Failed("a.mp4", now + 60);
  EXPECT_FALSE(Failures::MayFetch("a.mp4", now + 61));
  // The wait runs from the latest failure, at now + 60, not from the first, and ends exactly when
  // kWaitSeconds have gone by.
  EXPECT_FALSE(Failures::MayFetch("a.mp4", now + 60 + Failures::kWaitSeconds - 1));
  EXPECT_TRUE(Failures::MayFetch("a.mp4", now + 60 + Failures::kWaitSeconds));
  EXPECT_TRUE(Failures::MayFetch("a.mp4", now - 3600)) << "a clock set back does not hold it";
  EXPECT_TRUE(Failures::MayFetch("b.mp4", now + 61)) << "per file";
  Failures::Failed("b.mp4", now);
  Failures::Failed("b.mp4", now);
  // Drops the records of names not in the list; the two failures of b.mp4 survive, as the refusal
  // below shows.
  Failures::Keep({"b.mp4"});
  EXPECT_TRUE(Failures::MayFetch("a.mp4", now + 61)) << "forgotten once unlisted";
  EXPECT_FALSE(Failures::MayFetch("b.mp4", now + 1));
  Failures::Clear("b.mp4");
  EXPECT_TRUE(Failures::MayFetch("b.mp4", now + 1));
}

TEST_F(CrossAdFolderTest, ADamagedFailureRecordCountsAsNone) {
  // Broken text, a wrong root, wrong field types and a number in place of a record.
  for (const char* stored :
       {"not json", "[1,2]", R"({"a.mp4":{"count":"two","last":"x"}})", R"({"a.mp4":7})"}) {
    Platform::Prefs::SetString(Failures::kPrefKey, stored);
    EXPECT_TRUE(Failures::MayFetch("a.mp4", 100)) << stored;
    // This must count as the first failure. If the damaged record still counted as one, the fetch
    // a second later would be refused.
    Failures::Failed("a.mp4", 100);
    EXPECT_TRUE(Failures::MayFetch("a.mp4", 101)) << stored << ": one failure after the damage";
  }
}

}  // namespace
