/*
 * Opens the confirm popup on a canvas and checks its labels, buttons and the answer it hands to
 * its callback. The fixture opens the popup before each test; tests then call Setup, press back or
 * tap a button, and read the answers collected. Input is sent only after some frames have run.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::GameManager;
using Corvix::Popup_Confirm;

class PopupConfirmTest : public KelTest::UiFixture {
 protected:
  PopupConfirmTest() {
    Corvix::RegisterModule();
    // The canvas is set before the popup opens, so the popup has a place to be shown.
    GameManager::SetCanvas(&canvas());
    Platform::GameObject::Create("Game").AddComponent<GameManager>();
    // Null if the popup could not be opened, so tests assert it before use.
    popup = GameManager::OpenPopup<Popup_Confirm>();
  }
  std::string Title(Platform::Button* button) {
    return button->gameObject().GetComponentInChildren<Platform::Text>(true)->text;
  }
  bool Shown(Platform::Button* button) { return button->gameObject().activeSelf(); }

  Popup_Confirm* popup = nullptr;
  std::vector<bool> answers;
};

TEST_F(PopupConfirmTest, OnlyTheOkButtonShowsAndTheBackKeyAnswersNo) {
  ASSERT_NE(popup, nullptr);
  // The two flags choose the OK and Cancel buttons. Back answers false even though Cancel is
  // hidden.
  popup->Setup("Quit the game?", true, false, [this](bool ok) { answers.push_back(ok); });
  EXPECT_TRUE(Shown(popup->okButton.get()));
  EXPECT_EQ(Title(popup->okButton.get()), "OK");
  EXPECT_FALSE(Shown(popup->cancelButton.get()));
  EXPECT_EQ(popup->descLabel->text, "Quit the game?");
  Frame(3);
  PressBack();
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
}

TEST_F(PopupConfirmTest, AnEmptyTitleHidesItsButtonAndLiteralTitlesAreKept) {
  ASSERT_NE(popup, nullptr);
  popup->Setup("", "No", [this](bool ok) { answers.push_back(ok); });
  EXPECT_FALSE(Shown(popup->okButton.get()));
  EXPECT_EQ(Title(popup->cancelButton.get()), "No");
  // Setup may be called again on an open popup and replaces the earlier titles. The callback may
  // be null.
  popup->Setup("Leave?", "Stay", "Go", nullptr);
  EXPECT_EQ(Title(popup->okButton.get()), "Stay");
  EXPECT_EQ(Title(popup->cancelButton.get()), "Go");
}

TEST_F(PopupConfirmTest, TappingTheButtonsAnswersAndClosesOnce) {
  ASSERT_NE(popup, nullptr);
  popup->Setup("Not enough gem!", true, true, [this](bool ok) { answers.push_back(ok); });
  Frame(70);  // the panel finishes coming in and takes input
  Tap(popup->okButton->gameObject());
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(GameManager::CurrentPopup(), nullptr);
  // Extra frames after closing would reveal a second, late answer.
  Frame(5);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(PopupConfirmTest, TextTakesPositionalArgumentsAndDecorationsSwitch) {
  ASSERT_NE(popup, nullptr);
  // {0} becomes 3 and {1} becomes 5; {2} has no argument and stays as written.
  popup->SetText("{0} of {1} balls, {2}", std::vector<std::string>{"3", "5"});
  EXPECT_EQ(popup->descLabel->text, "3 of 5 balls, {2}");
  // The index picks one child of the decoration: child 1 is shown and child 0 switched off.
  popup->SetDecoration(1);
  Platform::Transform& d = popup->decoration->transform();
  EXPECT_FALSE(d.GetChild(0)->gameObject().activeSelf());
  EXPECT_TRUE(d.GetChild(1)->gameObject().activeSelf());
}

}  // namespace
