// The one start-up every program shares: what it refuses, what a viewer's boot leaves out, and
// that the run's options take effect once loading completes.
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "app/Boot.h"
#include "game/profile/Profile.h"
#include "platform/engine/Engine.h"
#include "platform/scene/World.h"

namespace {

// The fixed seed and the test's own scratch folder keep runs repeatable and apart from each other.
// Each test declares `data` before the boot result, so the folder object outlives the session.
App::BootOptions Headless(const KelTest::ScratchFolder& data) {
  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.seed = 1;
  boot.run.dataDir = data.path().string();
  boot.echoLog = false;
  return boot;
}

TEST(Boot, AResourceFolderThatIsNotThereGivesNoSessionAndSaysWhy) {
  KelTest::ScratchFolder data;
  App::BootOptions boot = Headless(data);
  // Lies inside the test's own folder and is never created, so the path is missing on every
  // machine.
  boot.run.resourcesDir = (data.path() / "nowhere").string();
  const App::BootResult booted = App::Boot(boot);
  EXPECT_EQ(booted.session, nullptr);
  // Compares the whole message, so a change to its wording has to be made here too.
  EXPECT_EQ(booted.error, "--resources: \"" + boot.run.resourcesDir + "\" is not a folder");
}

TEST(Boot, WithoutAFirstSceneTheWorldStaysEmptyAndNoStartUpPhaseRuns) {
  KelTest::ScratchFolder data;
  // Both cases go through the same checks: finding the loader's line with a scene shows that its
  // absence without one means a skipped start-up and not a changed text.
  for (const bool scene : {true, false}) {
    SCOPED_TRACE(scene ? "the game's first scene" : "no first scene");
    App::BootOptions boot = Headless(data);
    if (!scene)
      boot.firstScene.clear();
    // Declared before Boot so that lines logged during the boot are captured too.
    KelTest::LogCapture log;
    const App::BootResult booted = App::Boot(boot);
    // An ASSERT and not an EXPECT, because the lines below dereference the session.
    ASSERT_NE(booted.session, nullptr) << booted.error;
    booted.session->engine().RunFrame();
    EXPECT_EQ(booted.session->engine().world().objectCount() > 0, scene);
    // The services' loader logs its versions from its start-up hook.
    bool loaderRan = false;
    for (const std::string& line : log.Lines())
      loaderRan = loaderRan || line.find("Kelvane version") != std::string::npos;
    EXPECT_EQ(loaderRan, scene);
  }
}

TEST(Boot, APlainHeadlessRunEndsOnceTheMenuIsUpWithTheCampaignAtTheAskedLevel) {
  KelTest::ScratchFolder data;
  App::BootOptions boot = Headless(data);
  boot.run.level = 4;
  KelTest::LogCapture log;
  const App::BootResult booted = App::Boot(boot);
  ASSERT_NE(booted.session, nullptr) << booted.error;
  EXPECT_EQ(booted.session->Run(), 0);
  EXPECT_TRUE(booted.session->engine().quitRequested());
  EXPECT_EQ(Kel::Profile::Level(), 4);
  EXPECT_EQ(booted.session->autoPlayer(), nullptr);
  // The menu's line names the level, so a match also shows that level 4 was in force when the menu
  // came up, not just in the profile after the run.
  bool menuUp = false;
  for (const std::string& line : log.Lines())
    menuUp = menuUp || line.starts_with("Main menu up at level 4:");
  EXPECT_TRUE(menuUp);
}

}  // namespace
