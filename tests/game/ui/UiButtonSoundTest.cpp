// The buttons' click: every button of the game's screens carries it once, a press plays the
// factory's click once, and it leaves objects that are not buttons.
#include "game/ui/UiButtonSound.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "framework/audio/AudioManager.h"
#include "framework/screens/GameManager.h"
#include "game/factory/Factory.h"
#include "platform/audio/Audio.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"

namespace {

namespace fs = std::filesystem;
using Platform::Audio;
using Platform::GameObject;

// Components named `kind` on every node of a template, by node path.
void Count(const Platform::Json& node, const std::string& path, std::vector<std::string>& faults) {
  // Each comparison adds 0 or 1. A node without components falls back to an empty array and counts
  // as 0 and 0, which is no fault.
  int buttons = 0, sounds = 0;
  for (const auto& c : node.value("components", Platform::Json::array())) {
    buttons += c.value("component", "") == "Button";
    sounds += c.value("component", "") == "UiButtonSound";
  }
  // Comparing the two numbers finds a button without its click as well as a click on a node that
  // has no button.
  if (sounds != buttons)
    faults.push_back(path + ": " + std::to_string(buttons) + " buttons, " + std::to_string(sounds) +
                     " clicks");
  for (const auto& child : node.value("children", Platform::Json::array()))
    Count(child, path + "/" + child.value("name", "?"), faults);
}

class UiButtonSoundTest : public KelTest::GameContentFixture {
 protected:
  UiButtonSoundTest() {
    StartGame();
    Corvix::AudioManager::OnInitialize();
    Frame();
  }

  /// Taps `element` and returns how many sounds started with it.
  int SoundsOfATap(const GameObject& element) {
    StepSeconds(1.0);  // whatever played before has ended
    // The result is a difference of active voices, so an older sound ending during the tap would
    // lower it and could hide the click.
    const int before = Audio::mixer().activeVoices();
    Tap(element);
    return Audio::mixer().activeVoices() - before;
  }
};

TEST_F(UiButtonSoundTest, EveryButtonOfTheGameScreensHasOneClick) {
  // The confirmation, loading and rewarded-ad popups belong to the layers below the game.
  const std::vector<std::string> lower = {"Popup_Confirm", "Popup_Loading", "Popup_Rewarditial"};
  int templates = 0;
  std::vector<std::string> faults;
  for (const auto& entry : fs::directory_iterator(fs::path(KEL_RESOURCES) / "States")) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".prefab" ||
        std::find(lower.begin(), lower.end(), name) != lower.end())
      continue;
    auto json = Platform::ReadJsonFile(entry.path(), name);
    ASSERT_TRUE(json) << name;
    Count(*json, name, faults);
    ++templates;
  }
  // Without a lower bound, a folder with no matching prefabs would pass with nothing checked.
  EXPECT_GE(templates, 10);
  // The message is only evaluated when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(UiButtonSoundTest, APressOnARealScreenPlaysTheClickOnce) {
  auto click = Platform::Resources::Load<Platform::AudioClip>(Kel::Factory::Sounds().buttonClick);
  ASSERT_TRUE(click);
  // Three frames are 0.05 s. A shorter clip would be over before the voices are counted again, and
  // the tap would seem silent.
  ASSERT_GT(click->length(), 3.0f / 60) << "the click must outlast the three frames of a tap";
  ASSERT_NE(Corvix::GameManager::OpenPopupByName("Popup_Settings"), nullptr);
  StepSeconds(1.0);
  GameObject* language = GameObject::Find("Choice");
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(SoundsOfATap(*language), 1);
  // The second press shows that the first neither used up the click nor added another one to it.
  EXPECT_EQ(SoundsOfATap(*language), 1);
}

TEST_F(UiButtonSoundTest, ItLeavesAnObjectWithoutAButtonAndGoesSilentWhenRemoved) {
  GameObject& plain = GameObject::CreateUI("Plain", &canvas().transform());
  plain.AddComponent<UiButtonSound>();
  Frame();
  // With no button beside it, the component has removed itself by the end of the next frame.
  EXPECT_EQ(plain.GetComponent<UiButtonSound>(), nullptr);

  GameObject& button = GameObject::CreateUI("Button", &canvas().transform());
  button.rectTransform()->sizeDelta = {300, 120};
  button.AddComponent<Platform::Image>();
  int clicks = 0;
  // The button is added before the sound, which does not stay on an object without one.
  button.AddComponent<Platform::Button>().onClick.Subscribe([&] { ++clicks; });
  auto& sound = button.AddComponent<UiButtonSound>();
  Frame();
  EXPECT_EQ(SoundsOfATap(button), 1);
  // The frame after Destroy lets the removal take effect before the next tap is measured.
  Platform::Destroy(&sound);
  Frame();
  EXPECT_EQ(SoundsOfATap(button), 0);
  EXPECT_EQ(clicks, 2) << "the button itself still works";
}

}  // namespace
