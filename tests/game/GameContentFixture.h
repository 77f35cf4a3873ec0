// The game's own content on a UI canvas: the resource catalogue made from resources/, every
// module registered, the game profile, the fake services SDK and a screen manager, so a test
// opens and taps the real screen templates.
#pragma once

#include <memory>

#include "../services/sablefin/FakeServices.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "game/GameModule.h"
#include "game/config/Config.h"
#include "game/profile/Profile.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"
#include "services/profile/Profile.h"

namespace KelTest {

class GameContentFixture : public UiFixture {
 protected:
  /// `Entry` runs the screens: the plain screen manager, or the game's own entry component
  /// (which also takes the back key as the game does).
  template <class Entry = Corvix::GameManager>
  void StartGame() {
    EXPECT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    auto options = DefaultOptions();
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    RestartUi(options);
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    Kel::RegisterModule();
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
    fake = FakeServices::Install();
    Corvix::GameManager::SetCanvas(&canvas());
    Platform::GameObject::Create("Game").AddComponent<Entry>();
  }

  std::shared_ptr<FakeServices> fake;

 private:
  ScratchFolder catalogue_;
};

}  // namespace KelTest
