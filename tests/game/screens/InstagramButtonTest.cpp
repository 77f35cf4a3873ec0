// The Instagram button: the page opens on every press, the configured reward is paid once per
// profile into the right balance and flies into the counter of its kind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "game/config/Config.h"
#include "game/screens/MenuWidgets.h"
#include "game/ui/ResourcePresenters.h"
#include "platform/device/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/profile/Profile.h"

namespace {

using Infrastructure::Profile;
using Platform::GameObject;

const std::string kUrl = "https://social.example.com/kel";

// One number per currency, used both for amounts and for counted landings. Zero defaults and the
// generated comparison let a test name just the field it expects, and any other field that is not
// zero then fails the check.
struct Balances {
  int gems = 0;
  int coins = 0;
  int keys = 0;
  int score = 0;
  bool operator==(const Balances&) const = default;
};

Balances Current() {
  return {Profile::Gems(), Profile::Coins(), Profile::Keys(), Profile::Score()};
}

// Builds the widget by hand among four bare counters. A tap can leave three traces, and each is
// recorded apart: the opened address in opened, the paid amount in the profile, and the flight of
// the items in flights.
class InstagramButtonTest : public KelTest::UiFixture {
 protected:
  InstagramButtonTest() {
    Corvix::RegisterModule();
    // Sets up the profile data that the balances and the followed mark are read from.
    Profile::SetDataType<Profile::Database>();
    Platform::Application::SetURLOpener([this](const std::string& url) { opened.push_back(url); });
    Kel::Config::Socials().instagramUrlGlobal = kUrl;
    root = &GameObject::CreateUI("Menu", &canvas().transform());
    Counter<UiGemsPresenter>("Gems", flights.gems);
    Counter<UiCoinsPresenter>("Coins", flights.coins);
    Counter<UiKeysPresenter>("Keys", flights.keys);
    Counter<UiScoresPresenter>("Score", flights.score);
  }
  // The opener holds a pointer to this fixture. Left in place, it would write into a destroyed
  // object when a later test opens a page.
  ~InstagramButtonTest() override { Platform::Application::SetURLOpener({}); }

  /// A bare counter: items sent to it land at once, and each landing is counted.
  template <class T>
  void Counter(const char* name, int& landings) {
    auto& counter = GameObject::CreateUI(name, &root->transform()).AddComponent<T>();
    // Keeps a reference into flights, so the count goes up in the fixture's own field.
    counter.OnFinished.Subscribe([&landings] { ++landings; });
  }

  Platform::Button& Button(GameObject& parent, const char* name, float y) {
    GameObject& o = GameObject::CreateUI(name, &parent.transform());
    // Buttons 160 high at heights 200 and -200 do not overlap, so a tap meets just the one it is
    // meant for.
    o.rectTransform()->sizeDelta = {400, 160};
    o.rectTransform()->setAnchoredPosition({0, y});
    o.AddComponent<Platform::Image>();
    return o.AddComponent<Platform::Button>();
  }

  /// The widget with its label and two buttons, or one button doing both jobs.
  UiInstagramButton& Build(const RewardModel& reward, bool oneButton = false) {
    // The reward is configured before the widget exists, because the widget takes its label and
    // payment from there.
    Kel::Config::Rewards().instagram = reward;
    GameObject& o = GameObject::CreateUI("Insta", &root->transform());
    auto& widget = o.AddComponent<UiInstagramButton>();
    auto& label = GameObject::CreateUI("Label", &o.transform()).AddComponent<Platform::Text>();
    label.text = "Follow us +{0}";
    widget.rewardLabel = &label;
    widget.getRewardButton = &Button(o, "Get", 200);
    // In the one-button form both fields point to the same button, so hiding the one role would
    // hide the other as well.
    widget.justShowInstaButton = oneButton ? widget.getRewardButton : &Button(o, "Show", -200);
    // Gives the widget its first frames, in which it fills the label and chooses the visible
    // button.
    Frame(2);
    return widget;
  }

