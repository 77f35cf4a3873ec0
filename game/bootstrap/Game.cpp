#include "game/bootstrap/Game.h"

#include "game/config/PlayInfo.h"
#include "game/screens/State_Main.h"
#include "platform/object/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "services/ads/Ad.h"
#include "services/analytics/Analytics.h"
#include "services/config/Config.h"
#include "services/loader/Loader.h"

namespace Corvix {
namespace {

Platform::Ref<Game>& Held() {
  static Platform::Ref<Game> instance;
  return instance;
}

}  // namespace

Game& Game::Instance() {
  if (Held())
    return *Held();
  if (Platform::World* world = Platform::World::Current()) {
    for (Platform::GameObject* root : world->RootObjects()) {
      if (auto* found = root->GetComponentInChildren<Game>(true)) {
        Held() = found;
        return *found;
      }
    }
  }
  Game& made = Platform::GameObject::Create("Game").AddComponent<Game>();
  Held() = &made;
  return made;
}

void Game::Awake() {
  Held() = this;
  // In debug mode the banner stays off, whichever of this and the configuration comes first.
  Infrastructure::Ad::Banner() = !Infrastructure::Config::DebugMode();
  Infrastructure::Ad::FreezTimeWhenShowingAd() = false;
  // Created with the first scene, so this is the first handler told that loading is done.
  subscription_ = Infrastructure::Loader::OnLoadCompleted().Subscribe([] { OnLoadCompleted(); });
}

void Game::OnDestroy() {
  Infrastructure::Loader::OnLoadCompleted().Unsubscribe(subscription_);
  if (Held().get() == this)
    Held().Reset();
}

bool Game::BackKeyTakenAbove() const {
  // On a phone the ad's own window gets the key; until its closing answer arrives the screen
  // under it must not act either (it would close the win screen behind the ad).
  return Infrastructure::Ad::Showing();
}

void Game::OnLoadCompleted() {
  using Analytics = Infrastructure::Analytics;
  Analytics::OnDefaulParams() = [] {
    const Kel::Info::Level& level = Kel::PlayInfo::level();
    return Analytics::Params{std::string("current_level"), static_cast<int32_t>(level.number),
                             std::string("current_mode"),
                             std::string(Kel::Info::Level::ModeName(level.mode))};
  };
  Analytics::SetUserProperty(
      "ab_variant_name", Analytics::RemoteConfig::Get("ab_variant_name", std::string("default")));
  GameManager::OpenState<State_Main>();
}

}  // namespace Corvix
