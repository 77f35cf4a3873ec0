// The menu prompts' world: the screen manager on a canvas, the services on a fake SDK, and two
// states of the test's own, one whose name says it is the main menu and one that is not.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "../sablefin/FakeServices.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "platform/prefab/ComponentRegistry.h"
#include "services/ServicesModule.h"
#include "services/loader/Loader.h"
#include "services/profile/Profile.h"

namespace KelTest {

class Menu_Main : public Corvix::GameState {
  CORVIX_SCREEN(Menu_Main)
 public:
  KEL_NO_FIELDS
};

class Menu_Shop : public Corvix::GameState {
  CORVIX_SCREEN(Menu_Shop)
 public:
  KEL_NO_FIELDS
};

class PromptsFixture : public UiFixture {
 protected:
  PromptsFixture() { Boot(); }

  /// The services up to load completion, with `remote` as the remote values; the prompts'
  /// start-up hooks run as the engine runs them.
  void Boot(std::map<std::string, std::string> remote = {}) {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    Platform::ComponentRegistry::Register<Menu_Main>("Test.Menu_Main");
    Platform::ComponentRegistry::Register<Menu_Shop>("Test.Menu_Shop");
    Corvix::GameManager::SetCanvas(&canvas());
    Platform::GameObject::Create("Game").AddComponent<Corvix::GameManager>();
    fake = FakeServices::Install();
    fake->remote = std::move(remote);
    fake->online = false;
  }

  /// Opens the main menu (or the other state) afresh, with the player at `level`.
  Corvix::GameState* Open(int level, bool main = true) {
    Infrastructure::Profile::SetLevel(level);
    Corvix::GameState* state =
        main ? static_cast<Corvix::GameState*>(Corvix::GameManager::OpenState<Menu_Main>(true))
             : Corvix::GameManager::OpenState<Menu_Shop>(true);
    Frame();
    return state;
  }

  /// Closes every popup and lets them go.
  void CloseAll() {
    Corvix::GameManager::ClosePopup(true);
    StepSeconds(1.0);
  }

  std::shared_ptr<FakeServices> fake;
};

}  // namespace KelTest
