// The game configuration as the game meets it: one Configs/Config shared with the services, a
// saved dynamic part that wins over the asset until the asset's version moves on, and the
// run-time replacement from JSON that must never lose the model it has.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/storage/LocalStorage.h"
#include "game/config/Config.h"
#include "platform/resources/Resources.h"
#include "services/config/Config.h"

namespace {

using Kel::Config;
using Platform::Json;

/// Same keys, same order, all the way down (values aside).
void ExpectSameShape(const Json& actual, const Json& expected, const std::string& path) {
  ASSERT_EQ(actual.is_object(), expected.is_object()) << path;
  if (!expected.is_object())
    return;
  std::vector<std::string> actualKeys, expectedKeys;
  for (auto it = actual.begin(); it != actual.end(); ++it)
    actualKeys.push_back(it.key());
  for (auto it = expected.begin(); it != expected.end(); ++it)
    expectedKeys.push_back(it.key());
  ASSERT_EQ(actualKeys, expectedKeys) << path;
  for (const auto& key : expectedKeys)
    ExpectSameShape(actual[key], expected[key], path + "." + key);
}

class ConfigTest : public KelTest::SceneFixture {
 protected:
  /// Restarts the engine over a resource root of its own holding `configJson` as
  /// Configs/Config; the data folder (and so local storage) stays.
  void RestartWithAsset(const std::string& configJson) {
    std::filesystem::create_directories(assets_ / "Configs");
    std::ofstream(assets_ / "Configs/Config.json") << configJson;
    Platform::EngineOptions options = DefaultOptions();
    options.resourceRoots.insert(options.resourceRoots.begin(), assets_.path());
    Restart(options);
  }

  /// A shared asset whose game section has the given version, ball velocity, lane spacing and
  /// server address.
  static std::string Asset(int version, float velocityX, float playersDistance,
                           const std::string& server = "https://a.example.com/") {
    return R"({"Infrastructure.Config": {"version": 1, "adPlaces": {"bannerHeight": 0.1}},
               "Kel.Config": {"version": )" +
           std::to_string(version) + R"(, "serverUrls": {"config": ")" + server +
           R"("}, "dynamicModel": {"gameplay": {"ballVelocity": {"x": )" +
           std::to_string(velocityX) + R"(, "y": 5.5}}}, "staticModel": {"playersDistance": )" +
           std::to_string(playersDistance) + "}}}";
  }

  KelTest::ScratchFolder assets_;
};

TEST_F(ConfigTest, OneAssetServesTheServicesAndTheGame) {
  KelTest::LogCapture log;
  const Json defaults = Platform::ToJson(Config{});

  EXPECT_FLOAT_EQ(Infrastructure::Config::AdPlaces().bannerHeight, 0.075f);
  EXPECT_EQ(Config::Gameplay().ballVelocity, glm::vec2(4.5f, 5.5f));
  EXPECT_EQ(Config::StaticData().camera.finished.blending, glm::vec3(1.5f));
  // Passed through, not a copy of its own.
  EXPECT_EQ(&Config::AdPlaces(), &Infrastructure::Config::AdPlaces());
  EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();

  // The shipped section spells out every field: a misspelt key would be silently ignored.
  auto section = Platform::Resources::LoadConfigSection("Configs/Config", Config::kTypeName);
  ASSERT_TRUE(section.has_value());
  ExpectSameShape(*section, defaults, "Kel.Config");
}

TEST_F(ConfigTest, AccessorsReadTheLoadedAsset) {
  RestartWithAsset(R"({"Kel.Config": {
      "serverUrls": {"config": "https://s.example.com/", "ipLocation": "https://ip.example.com/"},
      "dynamicModel": {
        "dailyReward": {"interval": 3600},
        "socials": {"instagramUrlGlobal": "https://social.example.com/"},
        "gameplay": {"challengeStartingBalls": 9},
        "reward": {"winRewardGem": 25, "instagram": {"type": "Gem", "value": "30"}},
        "profilePreset": {"luckyLevelInitial": 12}},
      "staticModel": {"vibration": {"win": 10}, "playersDistance": 3.5,
                      "camera": {"playing": {"position": {"x": 0, "y": 4, "z": -6}}}}}})");
  EXPECT_EQ(Config::ServerUrls().ConfigUrl(), "https://s.example.com/");
  EXPECT_EQ(Config::ServerUrls().IpLocationUrl(), "https://ip.example.com/");
  EXPECT_EQ(Config::DailyReward().interval, 3600);
  EXPECT_EQ(Config::DailyReward().timerId, 1);
  EXPECT_EQ(Config::Socials().instagramUrlGlobal, "https://social.example.com/");
  EXPECT_EQ(Config::Gameplay().challengeStartingBalls, 9);
  EXPECT_EQ(Config::Gameplay().ballVelocity, glm::vec2(4.5f, 5.5f));
  EXPECT_EQ(Config::Rewards().winRewardGem, 25);
  EXPECT_TRUE(Config::Rewards().instagram.IsGem());
  EXPECT_EQ(Config::ProfilePreset().luckyLevelInitial, 12);
  EXPECT_EQ(Config::DynamicData().profilePreset.luckyLevelInterval, 5);
  EXPECT_EQ(Config::StaticData().vibration.win, 10);
  EXPECT_EQ(Config::StaticData().vibration.lose, 70);
  EXPECT_FLOAT_EQ(Config::StaticData().playersDistance, 3.5f);
  EXPECT_EQ(Config::StaticData().camera.playing.position, glm::vec3(0.0f, 4.0f, -6.0f));
}