  GameObject* root = nullptr;
  std::vector<std::string> opened;
  // Landings per currency, not amounts: a paid reward of 30 gems counts as 1 here.
  Balances flights;
};

TEST_F(InstagramButtonTest, TheRewardIsPaidOnceIntoTheBalanceOfItsType) {
  struct Case {
    const char* type;
    const char* value;
    Balances paid;
  };
  // The last four cases are the odd ones. A value that is no number, "lots" or empty, pays 10. A
  // type in the wrong case or of another kind pays nothing.
  const Case cases[] = {
      {"Gem", "30", {.gems = 30}},
      {"Coin", "25", {.coins = 25}},
      {"Key", "3", {.keys = 3}},
      {"Score", "40", {.score = 40}},
      {"Gem", "lots", {.gems = 10}},
      {"Coin", "", {.coins = 10}},
      {"gem", "30", {}},
      {"Character", "2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    // A fresh profile per case: the balances are compared as totals, and the followed mark of the
    // case before would hide the reward button.
    Profile::SetDataType<Profile::Database>();
    opened.clear();
    // Assigned in place, so the references held by the counters stay valid.
    flights = {};
    UiInstagramButton& widget = Build({.type = c.type, .value = c.value});
    // The label shows the configured text as it is, so "lots" appears there although 10 is what
    // gets paid.
    EXPECT_EQ(widget.rewardLabel->text, std::string("Follow us +") + c.value);

    Tap(widget.getRewardButton->gameObject());
    EXPECT_EQ(Current(), c.paid);
    Frame(2);
    // One landing per kind paid: the items flew into their own counter.
    const auto landed = [](int amount) { return amount > 0 ? 1 : 0; };
    // For 30 gems the expected count is 1 for gems and 0 for the rest, so a flight into a wrong
    // counter fails too.
    EXPECT_EQ(flights, (Balances{landed(c.paid.gems), landed(c.paid.coins), landed(c.paid.keys),
                                 landed(c.paid.score)}));
    // The mark is set even when the type paid nothing, and the reward button goes away all the
    // same.
    EXPECT_TRUE(Profile::Instagram());
    EXPECT_FALSE(widget.getRewardButton->gameObject().activeSelf());
    EXPECT_TRUE(widget.justShowInstaButton->gameObject().activeSelf());

    // The follow-up button only shows the page.
    Tap(widget.justShowInstaButton->gameObject());
    Frame(2);
    EXPECT_EQ(Current(), c.paid);
    // Two entries: one from the press that paid and one from the follow-up button.
    EXPECT_EQ(opened, (std::vector<std::string>{kUrl, kUrl}));
    // Removes the widget and lets a frame pass, so its buttons do not lie under those of the next
    // case.
    Platform::Destroy(&widget.gameObject());
    Frame();
  }
}

TEST_F(InstagramButtonTest, ThePlayerWhoFollowedAlreadySeesOnlyThePageButton) {
  // Set before the widget is built, because the widget picks its visible button from this mark.
  Profile::SetInstagram(true);
  UiInstagramButton& widget = Build({.type = "Gem", .value = "30"});
  EXPECT_FALSE(widget.getRewardButton->gameObject().activeSelf());
  EXPECT_TRUE(widget.justShowInstaButton->gameObject().activeSelf());
  Tap(widget.justShowInstaButton->gameObject());
  EXPECT_EQ(opened, std::vector<std::string>{kUrl});
  EXPECT_EQ(Current(), Balances{});
}

TEST_F(InstagramButtonTest, OneButtonForBothJobsStaysShownAndOpensThePageOncePerTap) {
  UiInstagramButton& widget = Build({.type = "Key", .value = "2"}, true);
  Platform::Button& button = *widget.getRewardButton;
  EXPECT_TRUE(button.gameObject().activeSelf());
  Tap(button.gameObject());
  // The button has two roles, yet one tap may open the page just once.
  EXPECT_EQ(opened, std::vector<std::string>{kUrl});
  EXPECT_EQ(Current(), Balances{.keys = 2});
  // After paying, the reward button is normally hidden. Here it is also the page button and has to
  // stay.
  EXPECT_TRUE(button.gameObject().activeSelf());
  Tap(button.gameObject());
  EXPECT_EQ(opened, (std::vector<std::string>{kUrl, kUrl}));
  EXPECT_EQ(Current(), Balances{.keys = 2});
}

TEST_F(InstagramButtonTest, WithoutALabelOrAPageButtonTheRewardStillPays) {
  // Built without the helper, which would add the label and the page button that are to be missing
  // here.
  Kel::Config::Rewards().instagram = {.type = "Gem", .value = "5"};
  GameObject& o = GameObject::CreateUI("Insta", &root->transform());
  auto& widget = o.AddComponent<UiInstagramButton>();
  widget.getRewardButton = &Button(o, "Get", 0);
  Frame(2);
  Tap(widget.getRewardButton->gameObject());
  EXPECT_EQ(Current(), Balances{.gems = 5});
  EXPECT_EQ(flights.gems, 1);
  // The reward button hides even though no page button is there to take its place.
  EXPECT_FALSE(widget.getRewardButton->gameObject().activeSelf());
}

}  // namespace
