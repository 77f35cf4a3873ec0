// Cross promotion end to end below the game: the list, the rotation, the install link, the
// downloads against a local server (complete, cut, stalled, missing, too long, hostile names)
// and the popup, which pays only for a prepared video watched to its end.
#include "services/crossad/CrossAds.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../sablefin/FakeServices.h"
#include "LocalServer.h"
#include "UiFixture.h"
#include "WallClockOnFrames.h"
#include "framework/FrameworkModule.h"
#include "framework/core/Core.h"
#include "framework/screens/GameManager.h"
#include "platform/device/Application.h"
#include "platform/prefs/Preferences.h"
#include "platform/time/Time.h"
#include "services/ServicesModule.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/config/Config.h"
#include "services/crossad/Cache.h"
#include "services/crossad/Popup_CrossAds.h"
#include "services/loader/Loader.h"

namespace {

using Corvix::GameManager;
using Infrastructure::CrossAd::CrossAds;
using Infrastructure::CrossAd::Model;
using Infrastructure::CrossAd::Popup_CrossAds;

const std::filesystem::path kVideos = std::filesystem::path(KEL_TEST_RESOURCES) / "Video";

Model::Item Item(std::string name, std::string url, std::string install = "") {
  Model::Item item;
  item.name = std::move(name);
  item.videoUrl = std::move(url);
  item.installUrl = std::move(install);
  return item;
}

class CrossAdsTest : public KelTest::UiFixture {
 protected:
  CrossAdsTest() {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    GameManager::SetCanvas(&canvas());
    fake = KelTest::FakeServices::Install();
    std::filesystem::create_directories(CrossAds::Folder());
  }
  /// Puts a copy of a test video (or any bytes) in the promotion folder under `name`.
  void Cache(const std::string& name, const std::filesystem::path& from) {
    // A test may cache the same name twice, as the popup test does with eight.mp4, and without
    // overwriting the second copy would throw.
    std::filesystem::copy_file(from, CrossAds::Folder() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void CacheBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(CrossAds::Folder() / name, std::ios::binary) << bytes;
  }
  /// Steps frames (giving threads and the server real time) until `done` or 20 s of wall time.
  void StepUntil(const std::function<bool()>& done) {
    // Running out of time is not reported here, so callers check the condition again or assert on
    // its effect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  void StepRealSeconds(float seconds) {
    // Measured on the platform's own clock, while the cap in StepUntil uses the steady clock;
    // waits must stay well below 20 seconds.
    const float until = Platform::Time::realtimeSinceStartup() + seconds;
    StepUntil([&] { return Platform::Time::realtimeSinceStartup() >= until; });
  }

  std::shared_ptr<KelTest::FakeServices> fake;
};

TEST_F(CrossAdsTest, TheRemoteListIsReadDefensively) {
  // Of five entries two survive. The one without a videoUrl, the one with a number for a name and
  // the bare string are dropped one by one without spoiling the list, and an unknown key is
  // ignored.
  const auto good = Model::Parse(R"({"videos":[
      {"name":"Super Game! Deluxe","videoUrl":"https://x/a.mp4","installUrl":"https://s/{adid}"},
      {"name":"no video"},
      {"name":7,"videoUrl":"https://x/b.mp4"},
      "not an item",
      {"name":"Ball Rush","videoUrl":"https://x/c.mp4","extra":true}]})");
  ASSERT_TRUE(good.has_value());
  ASSERT_EQ(good->videos.size(), 2u);
  EXPECT_EQ(good->videos[0].EventName(), "super_game_deluxe");
  EXPECT_EQ(good->videos[1].EventName(), "ball_rush");
  // Letters are lowered, the space becomes an underscore and the other signs vanish, so "A@b
  // $c#d&e!" gives "ab_cde".
  EXPECT_EQ(Item("A@b $c#d&e!", "").EventName(), "ab_cde");
  // A broken document, a wrong root and a missing or mistyped "videos" give no model at all,
  // unlike a bad entry, which costs only itself.
  for (const char* bad : {"", "nope", "[]", R"({"videos":{}})", R"({"video":[]})", "{\"videos\":["})
    EXPECT_FALSE(Model::Parse(bad).has_value()) << bad;
  // These entries have no name and are still accepted, so only a name of the wrong type is
  // refused. The hundred are cut to kMaxItems.
  std::string many = R"({"videos":[)";
  for (int i = 0; i < 100; ++i)
    many += std::string(i ? "," : "") + R"({"videoUrl":"https://x/v.mp4"})";
  EXPECT_EQ(Model::Parse(many + "]}")->videos.size(), Model::kMaxItems);
}

