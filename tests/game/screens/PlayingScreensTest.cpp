// The playing screen's decisions on a scratch race: who ended the level, the events it sent,
// the force-finish of the others, taps that throw, and the campaign's pause popup, also when
// the game goes to the background.
#include "game/screens/PlayingScreens.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../services/sablefin/FakeServices.h"
#include "../gameplay/RaceFixture.h"
#include "framework/screens/GameManager.h"
#include "game/modes/CampainLogic.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/window/Screen.h"
#include "services/ServicesModule.h"

namespace {

using Corvix::GameManager;
using State = Player::StateMode;

/// The screen the playing screen goes back to.
class State_Home : public Corvix::GameState {
  CORVIX_SCREEN(State_Home)
};

class PlayingScreensTest : public KelTest::RaceFixture {
 protected:
  PlayingScreensTest() {
    // Bare screens of the test's own: a full-screen tap surface, and the pause popup's buttons.
    Template("State_Playing", R"({"name": "State_Playing", "rect": {"anchorMin": {"x": 0, "y": 0},
        "anchorMax": {"x": 1, "y": 1}}, "components": [
        {"component": "State_Playing", "pauseButton": {"ref": "Pause"}},
        {"component": "Image", "color": {"r": 0, "g": 0, "b": 0, "a": 0}}],
      "children": [{"name": "Pause", "rect": {"anchorMin": {"x": 0, "y": 1}, "anchorMax": {"x": 0, "y": 1},
        "size": {"x": 120, "y": 120}, "position": {"x": 100, "y": -100, "z": 0}},
        "components": [{"component": "Image"}, {"component": "Button"}]},
        {"name": "Panel", "rect": {"anchorMin": {"x": 1, "y": 1}, "anchorMax": {"x": 1, "y": 1},
        "size": {"x": 300, "y": 120}, "position": {"x": -200, "y": -100, "z": 0}},
        "components": [{"component": "Image"}]}]})");
    Template("Popup_Pause", R"({"name": "Popup_Pause", "rect": {"anchorMin": {"x": 0, "y": 0},
        "anchorMax": {"x": 1, "y": 1}}, "components": [
        {"component": "Popup_Pause", "homeButton": {"ref": "Home"}, "resumeButton": {"ref": "Resume"}},
        {"component": "Image", "color": {"r": 0, "g": 0, "b": 0, "a": 0.5}}],
      "children": [
        {"name": "Home", "rect": {"size": {"x": 300, "y": 150}, "position": {"x": -200, "y": 0, "z": 0}},
         "components": [{"component": "Image"}, {"component": "Button"}]},
        {"name": "Resume", "rect": {"size": {"x": 300, "y": 150}, "position": {"x": 200, "y": 0, "z": 0}},
         "components": [{"component": "Image"}, {"component": "Button"}]}]})");
    Template("State_Home",
             R"({"name": "State_Home", "components": [{"component": "State_Home"}]})");
    Platform::ComponentRegistry::Register<State_Home>("State_Home");
    Infrastructure::RegisterModule();
    fake = KelTest::FakeServices::Install();

    Platform::Screen::Set(540, 960, 160.0f);
    Platform::GameObject& root = Platform::GameObject::CreateUI("Canvas");
    canvas = &root.AddComponent<Platform::Canvas>();
    auto& scaler = root.AddComponent<Platform::CanvasScaler>();
    scaler.uiScaleMode = Platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080.0f, 1920.0f};
    root.AddComponent<Platform::GraphicRaycaster>();
    Platform::GameObject::Create("EventSystem").AddComponent<Platform::EventSystem>();
    GameManager::SetCanvas(canvas);
    Platform::GameObject::Create("Game").AddComponent<GameManager>();
  }

  /// A two-racer level of one segment (a goal ends it) on the playing screen, opened from a
  /// stand-in menu as the campaign does.
  State_Playing& Begin(Kel::Info::Level::Mode mode = Kel::Info::Level::Mode::Campaign) {
    Build(2, {kPlain}, mode);
    StopBots();
    GameManager::OpenState<State_Home>();
    Kel::PlayInfo::onWin() = [this](Kel::PlayInfo::Callback) { ++wins; };
    Kel::PlayInfo::onLosed() = [this](Kel::PlayInfo::BoolCallback) { ++losses; };
    Kel::PlayInfo::onLosing() = [this](Kel::PlayInfo::BoolCallback keepMoving) {
      ++losing;
      keepMoving_ = keepMoving;
    };
    auto* playing = GameManager::OpenState<State_Playing>();
    EXPECT_NE(playing, nullptr);
    Step(2);
    return *playing;
  }

  std::vector<std::string> Results() const {
    std::vector<std::string> results;
    for (const std::string& json : fake->Events("level_end")) {
      if (json.find(R"("result":"win")") != std::string::npos)
        results.push_back("win");
      else if (json.find(R"("result":"lose")") != std::string::npos)
        results.push_back("lose");
      else
        results.push_back("?");
    }
    return results;
  }

  void TapAt(glm::vec2 position) {
    canvas->UpdateLayout();
    Platform::Input::InjectTap(position);
    Step(3);
  }
  void TapOn(const Platform::GameObject& element) {
    canvas->UpdateLayout();
    Platform::Input::InjectTap(
        Platform::RectTransformUtility::ScreenRect(*element.rectTransform()).center());
    Step(3);
  }
  void PressBack() {
    Platform::Input::InjectKey(Platform::KeyCode::Escape);
    Step(2);
  }

  std::shared_ptr<KelTest::FakeServices> fake;
  Platform::Canvas* canvas = nullptr;
  int wins = 0;
  int losses = 0;
  int losing = 0;
  Kel::PlayInfo::BoolCallback keepMoving_;

 private:
  void Template(const std::string& name, const std::string& text) {
    const auto file = scratch.path() / "States" / (name + ".prefab");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
};

