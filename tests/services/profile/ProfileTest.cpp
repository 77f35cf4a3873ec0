/*
 * Runs the player profile through whole game sessions and checks counting, currencies, key values,
 * saving and recovery from files that are damaged, unreadable or cannot be written. Start ends the
 * current run and begins another on the same data folder, so progress seen afterwards has come
 * through storage. Tests change the profile, save it directly or through autosave, pause or quit,
 * and then look at the file or call Start again. Each Start also replaces the fake services and
 * the log capture, so both describe the latest run only.
 */
#include "services/profile/Profile.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "OrdinaryUser.h"
#include "SceneFixture.h"
#include "framework/storage/LocalStorage.h"
#include "platform/device/Application.h"
#include "platform/files/Files.h"
#include "services/ServicesModule.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/loader/Loader.h"

namespace {

namespace fs = std::filesystem;
using Infrastructure::Profile;

class ProfileTest : public KelTest::SceneFixture {
 protected:
  ProfileTest() { Start(); }
  /// A new run on the same data folder, loading the profile as start-up does.
  void Start(const std::function<void()>& beforeLoading = {}) {
    Restart(DefaultOptions());
    // Created after the restart but before anything loads, so messages about reading the profile
    // are captured too.
    log = std::make_unique<KelTest::LogCapture>();
    Infrastructure::RegisterModule();
    // The hook runs after the modules are registered and before the profile initializes, the point
    // where a serializer has to be set to take part in loading.
    if (beforeLoading)
      beforeLoading();
    fake = KelTest::FakeServices::Install();
    Infrastructure::Analytics::Initialize();
    Profile::OnInitialize();
    bool done = false;
    Infrastructure::Loader::OnLoadCompleted().Subscribe([&done] { done = true; });
    Infrastructure::Loader::OnRuntimeInitialize();
    // The bound turns a load that does not complete into a failed assertion instead of a hang.
    // ASSERT_TRUE needs a void function, so the check can stand here but not in the constructor.
    for (int i = 0; i < 600 && !done; ++i)
      Step(1);
    ASSERT_TRUE(done);
  }
  fs::path File() const {
    return fs::path(Platform::Application::persistentDataPath()) /
           Corvix::LocalStorage::FileName(Profile::kStorageKey);
  }
  std::shared_ptr<KelTest::FakeServices> fake;
  /// What the latest run logged.
  std::unique_ptr<KelTest::LogCapture> log;
};

TEST_F(ProfileTest, SessionsAreCountedAcrossRunsAndTheFirstIsAnnounced) {
  EXPECT_EQ(Profile::Sessions(), 1);
  EXPECT_TRUE(Profile::IsFirstSession());
  EXPECT_EQ(fake->Events("app_loading_profile").size(), 1u);
  EXPECT_EQ(fake->Events("app_loading_completed").size(), 1u);
  // The snapshot is taken after the count: nothing is written until something changes.
  StepSeconds(1.5);
  EXPECT_FALSE(fs::exists(File()));
  Profile::SetLevel(3);
  // Autosave writes changes about once a second, so 1.5 seconds leaves room for one save.
  StepSeconds(1.5);
  EXPECT_TRUE(fs::exists(File()));

  Start();
  // The first run's session count reached the disk along with the level change. Without a save,
  // this run would have counted 1 again.
  EXPECT_EQ(Profile::Sessions(), 2);
  EXPECT_FALSE(Profile::IsFirstSession());
  EXPECT_EQ(Profile::Level(), 3);
}

TEST_F(ProfileTest, EarningAndSpendingChangeTheBalanceOnlyWhenTheyCan) {
  Profile::EarnGems(0, "level", "win");
  Profile::EarnGems(-4, "level", "win");
  EXPECT_EQ(Profile::Gems(), 0);
  Profile::EarnGems(4, "level", "win");
  EXPECT_FALSE(Profile::SpendGems(5, "shop", "ball"));
  EXPECT_EQ(Profile::Gems(), 4);
  Profile::EarnGems(1, "level", "win");
  // Spending the exact balance is allowed: 4 + 1 = 5, and 5 - 5 leaves 0. The same price was
  // refused at a balance of 4.
  EXPECT_TRUE(Profile::SpendGems(5, "shop", "ball"));
  EXPECT_EQ(Profile::Gems(), 0);
  StepSeconds(1.1);
  const auto earned = fake->Events("earn_virtual_currency");
  const auto spent = fake->Events("spend_virtual_currency");
  // The two earnings of 4 and 1 are merged into a single event with value 5, sent after a short
  // wait. The zero and negative amounts and the refused purchase leave no event.
  ASSERT_EQ(earned.size(), 1u);
  ASSERT_EQ(spent.size(), 1u);
  EXPECT_EQ(Platform::Json::parse(earned[0])["value"], 5);
  EXPECT_EQ(Platform::Json::parse(spent[0])["item_category"], "shop_ball");
}

TEST_F(ProfileTest, AnAdPlacePaysItsRewardAndReportsItAsAnAdEarning) {
  using Infrastructure::Ad;
  struct Case {
    const char* currency;
    // EarnGems and EarnCoins also have an overload taking an amount and two strings; this pointer
    // type selects the one that takes a place.
    void (*earn)(const Ad::Place&);
    int (*balance)();
    const char* place;
    int32_t reward;
  };
  const Case cases[] = {
      {"gems", &Profile::EarnGems, &Profile::Gems, "spin_again", 7},
      {"coins", &Profile::EarnCoins, &Profile::Coins, "shop_coins", 40},
      {"keys", &Profile::EarnKeys, &Profile::Keys, "chest_keys", 3},
      // A place without a payout changes nothing and reports nothing.
      {"gems", &Profile::EarnGems, &Profile::Gems, "no_payout", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    Ad::Place place(Ad::Type::Rewarded, c.place);
    place.reward = c.reward;
    // Read afresh for each case because gems appear twice: the last case starts from the 7 that
    // the first one paid.
    const int before = c.balance();
    c.earn(place);
    EXPECT_EQ(c.balance(), before + c.reward);
  }
  StepSeconds(1.1);
  const auto earned = fake->Events("earn_virtual_currency");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const std::string item = std::string("ad_") + c.place;
    int reports = 0;
    for (const auto& text : earned) {
      const auto json = Platform::Json::parse(text);
      // Events from the other places are in the same list, so only those with this place's
      // category, such as "ad_spin_again", are counted.
      if (json["item_category"] != item)
        continue;
      ++reports;
      EXPECT_EQ(json["currency"], c.currency);
      EXPECT_EQ(json["value"], c.reward);
    }
    EXPECT_EQ(reports, c.reward > 0 ? 1 : 0);
  }
}

TEST_F(ProfileTest, KeyValuesKeepOnePairPerKeyAndReadDefaultsForBadNumbers) {
  Profile::SetString("name", "a");
  Profile::SetString("name", "b");
  EXPECT_EQ(Profile::data().values.size(), 1u);
  EXPECT_EQ(Profile::GetString("name", "x"), "b");
  Profile::SetString("count", "abc");
  // The key exists, but "abc" is not a number, so the caller's default is returned just as for a
  // missing key.
  EXPECT_EQ(Profile::GetInt("count", 7), 7);
  // 0.25 has an exact binary form, so storing it as text and reading it back can be compared with
  // plain equality.
  Profile::SetFloat("ratio", 0.25f);
  EXPECT_EQ(Profile::GetString("ratio", ""), "0.25");
  EXPECT_EQ(Profile::GetFloat("ratio", 1.0f), 0.25f);
  EXPECT_EQ(Profile::GetFloat("missing", 1.5f), 1.5f);
}

TEST_F(ProfileTest, PausingAndQuittingSaveEvenWhenNothingChanged) {
  ASSERT_FALSE(fs::exists(File()));
  engine().SetPaused(true);
  EXPECT_TRUE(fs::exists(File()));
  // Removed so that the file found at the end can only come from quitting. The check after
  // resuming shows that coming back does not write it either.
  fs::remove(File());
  engine().SetPaused(false);
  EXPECT_FALSE(fs::exists(File()));
  engine().RequestQuit();
  engine().Run(1);
  EXPECT_TRUE(fs::exists(File()));
}

// As a phone tells it, through SDL's queue: the profile is on disk by the end of the frame
// that heard the app leave, and of the one that heard the system end it.
TEST_F(ProfileTest, ThePhoneSendingTheAppAwayOrEndingItSavesTheProfileThatFrame) {
  // The terminating event comes last because it ends the run. No foreground event is sent in
  // between, so the second save happens with the app already in the background.
  for (const Uint32 type : {SDL_APP_DIDENTERBACKGROUND, SDL_APP_TERMINATING}) {
    SCOPED_TRACE(type);
    // Removing a file that does not exist is not an error, which matters on the first pass, when
    // nothing has been saved yet.
    fs::remove(File());
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    Step();
    EXPECT_TRUE(fs::exists(File()));
  }
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(ProfileTest, ADamagedProfileIsKeptAsideAndTheRunGoesOnSaving) {
  Profile::SetLevel(9);
  ASSERT_TRUE(Profile::Save());
  { std::ofstream(File(), std::ios::binary | std::ios::trunc) << "not a profile at all"; }
  Start();
  const fs::path copy = File().string() + ".damaged-1";
  ASSERT_TRUE(fs::exists(copy));
  // Compares the whole content, since the copy has to hold the damaged bytes unchanged.
  std::ifstream in(copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a profile at all");
  EXPECT_EQ(Profile::Level(), 1);     // a fresh record
  EXPECT_EQ(Profile::Sessions(), 1);  // counted, as any run
  bool named = false;
  for (const auto& p : log->Problems())
    named = named || p.find("copy is kept at") != std::string::npos;
  EXPECT_TRUE(named);
  // Autosave still runs and writes over the damaged original, never over the copy.
  Profile::SetLevel(2);
  StepSeconds(1.5);
  Start();
  EXPECT_EQ(Profile::Level(), 2);
  // The second start reads the record that autosave wrote, so it finds nothing damaged and makes
  // no further copy.
  EXPECT_FALSE(fs::exists(File().string() + ".damaged-2"));
}

// A profile the game cannot read (its mode 000, the game run by an ordinary user) is progress
// the player still has: it is never saved over, and once it can be read again it is all there.
TEST_F(ProfileTest, AnUnreadableProfileIsNeverSavedOverAndIsReadAgainAtTheNextStart) {
  Profile::SetLevel(5);
  ASSERT_TRUE(Profile::Save());
  // Kept to compare byte for byte at the end, which catches a rewrite even if the file mode was
  // put back.
  const auto stored = Platform::Files::ReadFile(File());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(::chmod(File().c_str(), 0), 0);

  // Root ignores permission bits, so with mode 000 the file would still be readable if the tests
  // ran as root.
  KelTest::RunAsOrdinaryUser(
      [&] {
        // The second pass shows that a run with a temporary profile leaves nothing behind that
        // changes how the next one treats the file.
        for (int run = 0; run < 2; ++run) {
          SCOPED_TRACE("run " + std::to_string(run));
          Start();
          EXPECT_EQ(Profile::Level(), 1) << "a temporary profile";
          // Play: progress, the automatic saving, a pause, the settings popup's save, a quit.
          Profile::SetLevel(2);
          Profile::EarnCoins(10, "level", "win");
          // Long enough for several autosave turns, so a single message counted below means that
          // the notice is not repeated at each attempt.
          StepSeconds(3.5);
          engine().SetPaused(true);
          engine().SetPaused(false);
          EXPECT_FALSE(Profile::Save()) << "nothing is called saved that was not";
          engine().RequestQuit();
          engine().Run(1);

          int told = 0;
          for (const auto& line : log->Lines()) {
            // Without its first letter the search matches both "Saving" and "saving".
            EXPECT_EQ(line.find("aving player profile"), std::string::npos) << line;
            EXPECT_EQ(line.find("could not be saved"), std::string::npos) << line;
            // rfind with position 0 tests only the start of the line, so this asks whether the
            // line begins with the profile's log prefix.
            if (line.rfind(Profile::kLog, 0) == 0 &&
                line.find("progress cannot be saved") != std::string::npos) {
              ++told;
            }
          }
          EXPECT_EQ(told, 1);
          EXPECT_EQ(fs::status(File()).permissions(), fs::perms::none);
        }
      },
      {dataDir()});

  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  // The mask keeps the permission and special mode bits and drops the file type, which st_mode
  // also holds.
  EXPECT_EQ(info.st_mode & 07777, 0u);
  ASSERT_EQ(::chmod(File().c_str(), 0644), 0);
  EXPECT_EQ(Platform::Files::ReadFile(File()), stored) << "the file was written over";
  // A file that cannot be read is not treated as damaged, so no copy is set aside for it.
  for (const auto& entry : fs::directory_iterator(dataDir()))
    EXPECT_EQ(entry.path().string().find(".damaged"), std::string::npos) << entry.path();

  // Readable again (the player fixed its permissions): the progress is back and saves again.
  Start();
  // Level 5 is the stored progress; the level 2 reached in the temporary profile is gone.
  EXPECT_EQ(Profile::Level(), 5);
  Profile::SetLevel(6);
  EXPECT_TRUE(Profile::Save());
  Start();
  EXPECT_EQ(Profile::Level(), 6);
}

TEST_F(ProfileTest, AFailedWriteIsReportedAndNotCalledSaved) {
  KelTest::LogCapture writes;
  {
    // Applies only inside this block, so the save after it succeeds again and shows that the
    // failure left nothing stuck.
    const KelTest::FileSizeLimit full(16);
    EXPECT_FALSE(Profile::Save());
  }
  for (const auto& line : writes.Lines())
    EXPECT_EQ(line.find("Saved player profile"), std::string::npos);
  EXPECT_TRUE(Profile::Save());
}

TEST_F(ProfileTest, ResetLeavesAFreshRecordSoTheNextStartIsAFirstSession) {
  Profile::SetLevel(5);
  Profile::Reset();
  // Reset writes the fresh record itself. If the stored record still counted the running session,
  // the next start would reach 2 and not be a first session.
  EXPECT_TRUE(fs::exists(File()));
  Start();
  EXPECT_EQ(Profile::Level(), 1);
  EXPECT_TRUE(Profile::IsFirstSession());
}

/// An outside store holding one record text, answering at once.
class StoredCopy : public Profile::ISerializer {
 public:
  explicit StoredCopy(std::string text) : text_(std::move(text)) {}
  // The callbacks run before these methods return, so loading with this store has to cope with an
  // answer that arrives during the call.
  void SignIn(std::function<void(bool)> callback) override { callback(true); }
  void Load(std::function<void(const std::string&)> callback) override { callback(text_); }
  void Save(const std::string& data, std::function<void(bool)> callback) override {
    text_ = data;
    callback(true);
  }
  std::string text_;
};

TEST_F(ProfileTest, AnOutsideCopyWinsWhenItCountsAtLeastAsManySessions) {
  Profile::SetLevel(4);
  ASSERT_TRUE(Profile::Save());  // the local record: 1 session, level 4
  struct Case {
    int sessions;
    int level;
  };
  // The local record has 1 session. An outside copy with 1 ties and wins, giving level 7; one with
  // 0 loses despite its higher level 9, so level 4 stays.
  for (const Case c : {Case{1, 7}, Case{0, 9}}) {
    Profile::Database outside;
    outside.sessions = c.sessions;
    outside.level = c.level;
    const std::string text = outside.ToJson().dump();
    Start([&] { Profile::SetSerializer(std::make_shared<StoredCopy>(text)); });
    EXPECT_EQ(Profile::Level(), c.sessions >= 1 ? 7 : 4) << c.sessions;
    EXPECT_EQ(fake->Events("app_loading_signin").size(), 1u);
    ASSERT_TRUE(Profile::Save());
    // Back to the local record for the next case.
    Profile::SetLevel(4);
    // Start has counted another session, so the number is put back to 1 to give the next case the
    // same local record to compare with.
    Profile::SetSessions(1);
    ASSERT_TRUE(Profile::Save());
  }
  // A text that cannot be read as a record is passed over, and the local level 4 remains.
  Start([] { Profile::SetSerializer(std::make_shared<StoredCopy>("not a record")); });
  EXPECT_EQ(Profile::Level(), 4);
}

}  // namespace