TEST_F(ConfigTest, SavedDynamicPartWinsUntilTheAssetVersionChanges) {
  RestartWithAsset(Asset(1, 4.5f, 2.0f));
  EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 4.5f);
  Config::Gameplay().ballVelocity.x = 6.0f;
  Config::DailyReward().notificationText = "Your gift is waiting";
  ASSERT_TRUE(Config::Save());
  EXPECT_TRUE(std::filesystem::exists(
      dataDir() / Corvix::LocalStorage::FileName(std::string(Config::kAssetName) + "1")));

  // Designers changed the asset's dynamic and static values but not its version.
  RestartWithAsset(Asset(1, 8.0f, 3.0f, "https://b.example.com/"));
  EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 6.0f);
  EXPECT_EQ(Config::DailyReward().notificationText, "Your gift is waiting");
  // The addresses and the static part always come from the asset.
  EXPECT_EQ(Config::ServerUrls().ConfigUrl(), "https://b.example.com/");
  EXPECT_FLOAT_EQ(Config::StaticData().playersDistance, 3.0f);

  // A new version starts from the asset's values; the old copy is not read.
  RestartWithAsset(Asset(2, 8.0f, 3.0f));
  EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 8.0f);
  EXPECT_EQ(Config::DailyReward().notificationText, "");
}

TEST_F(ConfigTest, DamagedSavedCopyLeavesTheAssetsModel) {
  RestartWithAsset(Asset(1, 7.0f, 2.0f));
  const std::string file = Corvix::LocalStorage::FileName(std::string(Config::kAssetName) + "1");
  const std::vector<uint8_t> garbage = {'n', 'o', 't', 0x01, 0xfe, 'j', 's', 'o', 'n'};
  ASSERT_TRUE(Corvix::LocalStorage::SaveData(file, garbage));

  RestartWithAsset(Asset(1, 7.0f, 2.0f));
  // After the restart: a new engine starts a new log. The asset loads on first use below.
  KelTest::LogCapture log;
  EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 7.0f);
  EXPECT_EQ(Config::Gameplay().jump, glm::vec3(1.0f, 3.0f, 7.0f));
  EXPECT_FALSE(log.Problems().empty());
}

TEST_F(ConfigTest, ReplacingTheDynamicPartFromJson) {
  RestartWithAsset(Asset(1, 7.0f, 2.0f));
  const std::string key = std::string(Config::kAssetName) + "1";
  const auto saved = [&] {
    return std::filesystem::exists(dataDir() / Corvix::LocalStorage::FileName(key));
  };

  struct Refused {
    const char* json;
    bool logged;
  };
  const Refused refused[] = {
      {"", false},      {"{", false},  // too short to be a model at all
      {"null", false},  {"{\"gameplay\": ", true},
      {"[1, 2]", true}, {R"({"gameplay": {"ballVelocity": "fast"}})", true},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.json);
    KelTest::LogCapture log;
    EXPECT_FALSE(Config::Save(r.json));
    EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 7.0f);
    EXPECT_EQ(log.Problems().empty(), !r.logged);
    EXPECT_FALSE(saved());
  }

  // A model is installed whole: what the text leaves out takes the class defaults, not the
  // asset's values.
  EXPECT_TRUE(Config::Save(R"({"gameplay": {"dynamite": 4}, "reward": {"winRewardGem": 3}})"));
  EXPECT_FLOAT_EQ(Config::Gameplay().dynamite, 4.0f);
  EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 4.5f);
  EXPECT_EQ(Config::Rewards().winRewardGem, 3);
  EXPECT_TRUE(saved());

  EXPECT_TRUE(Config::Save("{}"));
  EXPECT_EQ(Platform::ToJson(Config::DynamicData()).dump(),
            Platform::ToJson(Kel::Model::DynamicModel{}).dump());

  // And it is what the next run starts from.
  RestartWithAsset(Asset(1, 7.0f, 2.0f));
  EXPECT_FLOAT_EQ(Config::Gameplay().ballVelocity.x, 4.5f);
  EXPECT_FLOAT_EQ(Config::Gameplay().dynamite, 2.0f);
}

}  // namespace
