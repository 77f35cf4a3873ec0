// The settings popup: the sound, music and vibration switches (each its own, kept across
// starts), the tester's debug code, and the profile saved on the way out.
#include "game/screens/Popup_Settings.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/audio/AudioManager.h"
#include "framework/core/Vibration.h"
#include "framework/screens/UiShowHide.h"
#include "framework/storage/LocalStorage.h"
#include "game/config/Config.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/config/Config.h"
#include "services/profile/Profile.h"

namespace {

using Platform::GameObject;

/// The code the shipped configuration carries.
const std::string kCode = "4729016385";

// Each test begins on a fresh engine with the shipped configuration. Calling `UseConfig` again
// inside a test acts as another start of the game, after which the popup has to be built anew.
class SettingsTest : public KelTest::UiFixture {
 protected:
  SettingsTest() { UseConfig(""); }

  /// A fresh engine whose configuration is `configText`; the shipped one when empty.
  void UseConfig(const std::string& configText) {
    const auto file = assets_.path() / "Configs" / "Config.json";
    // Creating folders that already exist is no error, and the copy may overwrite, so this can run
    // several times within one test.
    std::filesystem::create_directories(file.parent_path());
    if (configText.empty())
      std::filesystem::copy_file(std::string(KEL_RESOURCES) + "/Configs/Config.json", file,
                                 std::filesystem::copy_options::overwrite_existing);
    else
      std::ofstream(file) << configText;
    Platform::EngineOptions options = DefaultOptions();
    // The scratch folder goes in front of the default roots, so its configuration file is the
    // first candidate while other resources still come from the usual places.
    options.resourceRoots.insert(options.resourceRoots.begin(), assets_.path());
    RestartUi(options);
    Corvix::RegisterModule();
    // Changes recorded on the previous engine are dropped, and the listener is added after the
    // restart so that it belongs to the new one.
    debugChanges.clear();
    Subscribe();
  }

  /// Records every change of debug mode from here on.
  void Subscribe() {
    Infrastructure::Config::OnDebugModeChanged([this](bool on) { debugChanges.push_back(on); });
  }

  /// A UI element with an image to be tapped, `y` canvas units above the middle.
  GameObject& Element(const char* name, Platform::Transform& parent, float y) {
    GameObject& o = GameObject::CreateUI(name, &parent);
    o.rectTransform()->sizeDelta = {400, 120};
    o.rectTransform()->setAnchoredPosition({0, y});
    o.AddComponent<Platform::Image>();
    return o;
  }

  /// The popup as its template lays it out, with a panel that animates in and out; the
  /// switches start as the template has them.
  Popup_Settings& Build(bool switchesOn = true) {
    GameObject& root = GameObject::CreateUI("Popup_Settings", &canvas().transform());
    root.rectTransform()->sizeDelta = {1080, 1920};
    GameObject& code = Element("CodeInput", root.transform(), 400);
    GameObject& text = GameObject::CreateUI("Text", &code.transform());
    GameObject& sound = Element("Sound", root.transform(), 200);
    GameObject& music = Element("Music", root.transform(), 100);
    GameObject& vibra = Element("Vibra", root.transform(), 0);
    GameObject& withdraw = Element("Withdraw", root.transform(), -200);
    // The panel is kept in the fixture so that a test can watch it hide; the pointer refers to the
    // popup built last.
    panel = &Element("Panel", root.transform(), -400).AddComponent<Corvix::UiShowHide>();

    auto& popup = root.AddComponent<Popup_Settings>();
    auto& field = code.AddComponent<Platform::InputField>();
    field.textComponent = &text.AddComponent<Platform::Text>();
    popup.codeInput = &field;
    popup.soundToggle = &sound.AddComponent<Platform::Toggle>();
    popup.musicToggle = &music.AddComponent<Platform::Toggle>();
    popup.vibraToggle = &vibra.AddComponent<Platform::Toggle>();
    popup.withdrawButton = &withdraw.AddComponent<Platform::Button>();
    // The switches are set silently: a change event here could reach a listener and overwrite the
    // stored settings before the popup has shown them.
    popup.soundToggle->SetIsOnWithoutNotify(switchesOn);
    popup.musicToggle->SetIsOnWithoutNotify(switchesOn);
    popup.vibraToggle->SetIsOnWithoutNotify(switchesOn);
    // The fields are all wired by now, so code of the popup that runs in these frames finds its
    // controls.
    Frame(2);
    return popup;
  }

