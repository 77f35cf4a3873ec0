// A headless run told through SDL's own queue what a phone tells an app: going to the
// background and back, low memory, the system ending the app. Each is handled in the frame's
// input step, before that frame's update: the system may give the app no more time.
#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/files/Files.h"
#include "platform/prefab/Prefab.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Json.h"

namespace {

/// Keeps the hooks it hears and the updates between them, in order.
class AppLifecycleRecorder : public Platform::Component {
 public:
  // Hooks and updates share one list, so a test can check not only that a hook ran but on which
  // side of the update.
  std::vector<std::string> heard;
  /// Whether the preferences file held the key "marker" as each update ran.
  std::vector<bool> savedAtUpdate;
  // Set by the fixture before the first frame, since every update reads it.
  std::filesystem::path prefsFile;

 protected:
  void Update() override {
    heard.push_back("update");
    // Reads the file itself, not the preferences in memory: only what is on disk outlives the app.
    // A file that cannot be read counts as not saved.
    const auto text = Platform::Files::ReadFile(prefsFile);
    savedAtUpdate.push_back(text && text->find("marker") != std::string::npos);
  }
  void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { heard.push_back("quit"); }
};

class AppLifecycleTest : public KelTest::SceneFixture {
 protected:
  // Also called by the table test after each Restart, because the new run needs a recorder of its
  // own. The one frame run here lets the recorder start, and its entries are then cleared so that
  // each test begins with empty lists.
  void SetUp() override {
    recorder = &Platform::GameObject::Create("Recorder").AddComponent<AppLifecycleRecorder>();
    recorder->prefsFile = dataDir() / "prefs.json";
    Step();
    recorder->heard.clear();
    recorder->savedAtUpdate.clear();
  }
  // Only queues the event. The engine hears of it in the next Step, so several pushes before one
  // Step arrive together in the same frame.
  static void Push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  // Belongs to its game object in the current run, so after a Restart it must be set anew before
  // use.
  AppLifecycleRecorder* recorder = nullptr;
};

TEST_F(AppLifecycleTest, BackgroundAndForegroundRunThePauseHooksOnceEachBeforeTheFrameGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::vector<Uint32>> frames;  // the events pushed before each frame
    std::vector<std::string> heard;
  };
  const Uint32 willBg = SDL_APP_WILLENTERBACKGROUND, didBg = SDL_APP_DIDENTERBACKGROUND;
  const Uint32 willFg = SDL_APP_WILLENTERFOREGROUND, didFg = SDL_APP_DIDENTERFOREGROUND;
  // Each inner list is one frame. In the third case the four events take four frames: the "will"
  // events bring the pause and the resume, and the "did" events add nothing, so frames two and
  // four hear only their update.
  const Case cases[] = {
      {"will and did in one pump", {{willBg, didBg}}, {"pause", "update"}},
      {"there and back in one pump",
       {{willBg, didBg, willFg, didFg}},
       {"pause", "resume", "update"}},
      {"there, a frame, back",
       {{willBg}, {didBg}, {willFg}, {didFg}},
       {"pause", "update", "update", "resume", "update", "update"}},
      {"back without having gone", {{willFg, didFg}}, {"update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh run for each case, so a pause left by one case cannot change what the next one
    // hears.
    Restart(DefaultOptions());
    SetUp();
    for (const auto& frame : c.frames) {
      for (Uint32 type : frame)
        Push(type);
      Step();
    }
    EXPECT_EQ(recorder->heard, c.heard);
  }
}

TEST_F(AppLifecycleTest, GoingToTheBackgroundSavesThePreferencesBeforeTheFramesUpdate) {
  // Changes the value in memory only; the plain frame that follows shows that the file does not
  // have it yet.
  Platform::Prefs::SetInt("marker", 1);
  Step();
  ASSERT_EQ(recorder->savedAtUpdate, std::vector<bool>{false}) << "not saved yet on its own";
  Push(SDL_APP_WILLENTERBACKGROUND);
  Step();
  // The second entry comes from the frame that handled the event, so the file was written before
  // that frame's update ran.
  EXPECT_EQ(recorder->savedAtUpdate, (std::vector<bool>{false, true}));
  EXPECT_TRUE(engine().paused());
}

TEST_F(AppLifecycleTest, TerminatingRunsTheQuitHooksAtOnceAndOnlyOnce) {
  Platform::Prefs::SetInt("marker", 1);
  Push(SDL_APP_TERMINATING);
  Step();
  // The hook runs while the event is handled, and the frame then still finishes with its update.
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"quit", "update"}));
  EXPECT_EQ(recorder->savedAtUpdate, std::vector<bool>{true});
  EXPECT_TRUE(engine().quitRequested());
  // The quit is already requested, so the loop returns without another frame: the list below gains
  // neither an update nor a second quit.
  EXPECT_EQ(engine().Run(std::nullopt), 0);
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"quit", "update"}))
      << "the loop's own end does not tell the quit again";
}

TEST_F(AppLifecycleTest, AQuitAskedForEndsTheLoopWhichThenTellsTheQuit) {
  Push(SDL_QUIT);
  Step();
  EXPECT_TRUE(engine().quitRequested());
  // Unlike SDL_APP_TERMINATING, SDL_QUIT only sets the request during the frame. The hook waits
  // until Run ends the loop.
  EXPECT_EQ(recorder->heard, std::vector<std::string>{"update"});
  engine().Run(std::nullopt);
  EXPECT_EQ(recorder->heard, (std::vector<std::string>{"update", "quit"}));
}

TEST_F(AppLifecycleTest, LowMemoryDropsCachedAssetsNobodyHoldsAndKeepsTheRest) {
  auto held = Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Leaf");
  // The returned pointer is dropped at once, so nothing but the cache holds this prefab.
  Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Panel");
  ASSERT_NE(held, nullptr);
  // Counted after both loads and compared as a difference, so other assets in the cache do not
  // matter as long as they stay.
  const size_t cached = engine().resources().cachedCount();
  Push(SDL_APP_LOWMEMORY);
  Step();
  EXPECT_EQ(engine().resources().cachedCount(), cached - 1);
  // Compares pointers: the same object must come back, not an equal one loaded again.
  EXPECT_EQ(Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Leaf"), held)
      << "what is held stays cached";
  EXPECT_NE(Platform::Resources::Load<Platform::Prefab>("TestPrefabs/Panel"), nullptr)
      << "what was dropped loads again";
  EXPECT_FALSE(engine().paused());
}

}  // namespace
