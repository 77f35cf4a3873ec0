// The reward popup through its real template: claim, buy, not enough gems, the chest with the
// won item's model, "use" rebuilding the level with it, and the campaign road that opens it.
#include "game/screens/Popup_Reward.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "LogCapture.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "game/bootstrap/Game.h"
#include "game/config/KelReward.h"
#include "game/config/PlayInfo.h"
#include "game/profile/Profile.h"
#include "game/screens/MenuWidgets.h"
#include "game/screens/State_Main.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "services/analytics/Analytics.h"
#include "services/profile/Profile.h"

namespace {

using Corvix::GameManager;
using Kel::Profile;
using Type = CustomRewardModel::RewardType;

// The cost is a price in gems; it stays 0 in the tests that buy nothing or have no price to check.
CustomRewardModel R(Type type, int value, int cost = 0) {
  CustomRewardModel r;
  r.rewardType = type;
  r.value = value;
  r.cost = cost;
  return r;
}

// Writes the balance straight into the profile. A failed ASSERT here leaves only this helper; the
// calling test runs on.
void SetGems(int gems) {
  ASSERT_NE(Profile::Data(), nullptr);
  Profile::Data()->gems = gems;
}

// Matches substrings, so callers pass just the telling fragment of a log line or event. An empty
// list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines) {
    if (line.find(text) != std::string::npos)
      return true;
  }
  return false;
}

// A null part counts as not shown, so EXPECT_FALSE(Shown(...)) also passes when the template
// leaves the part unbound. A hidden parent hides the part too.
bool Shown(const Platform::Component* part) {
  return part != nullptr && part->gameObject().activeInHierarchy();
}
bool Shown(const Platform::GameObject* part) {
  return part != nullptr && part->activeInHierarchy();
}

class RewardPopupTest : public KelTest::GameContentFixture {
 protected:
  RewardPopupTest() { StartGame<Corvix::Game>(); }

  /// The menu at level 2 (no chest waiting), with the campaign road giving `rewards`.
  State_Main& Menu(const std::vector<CustomRewardModel>& rewards) {
    // The road's list, index and level are set before the menu opens, so it comes up with the
    // first of `rewards` as the current one.
    KelReward::Instance().campaignRewards = rewards;
    Profile::SetCampaignAwardIndex(0);
    Profile::SetLevel(2);
    State_Main* menu = GameManager::OpenState<State_Main>(true);
    EXPECT_NE(menu, nullptr);
    StepSeconds(1.5);
    return *menu;
  }

  // No reward is passed in: the popup takes the one the campaign road stands on, so Menu() has to
  // run first.
  Popup_Reward& Campaign() {
    Popup_Reward* popup = GameManager::OpenPopup<Popup_Reward>();
    EXPECT_NE(popup, nullptr);
    popup->SetCampaignReward([this] { ++restarts; });
    StepSeconds(1.0);
    return *popup;
  }

  // Null when nothing is open, and also when a popup of another kind is the current one.
  static Popup_Reward* Open() { return dynamic_cast<Popup_Reward*>(GameManager::CurrentPopup()); }
  /// Mesh renderers of the won item's model in the chest.
  static size_t ItemMeshes(const Popup_Reward& popup) {
    // The model hangs under the chest's first child, so reordering the chest's children in the
    // template would break this count.
    Platform::Transform* stage = popup.chest->transform().GetChild(0);
    return stage->gameObject().GetComponentsInChildren<Platform::MeshRenderer>(true).size();
  }

  using UiFixture::Tap;
  // Insists that the part is visible before tapping it. The using-declaration above keeps the
  // fixture's own Tap overloads reachable, which this one would otherwise hide.
  void Tap(const Platform::Component* part) {
    ASSERT_TRUE(Shown(part));
    Tap(part->gameObject());
  }

  // Counts runs of the callback given to SetCampaignReward. A test that opens several popups
  // resets it between them.
  int restarts = 0;
};

