#include "game/screens/State_Main.h"

#include <string>

#include "framework/audio/AudioManager.h"
#include "framework/core/ButtonEx.h"
#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/screens/UiShowHide.h"
#include "game/config/ABTest.h"
#include "game/config/Config.h"
#include "game/modes/CampainLogic.h"
#include "game/profile/Profile.h"
#include "game/screens/ChallengeScreens.h"
#include "game/screens/MenuWidgets.h"
#include "game/screens/Popup_Lucky_Spin.h"
#include "game/screens/Popup_Settings.h"
#include "game/ui/ResourcePresenters.h"
#include "platform/device/Application.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/profile/Profile.h"

namespace {

/// The menu shows itself this long after it starts, once the level behind it is built.
constexpr float kShowDelay = 0.5f;
/// The road's marks start lighting this long after the menu starts.
constexpr float kRoadDelay = 1.5f;
/// The visit's gems fly once the link has had a moment to open.
constexpr float kInstaGemsDelay = 0.5f;

}  // namespace

int State_Main::NextLuckyLevel(int level, int interval) {
  if (interval <= 0)
    return 0;
  return interval * (level / interval + 1);
}

void State_Main::Start() {
  Corvix::AudioManager::PlayMusic("menu");
  StartCoroutine(Present());
}

Platform::Task<> State_Main::Present() {
  const int level = Kel::Profile::Level();
  Corvix::LocalText::Show(LevelNumber.get(), "LEVEL {0}", {std::to_string(level)});
  if (settingsButton)
    settingsButton->onClick.Subscribe([] { Corvix::GameManager::OpenPopup<Popup_Settings>(); });
  if (startButton) {
    Platform::Ref<Platform::Button> button = startButton;
    startButton->onClick.Subscribe([button] {
      // One level per menu: a second press while the playing screen opens would open another.
      Corvix::ButtonEx::SetInteractable(button.get(), false);
      Kel::CampainLogic::StartGame();
    });
  }
  if (challengeButton)
    challengeButton->onClick.Subscribe([this] { OnChallengeClick(); });
  if (luckyButton)
    luckyButton->onClick.Subscribe([this] { OnLuckyClick(); });
  if (instaButton) {
    instaButton->onClick.Subscribe([this] { OnInstaClick(); });
    if (Kel::Profile::Insta())
      instaButton->gameObject().SetActive(false);
  }
  if (challengeButtonLocked)
    challengeButtonLocked->SetActive(level < KelConfig::ABTest::ChallengeLevel());
  if (luckyButtonLocked)
    luckyButtonLocked->SetActive(level < Kel::Profile::LuckyLevel());
  if (campaignLevelRoad)
    campaignLevelRoad->Setup(true, kRoadDelay);
  Kel::CampainLogic::ResetGame();
  co_await Platform::WaitForSeconds(kShowDelay);
  Corvix::UiShowHide::ShowAll(gameObject());
}

void State_Main::OnChallengeClick() {
  if (Kel::Profile::Level() < KelConfig::ABTest::ChallengeLevel())
    return;
  if (auto* popup = Corvix::GameManager::OpenPopup<Popup_Challenge>())
    popup->Setup();
}

void State_Main::OnLuckyClick() {
  const int level = Kel::Profile::Level();
  if (level < Kel::Profile::LuckyLevel())
    return;
  auto* wheel = Corvix::GameManager::OpenPopup<Popup_Lucky_Spin>();
  // A wheel that did not open leaves the player's spin where it was.
  if (wheel == nullptr)
    return;
  wheel->Setup();
  const int next = NextLuckyLevel(level, KelConfig::ABTest::LuckyLevelInterval());
  Kel::Profile::SetLuckyLevel(next);
  if (luckyButtonLocked)
    luckyButtonLocked->SetActive(level < next);
}

void State_Main::OnInstaClick() {
  if (!instaButton)
    return;
  Corvix::ButtonEx::SetInteractable(instaButton.get(), false);
  Platform::Application::OpenURL(Kel::Config::Socials().instagramUrlGlobal);
  if (!Kel::Profile::Insta()) {
    // Credited at the press, with the flag: a menu closed within the delay would otherwise take
    // the delayed credit with it while the flag says it was paid. Only the gems' flight waits.
    Infrastructure::Profile::EarnGems(kInstaGems, "insta", "0");
    Platform::Transform& button = instaButton->transform();
    const Platform::Ref<Platform::Transform> from =
        button.childCount() > 0 && button.GetChild(0)->childCount() > 0
            ? button.GetChild(0)->GetChild(0)
            : &button;
    DelayCall(kInstaGemsDelay, [from] {
      if (from)
        UiGemsPresenter::Add(*from, kInstaGems);
    });
  }
  Kel::Profile::SetInsta(true);
  instaButton->gameObject().SetActive(false);
}

void State_Main::Back() {
  Corvix::Popup_Confirm* confirm = Corvix::GameManager::OpenPopup<Corvix::Popup_Confirm>();
  if (confirm == nullptr)
    return;
  confirm->Setup("Quit the game?", true, true, [](bool ok) {
    if (ok)
      Platform::Application::Quit();
  });
}