TEST_F(PlayingScreensTest, StartingSendsLevelStartAndStartsEveryRacer) {
  Kel::PlayInfo::level().number = 7;
  Build(2, {kPlain});
  StopBots();
  bool started = false;
  auto* playing = GameManager::OpenState<State_Playing>();
  ASSERT_NE(playing, nullptr);
  playing->SetOnStart([&] { started = Racer(0).State() == State::Playing; });
  Step(2);
  EXPECT_TRUE(started);  // play had started when the start action ran
  EXPECT_EQ(Racer(1).State(), State::Playing);
  const auto starts = fake->Events("level_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NE(starts[0].find(R"("level_type":"Campaign")"), std::string::npos) << starts[0];
  EXPECT_NE(starts[0].find(R"("level_number":)"), std::string::npos) << starts[0];
}

TEST_F(PlayingScreensTest, TheFirstRacerToFinishDecidesOnceAndSendsTheOthersToThePodium) {
  struct Case {
    const char* name;
    std::vector<int> finishing;  // racers reaching the finish, in this frame, in order
    std::string result;
  };
  for (const Case& c : {Case{"player first", {0}, "win"}, Case{"rival first", {1}, "lose"},
                        Case{"both in one frame, player first", {0, 1}, "win"},
                        Case{"both in one frame, rival first", {1, 0}, "lose"}}) {
    SCOPED_TRACE(c.name);
    wins = losses = 0;
    fake->calls.clear();
    State_Playing& playing = Begin();
    for (int id : c.finishing)
      Racer(id).Dunk();
    Step(1);
    EXPECT_TRUE(playing.finished());
    EXPECT_EQ(Results(), std::vector<std::string>{c.result});
    EXPECT_EQ(wins, c.result == "win" ? 1 : 0);
    EXPECT_EQ(losses, c.result == "lose" ? 1 : 0);
    // The one that did not get there first was sent to the finish: it takes its place on the
    // podium after its next landing.
    StepSeconds(8.0);
    EXPECT_EQ(Results().size(), 1u);
    for (int id : {0, 1})
      EXPECT_EQ(Racer(id).State(), State::Finished) << "racer " << id;
  }
}

TEST_F(PlayingScreensTest, ALosingRacerMattersOnlyInAChallenge) {
  Begin();
  Racer(0).Losing();
  Step(1);
  EXPECT_EQ(losing, 0);
  EXPECT_TRUE(Results().empty());

  State_Playing& challenge = Begin(Kel::Info::Level::Mode::Challenging);
  Racer(0).Losing();
  ASSERT_EQ(losing, 1);
  keepMoving_(true);
  EXPECT_EQ(Racer(0).State(), State::Playing);
  EXPECT_TRUE(Results().empty());
  Racer(0).Losing();
  keepMoving_(false);
  EXPECT_EQ(Results(), std::vector<std::string>{"lose"});
  EXPECT_EQ(losses, 1);
  EXPECT_FALSE(challenge.finished());  // a lost challenge is no racer reaching the finish
}

TEST_F(PlayingScreensTest, ATapAnywhereThrowsButThePauseButtonPauses) {
  State_Playing& playing = Begin();
  Kel::PlayInfo::onLeave() = Kel::CampainLogic::OnLeave;
  ASSERT_NE(Racer(0).ball(), nullptr);
  TapAt({270.0f, 400.0f});
  EXPECT_EQ(Racer(0).ball(), nullptr);  // thrown
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);

  TapOn(playing.pauseButton->gameObject());
  EXPECT_NE(dynamic_cast<Popup_Pause*>(GameManager::CurrentPopup()), nullptr);
  EXPECT_EQ(Racer(0).State(), State::Ready);
  EXPECT_EQ(Racer(1).State(), State::Ready);
}

TEST_F(PlayingScreensTest, APressAnElementOnTheScreenTookNeverThrows) {
  // The pause button handles the press; the panel only takes the pointer, with no handler of
  // its own, so the press would climb to the screen.
  for (const char* element : {"Pause", "Panel"}) {
    SCOPED_TRACE(element);
    State_Playing& playing = Begin();
    Kel::PlayInfo::onLeave() = [](Kel::PlayInfo::BoolCallback) {};
    ASSERT_NE(Racer(0).ball(), nullptr);
    TapOn(playing.transform().Find(element)->gameObject());
    EXPECT_NE(Racer(0).ball(), nullptr) << "still in hand";
    TapAt({270.0f, 400.0f});
    EXPECT_EQ(Racer(0).ball(), nullptr) << "the bare screen throws";
  }
}