TEST_F(CrossAdsTest, TheRotationAdvancesOnEveryAskAndPicksOnlyThatVideo) {
  EXPECT_FALSE(CrossAds::IsAvailable()) << "no list";
  EXPECT_EQ(CrossAds::Index(), 0) << "an empty list does not advance";
  // Empty until the callback runs, which keeps "never called" apart from a reported (false,
  // false).
  std::optional<std::pair<bool, bool>> closed;
  CrossAds::Display([&](bool d, bool r) { closed = {d, r}; });
  EXPECT_EQ(closed, std::make_optional(std::make_pair(false, false)));

  Cache("second.mp4", kVideos / "tiny.mp4");
  Model model;
  model.videos = {Item("First", "http://x/first.mp4"), Item("Second", "http://x/second.mp4")};
  CrossAds::ApplyModel(model, false);
  EXPECT_FALSE(CrossAds::IsAvailable());  // index 0: first, not cached
  EXPECT_TRUE(CrossAds::IsAvailable());   // index 1: second
  // The stored counter is not wrapped to the list: after two asks over two videos it is 2, which
  // picks the first video again. The rounds below depend on that starting point.
  EXPECT_EQ(Platform::Prefs::GetInt(CrossAds::kIndexKey), 2);
  // Display alternates between nothing shown and the second video; it never tries the other.
  for (int round = 0; round < 2; ++round) {
    closed.reset();
    CrossAds::Display([&](bool d, bool r) { closed = {d, r}; });
    EXPECT_EQ(closed, std::make_optional(std::make_pair(false, false)));
    EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
    CrossAds::Display([&](bool d, bool r) { closed = {d, r}; });
    auto* popup = dynamic_cast<Popup_CrossAds*>(GameManager::CurrentPopup());
    ASSERT_NE(popup, nullptr);
    // The next round expects no popup on the screen after its first Display, so this one must be
    // gone by then.
    GameManager::ClosePopup(popup);
    Step(2);
  }
  // A damaged stored counter still picks a video.
  CrossAds::SetIndex(-7);
  // In C++ -7 % 2 is -1, which is no index into two videos. The pick must still land inside the
  // list, here on the second video, the only one cached.
  EXPECT_TRUE(CrossAds::IsAvailable());
  EXPECT_GE(CrossAds::Index(), 0);
}

TEST_F(CrossAdsTest, TheInstallLinkFillsItsPlaceholders) {
  // The {source} placeholder is filled from this name.
  Corvix::Core::SetGameName("kel");
  const auto item =
      Item("A", "http://x/a.mp4",
           "https://store/details?id=a&aid={adid}&src={source}&v={version}&again={adid}");
  const std::string version = Platform::Application::version();
  // The identifier stands twice in the link, so replacing only the first match would fail here.
  EXPECT_EQ(CrossAds::InstallLink(item),
            "https://store/details?id=a&aid=&src=kel&v=" + version + "&again=")
      << "no identifier yet: empty";
  CrossAds::adId() = "6f1c-77";
  EXPECT_EQ(CrossAds::InstallLink(item),
            "https://store/details?id=a&aid=6f1c-77&src=kel&v=" + version + "&again=6f1c-77");
  // A link without placeholders comes back unchanged.
  EXPECT_EQ(CrossAds::InstallLink(Item("B", "http://x/b.mp4", "https://store/b")),
            "https://store/b");
}

