// The game in its languages: every keyed text of the screens has an English and a Persian
// entry, and the settings' language button turns every shown text at once and is remembered.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "framework/localization/LocalKit.h"
#include "framework/localization/LocalText.h"
#include "framework/localization/PersianTextUI.h"
#include "framework/screens/GameManager.h"
#include "game/config/Languages.h"
#include "game/screens/Popup_Settings.h"
#include "game/screens/State_Main.h"
#include "platform/prefs/Preferences.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::GameManager;
using Corvix::LocalKit;

// Walks the whole tree and gathers the keys of the localized text components. The set merges a key
// used by several screens into one entry.
void CollectKeys(const Platform::Json& node, std::set<std::string>& keys) {
  if (node.is_object()) {
    if (node.value("component", "") == "Corvix.LocalTextUi" && node.contains("stringKey"))
      keys.insert(node["stringKey"].get<std::string>());
    // Goes on into the values of a matching object too, so texts nested below it are found.
    for (const auto& [name, value] : node.items())
      CollectKeys(value, keys);
  } else if (node.is_array()) {
    for (const auto& value : node)
      CollectKeys(value, keys);
  }
}

// Starts the game and then the localization, so each test begins with both running. The tests
// change the language through the shared LocalKit.
class LanguageTest : public KelTest::GameContentFixture {
 protected:
  LanguageTest() {
    StartGame<Corvix::GameManager>();
    LocalKit::OnRuntimeInitialize();
  }
};

TEST_F(LanguageTest, EveryKeyedTextOfTheContentIsInBothLanguages) {
  std::set<std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KEL_RESOURCES)) {
    if (entry.path().extension() != ".prefab")
      continue;
    std::ifstream in(entry.path());
    // Parsing with exceptions off gives a discarded value for a broken file, so the check below
    // can name the file.
    const Platform::Json prefab = Platform::Json::parse(in, nullptr, false);
    ASSERT_FALSE(prefab.is_discarded()) << entry.path();
    CollectKeys(prefab, keys);
  }
  // A wrong folder or a renamed component would leave the set empty, and the loop below would then
  // pass without checking anything.
  ASSERT_GT(keys.size(), 30u);
  for (const std::string& key : keys) {
    // Language 0 is English, where the key is itself the text. In the other language a text equal
    // to its key counts as untranslated.
    for (int language = 0; language < static_cast<int>(Kel::Languages::kAll.size()); ++language) {
      LocalKit::SetLanguageIndex(language, Kel::Languages::kAll[language].rtl);
      const std::string text = LocalKit::Get(key);
      EXPECT_TRUE(LocalKit::Exist(key) && (language == 0 ? text == key : text != key))
          << "\"" << key << "\" in language " << language;
    }
  }
}

TEST_F(LanguageTest, TheSettingsSwitchEveryShownTextAtOnceAndTheChoiceIsKept) {
  State_Main* menu = GameManager::OpenState<State_Main>(true);
  ASSERT_NE(menu, nullptr);
  StepSeconds(1.5);
  // The same text object is kept over the switch, so the later check proves that the label on show
  // was changed and not a newly opened one.
  const Platform::Text* start =
      menu->startButton->gameObject().GetComponentInChildren<Platform::Text>();
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->text, "START");

  auto* settings = GameManager::OpenPopup<Popup_Settings>();
  ASSERT_NE(settings, nullptr);
  StepSeconds(1.5);
  ASSERT_TRUE(settings->languageButton);
  const Platform::Text* choice =
      settings->languageButton->gameObject().GetComponentInChildren<Platform::Text>();
  // The button offers the other language under its own name. Persian is compared in its shaped
  // form, because that is what the label holds.
  EXPECT_EQ(choice->text, Corvix::PersianTextUI::ShapeText("فارسی", true));
  Tap(settings->languageButton->gameObject());

  EXPECT_EQ(start->text, Corvix::PersianTextUI::ShapeText("شروع", true)) << "behind the popup too";
  // Turning to a right-to-left language must not push a centred text to one side.
  EXPECT_EQ(start->alignment, Platform::TextAnchor::MiddleCenter);
  EXPECT_EQ(choice->text, "English") << "the button now offers the way back";
  EXPECT_EQ(Platform::Prefs::GetInt(LocalKit::kIndexKey), 1);

  // The next start reads the choice back.
  LocalKit::SetLanguageIndex(0, false);
  // Written after the return to index 0, so the language found below can come only from the saved
  // values.
  Platform::Prefs::SetInt(LocalKit::kIndexKey, 1);
  Platform::Prefs::SetInt(LocalKit::kRtlKey, 1);
  LocalKit::OnRuntimeInitialize();
  EXPECT_EQ(LocalKit::LanguageIndex(), 1);
  EXPECT_TRUE(LocalKit::IsRtl());
}

TEST(Languages, OnlyKnownLanguagesCanBeChosen) {
  // -1 and the size of the list are the nearest indices outside the valid range on either side,
  // and both are refused.
  EXPECT_FALSE(Kel::Languages::Choose(-1));
  EXPECT_FALSE(Kel::Languages::Choose(static_cast<int>(Kel::Languages::kAll.size())));
}

}  // namespace