TEST_F(RewardPopupTest, ABoughtItemOpensTheChestAndUsingItRebuildsTheLevelWithIt) {
  struct Case {
    CustomRewardModel reward;
    int animation;
  };
  for (const Case& c : {Case{R(Type::Ball, 3, 150), 0}, Case{R(Type::Character, 2, 250), 1},
                        Case{R(Type::Trampoline, 1, 200), 2}}) {
    SCOPED_TRACE(CustomRewardModel::TypeName(c.reward.rewardType));
    Menu({c.reward});
    // The 10 gems on top show that exactly the cost is taken: 150 + 10 = 160 before the ball, 10
    // after it.
    SetGems(c.reward.cost + 10);
    restarts = 0;
    Popup_Reward& popup = Campaign();
    EXPECT_TRUE(Shown(popup.adButton.get()));
    EXPECT_EQ(popup.buyCostLabel->text, std::to_string(c.reward.cost));
    // The chest starts empty, so the meshes counted after the purchase can only come from it.
    EXPECT_EQ(ItemMeshes(popup), 0u);

    Tap(popup.buyButton.get());
    EXPECT_EQ(Profile::Gems(), 10) << "paid at once";
    EXPECT_TRUE(Profile::Items::Exist(c.reward));
    EXPECT_TRUE(Profile::CampaignRewardCollected());
    // The animator integer follows the kind of item: 0 for a ball, 1 for a character, 2 for a
    // trampoline.
    EXPECT_EQ(popup.itemAnimator->GetInteger(Popup_Reward::kItemParameter), c.animation);
    EXPECT_GT(ItemMeshes(popup), 0u) << "the won item stands in the chest";
    EXPECT_FALSE(Shown(popup.buyButton.get()));
    EXPECT_FALSE(Shown(popup.adButton.get()));

    StepSeconds(1.5);
    Tap(popup.useButton.get());
    StepSeconds(1.0);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(restarts, 1);
    // Calling front() on an empty list is undefined, hence ASSERT rather than EXPECT.
    ASSERT_FALSE(Kel::PlayInfo::players().empty());
    const auto& racer = Kel::PlayInfo::players().front();
    // Each kind is stored in its own id field. Whatever is neither ball nor character falls
    // through to the trampoline, so a new kind in the cases needs its own branch.
    const int chosen = c.reward.rewardType == Type::Ball        ? racer.ballId
                       : c.reward.rewardType == Type::Character ? racer.characterId
                                                                : racer.trampolineId;
    EXPECT_EQ(chosen, c.reward.value) << "the rebuilt level races with the won item";
  }
}

TEST_F(RewardPopupTest, TooFewGemsSaysSoAndSpendsNothing) {
  const CustomRewardModel ball = R(Type::Ball, 4, 150);
  Menu({ball});
  // One gem short of the price of 150, the closest balance that must still be refused.
  SetGems(149);
  Popup_Reward& popup = Campaign();
  Tap(popup.buyButton.get());
  auto* confirm = dynamic_cast<Corvix::Popup_Confirm*>(GameManager::CurrentPopup());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->descLabel->text, Popup_Reward::kNotEnoughGems);
  // The message only informs, so it offers no choice to cancel.
  EXPECT_FALSE(Shown(confirm->cancelButton.get()));
  EXPECT_EQ(Profile::Gems(), 149);
  EXPECT_FALSE(Profile::Items::Exist(ball));
  EXPECT_FALSE(popup.claimed());
  // Back closes the message alone; the reward popup beneath becomes current again, still
  // unclaimed.
  PressBack();
  StepSeconds(1.0);
  EXPECT_EQ(Open(), &popup) << "the reward waits";
}

