/*
 * Counts the requests for a loading cover, opens one popup for the first and closes it when the
 * last is withdrawn. Start-up makes one request itself and withdraws it through a task launched
 * when the loader completes, which waits out the minimum time and then the bar. While the
 * configuration forces an update, Hide has no effect and Update swaps the default content for the
 * update content. The count and the popup reference sit together in engine state, shared by the
 * static calls.
 */
#include "services/ui/Popup_Loading.h"

#include <functional>

#include "framework/core/SocialAndSharing.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/device/Application.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"
#include "services/analytics/Analytics.h"
#include "services/config/Config.h"
#include "services/loader/Loader.h"
#include "services/ui/UiLoadingBar.h"

namespace {

struct LoadingState {
  Platform::Ref<Popup_Loading> instance;
  int count = 0;
};

LoadingState& State() {
  return Platform::EngineState<LoadingState>();
}

bool ForceUpdate() {
  return Infrastructure::Config::Update().mode == Infrastructure::Model::Update::Mode::Force;
}

Platform::Task<> HideWhenShownLongEnough() {
  co_await Platform::WaitForSecondsRealtime(0.1f);
  // The time since start stands for the time shown: at 1.2 seconds another 1.8 are waited, at 3 or
  // more none.
  const float shown = Platform::Time::time();
  if (shown < Popup_Loading::kMinimumSeconds) {
    co_await Platform::WaitForSecondsRealtime(Popup_Loading::kMinimumSeconds - shown);
  }
  // The bar eases after the work; the cover goes once it shows its end.
  const float giveUp = Platform::Time::realtimeSinceStartup() + Popup_Loading::kBarCatchUpSeconds;
  // The cover is looked up afresh at each test because it may close during the wait, and a missing
  // one ends the wait. The deadline covers a bar that never gets to its end.
  std::function<bool()> barDone = [giveUp] {
    const Popup_Loading* cover = Popup_Loading::instance();
    return !cover || cover->BarAtEnd() || Platform::Time::realtimeSinceStartup() >= giveUp;
  };
  co_await Platform::WaitUntil(std::move(barDone));
  Loading::Hide();
}

}  // namespace

Popup_Loading* Popup_Loading::instance() {
  return State().instance.get();
}
int Popup_Loading::count() {
  return State().count;
}

void Popup_Loading::Show() {
  LoadingState& s = State();
  // Counted even when the popup is already open, so two Show calls need two Hide calls.
  ++s.count;
  if (s.instance)
    return;
  s.instance = Corvix::GameManager::OpenPopup<Popup_Loading>();
  Infrastructure::Analytics::Design::NewUniqueEvent(Infrastructure::Analytics::Default,
                                                    "app_loading_open", false);
}

void Popup_Loading::Hide() {
  LoadingState& s = State();
  // Tested before the decrement: a Hide without a cover cannot push the count below zero, and one
  // during a forced update leaves its request outstanding.
  if (!s.instance || ForceUpdate())
    return;
  --s.count;
  if (s.count > 0)
    return;
  Corvix::GameManager::Back(s.instance.get());
  // Cleared so that the next Show opens a new popup.
  s.instance.Reset();
  Infrastructure::Analytics::Design::NewUniqueEvent(Infrastructure::Analytics::Default,
                                                    "app_loading_closed", true);
}

void Popup_Loading::OnRuntimeInitialize() {
  Loading::Show();
  Infrastructure::Loader::OnLoadCompleted().Subscribe(
      [] { Platform::RunTask(HideWhenShownLongEnough()); });
}

bool Popup_Loading::BarAtEnd() const {
  const auto* bar = gameObject().GetComponentInChildren<Infrastructure::UiLoadingBar>();
  return !bar || bar->shown() >= 1.0f;
}

void Popup_Loading::Start() {
  if (updateButton) {
    updateButton->onClick.Subscribe([] {
      Platform::Log::Info("[Loading] Update pressed: the store page opens, the game quits");
      Corvix::SocialAndSharing::OpenPage();
      Platform::Application::Quit();
    });
  }
  Corvix::UiShowHide::ShowAll(gameObject());
}

void Popup_Loading::Update() {
  // Read every frame, so a configuration that changes while the cover is up still switches the
  // content.
  const bool force = ForceUpdate();
  if (updateObject && updateObject->activeSelf() != force)
    updateObject->SetActive(force);
  if (defaultObject && defaultObject->activeSelf() == force)
    defaultObject->SetActive(!force);
  // Drawn above every other screen.
  if (Platform::Transform* parent = transform().parent()) {
    // Repeated each frame, since a screen added later would otherwise come after this one.
    transform().SetSiblingIndex(parent->childCount() - 1);
  }
}
