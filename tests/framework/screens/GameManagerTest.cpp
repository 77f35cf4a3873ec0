/*
 * Checks how the screen manager keeps one current state, a history of state names and a stack of
 * popups above them, and which of these the back key reaches. Small screen classes are registered
 * by name and opened by type. The fixture records open events and back reports as class names, so
 * tests can compare whole sequences. Back key presses need a manager component in the scene and
 * stepped frames, while the static open, close and back calls work without one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/screens/GameManager.h"
#include "platform/input/Input.h"
#include "platform/prefab/ComponentRegistry.h"

namespace {

using Corvix::GameManager;
using Corvix::GameState;
using Platform::GameObject;
using Platform::Ref;

class State_A : public GameState {
  CORVIX_SCREEN(State_A)
};
class State_B : public GameState {
  CORVIX_SCREEN(State_B)
};
// Keeps the inherited Back, which closes the popup.
class Popup_X : public GameState {
  CORVIX_SCREEN(Popup_X)
};
/// Refuses the back key.
class Popup_Y : public GameState {
  CORVIX_SCREEN(Popup_Y)
 public:
  // Counts the presses that reach this popup. The override does not call the base, so the popup
  // stays open.
  int backs = 0;
  void Back() override { ++backs; }
};
// Not registered and without a template to find, so opening it logs an error and returns null.
class Popup_Missing : public GameState {
  CORVIX_SCREEN(Popup_Missing)
};
// Its template lacks this screen component, so opening it fails at a later point than for
// Popup_Missing.
class Popup_Broken : public GameState {
  CORVIX_SCREEN(Popup_Broken)
};
class State_None : public GameState {
  CORVIX_SCREEN(State_None)
};
/// A manager over which something may hold the back key, as an ad on screen does.
class CoveredManager : public GameManager {
 public:
  bool covered = false;

 protected:
  // While this returns true the manager drops back presses instead of passing them to a popup or
  // state.
  bool BackKeyTakenAbove() const override { return covered; }
};

class GameManagerTest : public KelTest::SceneFixture {
 protected:
  GameManagerTest() {
    // The screens used for the failure cases are deliberately absent from this list.
    Platform::ComponentRegistry::Register<State_A>("Test.State_A");
    Platform::ComponentRegistry::Register<State_B>("Test.State_B");
    Platform::ComponentRegistry::Register<Popup_X>("Test.Popup_X");
    Platform::ComponentRegistry::Register<Popup_Y>("Test.Popup_Y");
    GameManager::OnOpenState().Subscribe(
        [this](GameState* s) { opened.push_back(s->ClassName()); });
    // The report can carry a null state; recording it as "none" keeps such a report visible in the
    // sequence.
    GameManager::OnBackButton().Subscribe(
        [this](GameState* s) { backs.push_back(s ? s->ClassName() : "none"); });
  }
  /// A manager object so the back key is watched, as the game's entry object does.
  void WithManager() { GameObject::Create("Game").AddComponent<GameManager>(); }
  // Two frames let the injected key be handled and the screen it closed be destroyed, which the
  // checks made right after a press rely on.
  void PressBack() {
    Platform::Input::InjectKey(Platform::KeyCode::Escape);
    Step(2);
  }
  // Counts by object name, which works because an opened screen's object is named after its class.
  size_t Alive(const std::string& name) {
    size_t n = 0;
    for (GameObject* o : world().AllObjects())
      n += o->name() == name ? 1 : 0;
    return n;
  }

  std::vector<std::string> opened;
  std::vector<std::string> backs;
};

TEST_F(GameManagerTest, ReopeningTheCurrentStateKeepsOneHistoryEntryAndMakesAFreshObject) {
  State_A* first = GameManager::OpenState<State_A>();
  ASSERT_NE(first, nullptr);
  // A Ref compares equal to null once its object is destroyed, while the raw pointer would keep
  // its old value. That is why the two pointers are compared before the step and only the Ref
  // after it.
  Ref<State_A> firstRef(first);
  State_A* second = GameManager::OpenState<State_A>();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(GameManager::History(), (std::vector<std::string>{"State_A"}));
  EXPECT_EQ(second->gameObject().name(), "State_A");
  Step();
  EXPECT_TRUE(firstRef == nullptr) << "the old screen goes once its hide time (none) is over";
  // Both openings raise the event although the history holds a single entry.
  EXPECT_EQ(opened, (std::vector<std::string>{"State_A", "State_A"}));
}

TEST_F(GameManagerTest, BackKeyOnASecondStateRecreatesTheFirstThenReportsIt) {
  WithManager();
  GameManager::OpenState<State_B>();
  Ref<GameState> firstB(GameManager::CurrentState());
  GameManager::OpenState<State_A>();
  // Drops the two openings made above, so what remains is only the one caused by the back key.
  opened.clear();
  PressBack();
  ASSERT_NE(GameManager::CurrentState(), nullptr);
  EXPECT_STREQ(GameManager::CurrentState()->ClassName(), "State_B");
  EXPECT_TRUE(firstB == nullptr) << "the earlier state is recreated, not revived";
  EXPECT_EQ(opened, (std::vector<std::string>{"State_B"}));
  // The report names the state arrived at, not the one that was left.
  EXPECT_EQ(backs, (std::vector<std::string>{"State_B"}));
  EXPECT_EQ(Alive("State_A"), 0u);
}

TEST_F(GameManagerTest, BackKeyWithOneHistoryEntryChangesNothingButStillReports) {
  WithManager();
  State_A* only = GameManager::OpenState<State_A>();
  PressBack();
  // The same pointer proves the state was neither closed nor recreated, yet the press is still
  // reported.
  EXPECT_EQ(GameManager::CurrentState(), only);
  EXPECT_EQ(backs, (std::vector<std::string>{"State_A"}));
}

TEST_F(GameManagerTest, BackKeyReachesOnlyTheTopPopupAndClosingCountsWhatRemains) {
  WithManager();
  GameManager::OpenState<State_A>();
  Popup_Y* lower = GameManager::OpenPopup<Popup_Y>();
  GameManager::OpenPopup<Popup_X>();
  PressBack();
  EXPECT_EQ(GameManager::CurrentPopup(), lower);
  // The press closed Popup_X, and the report names the popup now on top.
  EXPECT_EQ(backs, (std::vector<std::string>{"Popup_Y"}));
  PressBack();
  EXPECT_EQ(lower->backs, 1) << "the top popup decides what its back key does";

  GameManager::OpenPopup<Popup_X>();
  GameManager::OpenPopup<Popup_X>();
  // The stack holds Popup_Y and two of Popup_X. Passing false closes only the top one and leaves
  // 2; passing true closes the rest and leaves 0, and doing so on an empty stack is harmless and
  // also gives 0.
  EXPECT_EQ(GameManager::ClosePopup(false), 2);
  EXPECT_EQ(GameManager::ClosePopup(true), 0);
  EXPECT_EQ(GameManager::ClosePopup(true), 0);
  EXPECT_FALSE(GameManager::ClosePopup(lower)) << "already closed";
}

TEST_F(GameManagerTest, WhileSomethingAboveHoldsTheBackKeyNoScreenHearsIt) {
  // Used in place of WithManager, so the overriding manager is the only one watching the key.
  auto& manager = GameObject::Create("Game").AddComponent<CoveredManager>();
  GameManager::OpenState<State_A>();
  GameManager::OpenState<State_B>();
  Popup_X* popup = GameManager::OpenPopup<Popup_X>();
  manager.covered = true;
  PressBack();
  // Presses made while covered are lost, not queued: after uncovering, each new press has exactly
  // one effect.
  PressBack();
  EXPECT_EQ(GameManager::CurrentPopup(), popup);
  EXPECT_STREQ(GameManager::CurrentState()->ClassName(), "State_B");
  EXPECT_TRUE(backs.empty());

  // Uncovered, the next press goes to the top popup, then to the state under it.
  manager.covered = false;
  PressBack();
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  PressBack();
  EXPECT_STREQ(GameManager::CurrentState()->ClassName(), "State_A");
  EXPECT_EQ(backs, (std::vector<std::string>{"State_B", "State_A"}));
}

TEST_F(GameManagerTest, BackOnAScreenThatIsNeitherOpenNorCurrentDoesNothing) {
  GameManager::OpenState<State_A>();
  // Added directly to an object instead of being opened, so the manager has it neither in the
  // popup stack nor as the current state.
  auto& stray = GameObject::Create("stray").AddComponent<Popup_X>();
  GameManager::Back(&stray);
  EXPECT_TRUE(backs.empty());
  EXPECT_STREQ(GameManager::CurrentState()->ClassName(), "State_A");
}

TEST_F(GameManagerTest, OpeningAStateLeavesPopupsOpenAndTheBackKeyGoesToThem) {
  WithManager();
  GameManager::OpenState<State_A>();
  Popup_X* popup = GameManager::OpenPopup<Popup_X>();
  // Changing the state does not touch the popup stack, so the next press closes the popup and
  // leaves State_B current.
  GameManager::OpenState<State_B>();
  EXPECT_EQ(GameManager::CurrentPopup(), popup);
  PressBack();
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  EXPECT_STREQ(GameManager::CurrentState()->ClassName(), "State_B");
}

TEST_F(GameManagerTest, MissingTemplatesAreLoggedAndChangeNothing) {
  KelTest::LogCapture log;
  GameManager::OpenState<State_A>();
  EXPECT_EQ(GameManager::OpenPopup<Popup_Missing>(), nullptr);
  EXPECT_EQ(GameManager::OpenPopup<Popup_Broken>(), nullptr) << "a template without the screen";
  EXPECT_EQ(GameManager::OpenState<State_None>(), nullptr);
  EXPECT_STREQ(GameManager::CurrentState()->ClassName(), "State_A");
  EXPECT_EQ(GameManager::History(), (std::vector<std::string>{"State_A"}));
  const auto problems = log.Problems();
  // Three openings fail, and a failure may log more than one line. So the count is a minimum, and
  // only the first and last messages are compared.
  ASSERT_GE(problems.size(), 3u);
  EXPECT_EQ(problems[0], "game could not find Popup_Missing");
  EXPECT_EQ(problems.back(), "GameManager could not find State_None");
}

TEST_F(GameManagerTest, AThrowingOpenHandlerIsLoggedAndTheScreenStillOpens) {
  KelTest::LogCapture log;
  // Joins the fixture's own subscriber. If the exception escaped the event, OpenPopup would not
  // return and the test would fail here.
  GameManager::OnOpenState().Subscribe([](GameState*) { throw std::runtime_error("handler"); });
  EXPECT_NE(GameManager::OpenPopup<Popup_X>(), nullptr);
  EXPECT_EQ(GameManager::CurrentPopup()->gameObject().name(), "Popup_X");
  EXPECT_FALSE(log.Problems().empty());
}

}  // namespace