TEST_F(RewardPopupTest, AGemRewardIsNeverSoldAndItsAdClaimPaysAndClosesByItself) {
  Menu({R(Type::Gem, 150)});
  SetGems(0);
  // Cleared first, so that the flag found set below comes from this claim.
  Profile::SetCampaignRewardCollected(false);
  Popup_Reward& popup = Campaign();
  EXPECT_FALSE(Shown(popup.buyButton.get()));
  EXPECT_FALSE(Shown(popup.chest.get()));
  EXPECT_TRUE(Shown(popup.gem.get()));
  EXPECT_EQ(popup.gemValueLabel->text, "150");
  ASSERT_TRUE(popup.adButton && popup.adButton->watchAdButton);
  Tap(popup.adButton->watchAdButton.get());
  StepSeconds(0.5);
  EXPECT_EQ(Profile::Gems(), 150);
  EXPECT_TRUE(Profile::CampaignRewardCollected());
  // Nothing is tapped here: the popup closes on its own after the delay, and the extra second
  // leaves room for the closing.
  StepSeconds(Popup_Reward::kGemCloseDelay + 1.0f);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(restarts, 1);
  // The earnings are flushed before the event is looked up among those sent.
  Infrastructure::Analytics::Resources::Flush();
  const auto earned = fake->Events("earn_virtual_currency");
  EXPECT_TRUE(Contains(earned, "daily_0")) << (earned.empty() ? "none" : earned.back());
}

TEST_F(RewardPopupTest, AFreeClaimPaysOnceHoweverOftenItIsPressed) {
  Menu({});
  SetGems(0);
  int adShown = 0;
  Popup_Reward* popup = GameManager::OpenPopup<Popup_Reward>();
  ASSERT_NE(popup, nullptr);
  // The callback runs once the popup closes, so three claim attempts must still leave adShown at
  // 1.
  popup->SetLuckyReward(R(Type::Gem, 10), [&adShown] { ++adShown; });
  StepSeconds(1.0);
  EXPECT_EQ(popup->gemValueLabel->text, "10");
  Tap(popup->claimButton.get());
  Tap(popup->claimButton.get());
  // Calls the claim directly, past the button, so the guard against paying twice must sit in
  // ClaimReward itself. Three payments would give 30 gems.
  popup->ClaimReward(popup->reward());
  EXPECT_EQ(Profile::Gems(), 10);
  StepSeconds(Popup_Reward::kGemCloseDelay + 1.0f);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(adShown, 1);
}

TEST_F(RewardPopupTest, ARewardOfNoKnownTypeGivesNothingAndCloses) {
  Menu({});
  Popup_Reward* popup = GameManager::OpenPopup<Popup_Reward>();
  ASSERT_NE(popup, nullptr);
  // The callback may be null; the popup still has to close without one.
  popup->SetLuckyReward(R(Type::Empty, 0), nullptr);
  const int gems = Profile::Gems();
  KelTest::LogCapture log;
  popup->ClaimReward(popup->reward());
  EXPECT_TRUE(Contains(log.Problems(), "Reward Type is not valid"));
  StepSeconds(1.0);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(Profile::Gems(), gems);
}

TEST_F(RewardPopupTest, AFinishedBlockOpensTheChestOnTheMenuOnce) {
  // Menu() is not used, since it sets level 2, where no chest waits. At level 4 with the reward
  // uncollected the menu opens the popup by itself.
  KelReward::Instance().campaignRewards = {R(Type::Ball, 5, 100)};
  Profile::SetCampaignAwardIndex(0);
  Profile::SetLevel(4);
  Profile::SetCampaignRewardCollected(false);
  State_Main* menu = GameManager::OpenState<State_Main>(true);
  ASSERT_NE(menu, nullptr);
  StepSeconds(3.0);
  Popup_Reward* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->reward().value, 5);
  for (const auto& mark : menu->campaignLevelRoad->doneImages)
    EXPECT_TRUE(mark->activeSelf()) << "the finished block waits for its chest";

  Tap(popup->loseIt.get());  // declined: the block's reward is spent
  StepSeconds(3.0);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_TRUE(Profile::CampaignRewardCollected());
  EXPECT_EQ(Profile::CampaignAwardIndex(), 1);
  for (const auto& mark : menu->campaignLevelRoad->doneImages)
    EXPECT_FALSE(mark->activeSelf());
  // The level is still 4, so it is the collected flag that keeps the chest shut on this second
  // visit.
  GameManager::OpenState<State_Main>(true);
  StepSeconds(2.0);
  EXPECT_EQ(Open(), nullptr) << "not again until the next block";
}

}  // namespace