TEST_F(PlayingScreensTest, OneFingerPlaysASecondFingerDoesNotThrow) {
  Begin();
  Kel::PlayInfo::onLeave() = [](Kel::PlayInfo::BoolCallback) {};
  canvas->UpdateLayout();
  using Platform::Input;
  ASSERT_NE(Racer(0).ball(), nullptr);
  Input::InjectPointerDown(0, {270.0f, 400.0f});
  Step(2);
  EXPECT_EQ(Racer(0).ball(), nullptr) << "the first finger throws";

  // A new ball while the first finger stays down: a second one landing does not throw it.
  Racer(0).SpawnBall();
  ASSERT_NE(Racer(0).ball(), nullptr);
  Input::InjectPointerDown(1, {100.0f, 300.0f});
  Step(2);
  EXPECT_NE(Racer(0).ball(), nullptr) << "thrown by the second finger";
  Input::InjectPointerUp(1, {100.0f, 300.0f});
  Input::InjectPointerUp(0, {270.0f, 400.0f});
  Step(2);

  // Of two fingers landing in one frame the earlier plays; lifted, they leave the next tap free.
  Input::InjectPointerDown(3, {100.0f, 300.0f});
  Input::InjectPointerDown(2, {270.0f, 400.0f});
  Step(2);
  EXPECT_EQ(Racer(0).ball(), nullptr) << "the earlier of the two throws";
  Input::InjectPointerUp(3, {100.0f, 300.0f});
  Input::InjectPointerUp(2, {270.0f, 400.0f});
  Step(2);
  TapAt({270.0f, 400.0f});
  EXPECT_EQ(Racer(0).ball(), nullptr) << "a tap after both lifted throws";
}

TEST_F(PlayingScreensTest, PauseThenBackResumesAndPauseThenHomeLeavesWithoutAnEnd) {
  Begin();
  Kel::PlayInfo::onLeave() = Kel::CampainLogic::OnLeave;
  PressBack();
  ASSERT_NE(dynamic_cast<Popup_Pause*>(GameManager::CurrentPopup()), nullptr);
  EXPECT_EQ(Racer(0).State(), State::Ready);
  // The popup takes the back key: it resumes, and the level goes on.
  PressBack();
  Step(60);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_EQ(Racer(0).State(), State::Playing);
  EXPECT_NE(dynamic_cast<State_Playing*>(GameManager::CurrentState()), nullptr);

  PressBack();
  auto* pause = dynamic_cast<Popup_Pause*>(GameManager::CurrentPopup());
  ASSERT_NE(pause, nullptr);
  std::vector<State> seen;
  Racer(0).OnStateChanged.Subscribe([&](State s) { seen.push_back(s); });
  TapOn(pause->homeButton->gameObject());
  EXPECT_EQ(seen, std::vector<State>{State::Playing});  // set back to playing on the way out
  EXPECT_EQ(GameManager::History().front(), "State_Home");
  EXPECT_TRUE(fake->Events("level_end").empty());
}

TEST_F(PlayingScreensTest, GoingToTheBackgroundDuringPlayPausesAndMutesUntilItIsBack) {
  Begin();
  Kel::PlayInfo::onLeave() = Kel::CampainLogic::OnLeave;
  engine().SetPaused(true);
  Step(2);
  auto* pause = dynamic_cast<Popup_Pause*>(GameManager::CurrentPopup());
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Racer(0).State(), State::Ready);
  EXPECT_TRUE(Platform::AudioListener::muted());

  // Back again: the sound returns, the popup waits for the player.
  engine().SetPaused(false);
  Step(30);
  EXPECT_FALSE(Platform::AudioListener::muted());
  EXPECT_EQ(GameManager::CurrentPopup(), pause);
  EXPECT_EQ(Racer(0).State(), State::Ready);
  // Away again with the popup up: still the one popup.
  engine().SetPaused(true);
  engine().SetPaused(false);
  Step(2);
  EXPECT_EQ(GameManager::CurrentPopup(), pause);
  TapOn(pause->resumeButton->gameObject());
  Step(60);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_EQ(Racer(0).State(), State::Playing);

  // During the finish flight the level is decided: nothing pauses it.
  Racer(0).Dunk();
  Step(1);
  engine().SetPaused(true);
  Step(2);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_EQ(wins, 1);
  engine().SetPaused(false);
}

TEST_F(PlayingScreensTest, GoingToTheBackgroundOnTheMenuOnlyMutes) {
  Begin();
  Kel::PlayInfo::onLeave() = Kel::CampainLogic::OnLeave;
  GameManager::OpenState<State_Home>();
  Step(2);
  engine().SetPaused(true);
  Step(2);
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_NE(dynamic_cast<State_Home*>(GameManager::CurrentState()), nullptr);
  EXPECT_TRUE(Platform::AudioListener::muted());
  engine().SetPaused(false);
  EXPECT_FALSE(Platform::AudioListener::muted());
}

}  // namespace
