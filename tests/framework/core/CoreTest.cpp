/*
 * Tests the Core class: its salted digest, the byte cipher and the key it uses, the derived game
 * name, the fallback for a missing configuration, and that key and salt stay out of the log. The
 * expected values depend on the test configuration, whose key and salt appear below as literals.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/core/Core.h"
#include "platform/log/Log.h"

namespace {

using Corvix::Core;

class CoreTest : public KelTest::SceneFixture {};

TEST_F(CoreTest, DigestIsUpperCaseHexOfAsciiWithQuestionMarks) {
  EXPECT_EQ(Core::ComputeMD5("abc", ""), "900150983CD24FB0D6963F7D28E17F72");
  // The salt is simply appended, so only the joined text matters.
  EXPECT_EQ(Core::ComputeMD5("ab", "c"), Core::ComputeMD5("abc", ""));
  // One UTF-16 unit above 127 is one "?"; a character outside the basic plane is two.
  EXPECT_EQ(Core::ComputeMD5("caf\xC3\xA9", ""), Core::ComputeMD5("caf?", ""));
  // The character takes two UTF-16 units, hence two question marks.
  EXPECT_EQ(Core::ComputeMD5("a\xF0\x9F\x8F\x80", ""), Core::ComputeMD5("a??", ""));
  EXPECT_EQ(Core::ComputeMD5("\xFF", ""), Core::ComputeMD5("?", "")) << "a stray byte is one ?";
}

TEST_F(CoreTest, CipherAddsTheKeyAndDecryptInvertsIt) {
  // The test asset's key starts with a newline, byte 10.
  const std::vector<uint8_t> one{250};
  // 250 + 10 is 260, which wraps to 4 in a byte.
  EXPECT_EQ(Core::Encrypt(one), std::vector<uint8_t>{4});

  std::vector<uint8_t> data;
  // 300 bytes are longer than the key of 14 + 32 = 46 characters, so the key has to repeat, and
  // the values wrap past 255 on the way.
  for (int i = 0; i < 300; ++i)
    data.push_back(static_cast<uint8_t>(i * 7));
  const auto sealed = Core::Encrypt(data);
  EXPECT_EQ(sealed.size(), data.size());
  EXPECT_NE(sealed, data);
  EXPECT_EQ(Core::Decrypt(sealed), data);
  EXPECT_TRUE(Core::Encrypt({}).empty());
  EXPECT_TRUE(Core::Decrypt({}).empty());
}

TEST_F(CoreTest, KeyIsTheConfiguredKeyThenTheHashedSaltAndTheRawValuesAreWiped) {
  // The stored salt is the digest of the configured salt salted with itself.
  const std::string hashed = Core::ComputeMD5("salt-for-tests", "salt-for-tests");
  EXPECT_EQ(Core::Salt(), hashed);
  EXPECT_NE(Core::Salt(), "salt-for-tests");
  const std::string key(Core::CryptoKey().begin(), Core::CryptoKey().end());
  EXPECT_EQ(key, "\nkey-for-tests" + hashed);
  EXPECT_TRUE(Core::Instance().securityOptions.cryptokey.empty());
  EXPECT_TRUE(Core::Instance().securityOptions.salt.empty());
  // The device id is still made with the raw salt, not the hashed one, so changing either would
  // change every id.
  EXPECT_EQ(Core::DeviceId(), Core::ComputeMD5(Core::BaseDeviceId(), "salt-for-tests"));
  EXPECT_FALSE(Core::BaseDeviceId().empty());
}

TEST_F(CoreTest, GameNameIsTheLastIdentifierPieceOrTheSquashedProductName) {
  struct Case {
    const char* identifier;
    const char* product;
    const char* expected;
  };
  // Empty pieces are skipped, so "com.kelvane." gives "kelvane". With no piece left, as in "...",
  // the product name is used in lower case without spaces.
  for (const Case& c : {Case{"com.a.b", "Whatever", "b"}, Case{"...", "My Game", "mygame"},
                        Case{"com.kelvane.", "X", "kelvane"}, Case{"", "", ""}}) {
    EXPECT_EQ(Core::GetGameName(c.identifier, c.product), c.expected) << c.identifier;
  }
  EXPECT_EQ(Core::GameName(), "kel");
}

// Names an asset that does not exist, so the values below are what Instance() serves. Only
// OnInitialize sets the flag, which shows that the hook runs even when nothing was loaded.
struct MissingConfig : Corvix::StaticConfig<MissingConfig> {
  static constexpr const char* kTypeName = "Test.MissingConfig";
  static constexpr const char* kAssetName = "NoSuchConfig";
  int value = 7;
  bool initialised = false;
  KEL_FIELDS_DERIVED(StaticConfigBase, value)
  void OnInitialize() override { initialised = true; }
};

TEST_F(CoreTest, MissingConfigurationLogsItsPathOnceAndServesDefaults) {
  std::vector<std::string> errors;
  // Added before the first Instance() call, since that is the one that looks for the asset and
  // logs the error. The second call must not log again.
  Platform::Log::AddListener([&](const Platform::LogEntry& e) {
    if (e.type == Platform::LogType::Error)
      errors.push_back(e.message);
  });
  EXPECT_EQ(MissingConfig::Instance().value, 7);
  EXPECT_TRUE(MissingConfig::Instance().initialised);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Configs/NoSuchConfig"), std::string::npos);
}

TEST_F(CoreTest, KeyAndSaltNeverReachTheLog) {
  std::vector<std::string> lines;
  Platform::Log::AddThreadedListener(
      [&](const Platform::LogEntry& e) { lines.push_back(e.message); });
  Core::Instance();
  for (const auto& line : lines) {
    // The text searched for leaves out the key's leading newline, so its visible part alone is
    // enough to fail.
    EXPECT_EQ(line.find("key-for-tests"), std::string::npos) << line;
    EXPECT_EQ(line.find("salt-for-tests"), std::string::npos) << line;
  }
}

}  // namespace