class CrossAdDownloadTest : public CrossAdsTest {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/v/complete.mp4", [this](const httplib::Request& req, httplib::Response& res) {
      // Only this handler and the catch-all record requests, so the list of seen paths shows
      // whether a name that should never be fetched reached the server.
      server.Record(req);
      res.set_content(std::string(2000, 'v'), "video/mp4");
    });
    // Announces 5000 bytes, sends 1000 and hangs up.
    s.Get("/v/cut.mp4", [](const httplib::Request&, httplib::Response& res) {
      // The full length is announced but the provider gives up after its first piece, so the
      // client ends with 1000 of 5000 bytes, the 20 percent expected in the failure event.
      res.set_content_provider(5000, "video/mp4",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0)
                                   return false;
                                 const std::string piece(1000, 'c');
                                 return sink.write(piece.data(), piece.size());
                               });
    });
    s.Get("/v/stall.mp4", [this](const httplib::Request&, httplib::Response& res) {
      // Keeps the answer back so that the client's own time limit ends the download; the test lets
      // go with Release afterwards.
      server.Hold();
      res.set_content("late", "video/mp4");
    });
    s.Get("/v/missing.mp4", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/v/huge.mp4", [](const httplib::Request&, httplib::Response& res) {
      // Chunked, so no length is announced and the excess can only show while data arrives. With
      // pieces of 4000 bytes the third one, at 12000, passes the limit of 10000 set below.
      res.set_chunked_content_provider("video/mp4", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 100000) {
          sink.done();
          return true;
        }
        const std::string piece(4000, 'h');
        return sink.write(piece.data(), piece.size());
      });
    });
    // Has to be registered last: handlers are tried in order, and this pattern matches every path.
    s.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      res.set_content("should never be asked", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    // Leaves room for the 2000 bytes of the complete video and the 5000 announced by the cut one,
    // so that only the huge one fails for its size.
    Infrastructure::Config::CrossAds().maxVideoBytes = 10000;
  }
  void TearDown() override { server.Stop(); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(CrossAds::Folder()))
      names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  void DownloadAll(const Model& model) {
    CrossAds::ApplyModel(model, true);
    CrossAds::CheckFilesInCache();
    StepUntil([] { return !CrossAds::Downloading(); });
    // StepUntil also returns when its time is up, so this tells a finished run from one still
    // going.
    EXPECT_FALSE(CrossAds::Downloading());
  }

  KelTest::LocalServer server;
};