  void Type(const std::string& utf8) {
    // Injected text is only queued as input; the frame delivers it, and the field must already
    // have the focus.
    Platform::Input::InjectText(utf8);
    Frame();
  }

  std::vector<bool> debugChanges;
  // Not owned: the element belongs to the scene and goes with it.
  Corvix::UiShowHide* panel = nullptr;

 private:
  KelTest::ScratchFolder assets_;
};

// The log capture starts before the popup is built, so lines written while it is set up are
// checked too.
TEST_F(SettingsTest, TypingTheCodeSwitchesDebugModeOnAtItsLastCharacterAndLogsNothingOfIt) {
  KelTest::LogCapture log;
  Popup_Settings& popup = Build();
  // The tap gives the field its focus, without which the typed characters would not arrive.
  Tap(popup.codeInput->gameObject());
  ASSERT_TRUE(popup.codeInput->isFocused());
  for (size_t i = 0; i < kCode.size(); ++i) {
    Type(kCode.substr(i, 1));
    SCOPED_TRACE(popup.codeInput->text());
    // True only for the last index: with ten characters, `i` from 0 to 8 must leave debug mode off
    // and `i` = 9 must switch it on.
    const bool complete = i + 1 == kCode.size();
    EXPECT_EQ(Infrastructure::Config::DebugMode(), complete);
    // Comparing the whole list also proves that the change was announced exactly once.
    EXPECT_EQ(debugChanges, complete ? std::vector<bool>{true} : std::vector<bool>{});
  }
  EXPECT_EQ(popup.codeInput->text(), kCode);

  // One more character breaks the match but does not take debug mode back.
  Type("7");
  EXPECT_EQ(debugChanges, std::vector<bool>{true});
  EXPECT_TRUE(Infrastructure::Config::DebugMode());

  // Searching for the first four characters also catches a line that holds only part of the code.
  for (const std::string& line : log.Lines())
    EXPECT_EQ(line.find(kCode.substr(0, 4)), std::string::npos) << line;
}

TEST_F(SettingsTest, OnlyTheWholeCodeCounts) {
  Popup_Settings& popup = Build();
  std::vector<std::string> seen;
  popup.codeInput->onValueChanged.Subscribe([&](const std::string& t) { seen.push_back(t); });
  // These are near misses: the code without its last character, with one more, and with a blank on
  // either side. Each text differs from the one before it, so every call is a real change and
  // raises the event.
  const std::vector<std::string> texts = {
      "x", kCode.substr(0, kCode.size() - 1), kCode + "0", " " + kCode, kCode + " ", "", "0"};
  for (const std::string& text : texts)
    popup.codeInput->setText(text);
  EXPECT_EQ(seen, texts) << "every text reached the popup";
  EXPECT_TRUE(debugChanges.empty());
  EXPECT_FALSE(Infrastructure::Config::DebugMode());
}

TEST_F(SettingsTest, AnEmptyConfiguredCodeNeverMatches) {
  UseConfig(R"({"Kel.Config": {"version": 1, "staticModel": {"debugCode": ""}}})");
  // Makes sure the replacement configuration was really loaded; otherwise the test would pass
  // against the shipped code.
  ASSERT_EQ(Kel::Config::StaticData().debugCode, "");

  Popup_Settings& popup = Build();
  int changes = 0;
  popup.codeInput->onValueChanged.Subscribe([&](const std::string&) { ++changes; });
  // Another text goes in first so that clearing the field is a change. The count of 2 shows that
  // both events were raised, the cleared one included.
  popup.codeInput->setText("a");
  popup.codeInput->setText("");
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(debugChanges.empty());
  EXPECT_FALSE(Infrastructure::Config::DebugMode());
}

TEST_F(SettingsTest, TheSwitchesShowTheStoredSettingsAndTapsChangeThem) {
  struct Case {
    float volume;
    bool vibration;
    bool switchesOn;
  };
  // The sound switch starts opposite to the stored volume in both cases: on with volume 0, off
  // with volume 0.5. It can therefore only end up right if the popup sets it from the settings.
  for (const Case c : {Case{0.0f, true, true}, Case{0.5f, false, false}}) {
    SCOPED_TRACE(c.volume);
    Corvix::AudioManager::SetSoundVolume(c.volume);
    Corvix::Vibration::SetEnabled(c.vibration);
    Popup_Settings& popup = Build(c.switchesOn);
    EXPECT_EQ(popup.soundToggle->isOn(), c.volume > 0.0f);
    EXPECT_EQ(popup.vibraToggle->isOn(), c.vibration);
    // Showing the settings writes nothing back: a volume of 0.5 stays 0.5.
    EXPECT_FLOAT_EQ(Corvix::AudioManager::SoundVolume(), c.volume);

    Tap(popup.soundToggle->gameObject());
    Tap(popup.vibraToggle->gameObject());
    // Switching on gives full volume, not the earlier level: 0.5 goes to 0 and then to 1, while 0
    // goes to 1 and then back to 0.
    EXPECT_FLOAT_EQ(Corvix::AudioManager::SoundVolume(), c.volume > 0.0f ? 0.0f : 1.0f);
    EXPECT_EQ(Corvix::Vibration::Enabled(), !c.vibration);
    Tap(popup.soundToggle->gameObject());
    EXPECT_FLOAT_EQ(Corvix::AudioManager::SoundVolume(), c.volume > 0.0f ? 1.0f : 0.0f);
    // The popup is removed and a frame run before the next case builds its own on the same canvas.
    Platform::Destroy(&popup.gameObject());
    Frame();
  }
}

TEST_F(SettingsTest, SoundAndMusicAreSeparateSwitchesKeptAcrossAStart) {
  using Corvix::AudioManager;
  // A pointer rather than a reference, because each restart below replaces the popup.
  Popup_Settings* popup = &Build();
  ASSERT_TRUE(popup->soundToggle->isOn());
  ASSERT_TRUE(popup->musicToggle->isOn());

  Tap(popup->musicToggle->gameObject());
  EXPECT_FLOAT_EQ(AudioManager::MusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(AudioManager::SoundVolume(), 1.0f) << "music off leaves sound on";
  EXPECT_TRUE(popup->soundToggle->isOn());
  Tap(popup->soundToggle->gameObject());
  Tap(popup->musicToggle->gameObject());
  EXPECT_FLOAT_EQ(AudioManager::SoundVolume(), 0.0f);
  EXPECT_FLOAT_EQ(AudioManager::MusicVolume(), 1.0f) << "music on leaves sound off";
  Tap(popup->musicToggle->gameObject());
  ASSERT_FLOAT_EQ(AudioManager::MusicVolume(), 0.0f);

  // The next start shows both off, from the stored settings.
  struct Switches {
    bool sound, music;
  };
  // The first start finds both off, and its tap turns sound on. The second start must then show
  // sound on and music still off, which proves that the two are stored separately.
  for (const Switches want : {Switches{false, false}, Switches{true, false}}) {
    UseConfig("");
    popup = &Build();
    EXPECT_EQ(popup->soundToggle->isOn(), want.sound);
    EXPECT_EQ(popup->musicToggle->isOn(), want.music);
    // Sound back on for the start after.
    Tap(popup->soundToggle->gameObject());
    EXPECT_FLOAT_EQ(AudioManager::MusicVolume(), 0.0f);
  }
}

TEST_F(SettingsTest, ItComesInHidesTheWithdrawButtonAndSavesTheProfileOnTheWayOut) {
  Popup_Settings& popup = Build();
  EXPECT_FALSE(popup.withdrawButton->gameObject().activeSelf());
  EXPECT_TRUE(panel->isShowing());

  // Earning gems makes the live profile differ from whatever is stored, so a later match can only
  // come from a new save.
  Infrastructure::Profile::EarnGems(7, "test", "settings");
  const Platform::Json live = Infrastructure::Profile::data().ToJson();
  auto before = Corvix::LocalStorage::ReadJson(Infrastructure::Profile::kStorageKey);
  // Either nothing is stored yet or it differs from the live data; both show that the save has not
  // happened before the popup closes.
  EXPECT_FALSE(before.status == Corvix::LoadStatus::Loaded && before.value == live);

  EXPECT_GT(popup.PreClose(), 0.0f) << "the panel's hide transition";
  EXPECT_FALSE(panel->isShowing());
  // No frame runs between `PreClose` and this read, so the profile must have been written within
  // that call.
  auto after = Corvix::LocalStorage::ReadJson(Infrastructure::Profile::kStorageKey);
  ASSERT_EQ(after.status, Corvix::LoadStatus::Loaded);
  EXPECT_EQ(after.value, live);
}

}  // namespace