TEST_F(CrossAdDownloadTest, OnlyACompleteAnswerBecomesAVideo) {
  const KelTest::WallClockOnFrames frames(engine().clock());
  // Already cached under that name: never fetched again.
  CacheBytes("cached.mp4", "old");
  Model model;
  model.videos = {Item("Complete", server.Url("/v/complete.mp4")),
                  Item("Cut", server.Url("/v/cut.mp4")),
                  Item("Missing", server.Url("/v/missing.mp4")),
                  Item("Huge", server.Url("/v/huge.mp4")),
                  Item("Stall", server.Url("/v/stall.mp4")),
                  Item("Up", server.Url("/v/..")),
                  Item("Back", server.Url("/v/a\\..\\..\\profile.dat")),
                  Item("Cached", server.Url("/v/cached.mp4"))};
  DownloadAll(model);
  // Called only after the downloads have ended; the stalled handler can then return before the
  // server is stopped.
  server.Release();
  EXPECT_EQ(Files(), (std::vector<std::string>{"cached.mp4", "complete.mp4"}))
      << "no partial file, nothing outside the plain names";
  EXPECT_EQ(std::filesystem::file_size(CrossAds::Folder() / "complete.mp4"), 2000u);
  EXPECT_FALSE(std::filesystem::exists(CrossAds::Folder().parent_path() / "profile.dat"));
  for (const auto& seen : server.seen())
    EXPECT_EQ(seen.path, "/v/complete.mp4") << "asked for a hostile or cached name";
  ASSERT_EQ(server.seen().size(), 1u);

  const auto started = fake->Events("download_started");
  const auto completed = fake->Events("download_completed");
  const auto failed = fake->Events("download_failed");
  // Complete, cut, missing, huge and stall. The two refused names never start, and the cached one
  // needs no download.
  EXPECT_EQ(started.size(), 5u);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_NE(completed[0].find(R"("name":"complete")"), std::string::npos) << completed[0];
  EXPECT_NE(completed[0].find(R"("duration":)"), std::string::npos) << completed[0];
  // Four of the five started downloads, plus the two refused names, which are reported as failed
  // without having started.
  ASSERT_EQ(failed.size(), 6u);
  const auto failure = [&](const std::string& name) {
    for (const auto& e : failed) {
      if (e.find("\"name\":\"" + name + "\"") != std::string::npos)
        return e;
    }
    // Not finding the event gives a text without any progress field, so the checks below fail and
    // print which name was absent.
    return std::string("none for ") + name;
  };
  EXPECT_NE(failure("cut").find(R"("progress":"20")"), std::string::npos) << failure("cut");
  EXPECT_NE(failure("missing").find(R"("progress":)"), std::string::npos) << failure("missing");
  EXPECT_NE(failure("huge").find(R"("progress":)"), std::string::npos) << failure("huge");
  EXPECT_NE(failure("stall").find(R"("progress":"0")"), std::string::npos) << failure("stall");
  EXPECT_NE(failure("up").find(R"("progress":"0")"), std::string::npos) << failure("up");
  EXPECT_NE(failure("back").find(R"("progress":"0")"), std::string::npos) << failure("back");

  // The stalled one ran out of time once: the next start tries it again; twice: it waits.
  using Failures = Infrastructure::CrossAd::Cache::TimeLimitFailures;
  const int64_t now = Failures::Now();
  EXPECT_TRUE(Failures::MayFetch("stall.mp4", now));
  // Adds a second failure by hand to the one the stalled download left, which is enough to begin
  // the wait.
  Failures::Failed("stall.mp4", now);
  const size_t startedBefore = fake->Events("download_started").size();
  Model stalledOnly;
  stalledOnly.videos = {Item("Stall", server.Url("/v/stall.mp4"))};
  DownloadAll(stalledOnly);
  EXPECT_EQ(fake->Events("download_started").size(), startedBefore) << "waits a day";
  EXPECT_EQ(Files(), std::vector<std::string>{}) << "the unlisted videos went at start";
}

TEST_F(CrossAdDownloadTest, TheListAtStartComesFromTheRemoteValue) {
  fake->remote["adcross"] =
      R"({"videos":[{"name":"Complete","videoUrl":")" + server.Url("/v/complete.mp4") + R"("}]})";
  // Not in the remote list, so it must be gone once the list has been applied.
  CacheBytes("stale.mp4", "old");
  CrossAds::OnRuntimeInitialized();
  Infrastructure::Analytics::RemoteConfig::WaitAndFetchRemoteConfig(0.0f);
  // Stands in for the end of loading. It comes after the start hook and after the remote fetch, so
  // the list is there when the downloads begin.
  Infrastructure::Loader::OnLoadCompleted().Invoke();
  // Waits for the file itself, as Downloading could still be false before the work has begun.
  StepUntil([&] { return std::filesystem::exists(CrossAds::Folder() / "complete.mp4"); });
  EXPECT_EQ(Files(), std::vector<std::string>{"complete.mp4"});
  ASSERT_EQ(CrossAds::model().videos.size(), 1u);
  EXPECT_TRUE(CrossAds::IsAvailable());
}

class CrossAdPopupTest : public CrossAdsTest {
 protected:
  Popup_CrossAds* Open(const std::string& file, const std::filesystem::path& from) {
    Cache(file, from);
    Model model;
    // With a single video the rotation counter picks it whatever its value, so Open can be called
    // repeatedly.
    model.videos = {Item("Promo", "http://x/" + file, "https://store/{adid}")};
    CrossAds::ApplyModel(model, false);
    CrossAds::Display([this](bool d, bool r) { closed = {d, r}; });
    return dynamic_cast<Popup_CrossAds*>(GameManager::CurrentPopup());
  }
  // Holds whether a promotion was shown and whether it pays; empty while the popup has not
  // reported.
  std::optional<std::pair<bool, bool>> closed;
};

TEST_F(CrossAdPopupTest, AVideoThatNeverPreparesPaysNothing) {
  Infrastructure::Ad::Banner() = true;
  // A JSON file under a video name: it counts as cached, so the popup opens, but it can never be
  // prepared for playing.
  Popup_CrossAds* popup = Open("broken.mp4", kVideos / "../Configs/Core.json");
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(Infrastructure::Ad::Banner()) << "no banner over the promotion";
  Step(2);
  EXPECT_FALSE(popup->closeButton->gameObject().activeSelf());
  StepRealSeconds(2.0f);
  EXPECT_TRUE(popup->failed());
  EXPECT_FALSE(popup->prepared());
  // About two seconds in, the close button is still hidden and back must do nothing. After 3.5
  // more the popup can be closed.
  PressBack();
  EXPECT_FALSE(closed.has_value()) << "closed before its close button showed";
  EXPECT_FALSE(popup->rewarded());
  StepRealSeconds(3.5f);
  ASSERT_TRUE(popup->closable());
  Tap(popup->closeButton->gameObject());
  // The result arrives with the tap, while the popup itself may take longer to leave, hence the
  // wait before the next check.
  EXPECT_EQ(closed, std::make_optional(std::make_pair(true, false)));
  StepRealSeconds(1.5f);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_TRUE(Infrastructure::Ad::Banner()) << "the banner comes back";
}

TEST_F(CrossAdPopupTest, ItPaysOnlyOnceTheVideoHasRunItsLength) {
  // One time on either side of the eight-second video: closing at 6 pays nothing, closing at 8.5
  // pays.
  for (const float closeAt : {6.0f, 8.5f}) {
    closed.reset();
    Popup_CrossAds* popup = Open("eight.mp4", kVideos / "eight.mp4");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->rewarded());
    StepUntil([&] { return popup->prepared(); });
    ASSERT_TRUE(popup->prepared());
    EXPECT_NEAR(popup->videoLenght, 8.0, 0.05);
    ASSERT_NE(popup->viewport->texture, nullptr) << "the frames show in the viewport";
    EXPECT_EQ(popup->viewport->texture->width(), 64);
    // The popup's clock starts before the video is prepared, so the time already spent is taken
    // off: with 0.5 seconds gone, a close at 6 waits 5.5 more.
    StepRealSeconds(closeAt - (Platform::Time::realtimeSinceStartup() - popup->startTime));
    popup->Back();
    EXPECT_EQ(closed, std::make_optional(std::make_pair(true, closeAt > 8.0f))) << closeAt;
    // Lets the closed popup leave before the next round opens its own.
    Step(30);
  }
  EXPECT_EQ(fake->Events("ad_cross_show").size(), 2u);
}

TEST_F(CrossAdPopupTest, TheInstallButtonReportsTheClick) {
  Popup_CrossAds* popup = Open("tiny.mp4", kVideos / "tiny.mp4");
  ASSERT_NE(popup, nullptr);
  // Gives the popup some frames to come up before the tap.
  Step(40);
  Tap(popup->installButton->gameObject());
  const auto clicks = fake->Events("ad_cross_click");
  ASSERT_EQ(clicks.size(), 1u);
  // The event carries the form made by EventName, "promo", and not the listed name "Promo".
  EXPECT_NE(clicks[0].find(R"("id":"promo")"), std::string::npos) << clicks[0];
  EXPECT_FALSE(closed.has_value()) << "the popup stays";
}

}  // namespace
