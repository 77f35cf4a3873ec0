/*
 * Exercises the offline prompt: when it opens on the main menu, how its remote values are kept for
 * later runs, and how it answers the button and the back key while the connection is down or back.
 * Each test first runs LoadSettings, then opens a state through the fixture and looks at the
 * current popup. Tests that change the remote map afterwards rerun the settings task by hand
 * before opening again. The fixture leaves the fake SDK offline, so connection never blocks the
 * prompt unless a case goes online.
 */
#include "services/prompts/Popup_Internet.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PromptsFixture.h"
#include "platform/prefs/Preferences.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::GameManager;
using Platform::Prefs;

class PopupInternetTest : public KelTest::PromptsFixture {
 protected:
  /// The settings read of the loader, with these remote values.
  void LoadSettings(std::map<std::string, std::string> remote) {
    // The remote map is filled before the hooks start the fetch. The fetch answer comes back as a
    // queued message, so frames must pass before the values are in place.
    fake->remote = std::move(remote);
    Popup_Internet::OnRuntimeInitialize();
    Infrastructure::Loader::OnRuntimeInitialize();
    Frame(3);
  }
  // Null when no popup is open and also when the current popup is of another type.
  Popup_Internet* Prompt() { return dynamic_cast<Popup_Internet*>(GameManager::CurrentPopup()); }
};

TEST_F(PopupInternetTest, OpensOnTheMainMenuOfAQualifyingLevelOnlyWhileOffline) {
  struct Case {
    const char* what;
    int level;
    std::string interval, minLevel, minSession;
    int sessions;
    bool online, main, opens;
  };
  // Both limits are inclusive: level 5 passes a minimum of 5 and 3 sessions pass a minimum of 3.
  // With an interval of 2 the level must divide evenly, so 6 opens the prompt and 5 does not.
  const std::vector<Case> cases = {
      {"every threshold holds", 5, "1", "5", "0", 1, false, true, true},
      {"5 is odd", 5, "2", "5", "0", 1, false, true, false},
      {"6 is even", 6, "2", "5", "0", 1, false, true, true},
      {"below the level", 4, "1", "5", "0", 1, false, true, false},
      {"too few sessions", 5, "1", "5", "3", 2, false, true, false},
      {"enough sessions", 5, "1", "5", "3", 3, false, true, true},
      {"online", 5, "1", "5", "0", 1, true, true, false},
      {"not the main menu", 5, "1", "5", "0", 1, false, false, false},
  };
  LoadSettings({});
  for (const Case& c : cases) {
    // Each case supplies all three keys, so no case leans on values the one before it left.
    fake->remote = {{"internet_popup_interval", c.interval},
                    {"internet_popup_level", c.minLevel},
                    {"internet_popup_session", c.minSession}};
    Platform::RunTask(Popup_Internet::LoadSettings());
    Frame(2);
    fake->online = c.online;
    Infrastructure::Profile::SetSessions(c.sessions);
    Open(c.level, c.main);
    EXPECT_EQ(Prompt() != nullptr, c.opens) << c.what;
    CloseAll();
  }
}

TEST_F(PopupInternetTest, RemoteValuesAreKeptForTheRunsWithoutNetwork) {
  LoadSettings({{"internet_popup_text", "No levels\\nCheck the line"},
                {"internet_popup_session", "2"},
                {"internet_popup_level", "7"},
                {"internet_popup_interval", "3"}});
  // The remote text carries a backslash followed by the letter n; the prompt has to turn that pair
  // into a real line break.
  EXPECT_EQ(Popup_Internet::Text(), "No levels\nCheck the line");
  Prefs::Save();
  RestartUi(DefaultOptions());
  Boot();
  // With an empty map the fake hands back the default passed to it, so the values checked next can
  // only come from the saved preferences.
  LoadSettings({});
  EXPECT_EQ(Popup_Internet::Text(), "No levels\nCheck the line");
  EXPECT_EQ(Popup_Internet::MinSession(), 2);
  EXPECT_EQ(Popup_Internet::MinLevel(), 7);
  EXPECT_EQ(Popup_Internet::LevelInterval(), 3);

  Infrastructure::Profile::SetSessions(2);
  // Level 9 meets all the stored limits at once: at least 7, a multiple of 3, with 2 sessions
  // played.
  Open(9);
  ASSERT_NE(Prompt(), nullptr);
  Frame(2);
  EXPECT_EQ(Prompt()->description->text, "No levels\nCheck the line");
}

TEST_F(PopupInternetTest, AnIntervalBelowOneCountsEveryLevelAndIsNeverStored) {
  struct Case {
    const char* what;
    // As 0 already means that nothing is stored, -1 stands for a stored preference of 0, here and
    // in kept.
    int stored;  // 0: none
    const char* remote;
    int kept;  // stored afterwards; 0: none
  };
  const std::vector<Case> cases = {
      {"remote 0 over a stored 3", 3, "0", 3},
      {"remote -4, nothing stored", 0, "-4", 0},
      {"an edited preference of 0", -1, nullptr, -1},
  };
  LoadSettings({});
  for (const Case& c : cases) {
    Prefs::DeleteKey(Popup_Internet::kLevelIntervalKey);
    if (c.stored != 0)
      Prefs::SetInt(Popup_Internet::kLevelIntervalKey, c.stored == -1 ? 0 : c.stored);
    fake->remote.clear();
    if (c.remote != nullptr)
      fake->remote["internet_popup_interval"] = c.remote;
    Platform::RunTask(Popup_Internet::LoadSettings());
    Frame(2);
    // The interval in use and the stored one may differ: with 3 stored and a remote 0, this reads
    // 1 while the preference stays 3.
    EXPECT_EQ(Popup_Internet::LevelInterval(), 1) << c.what;
    if (c.kept == 0)
      EXPECT_FALSE(Prefs::HasKey(Popup_Internet::kLevelIntervalKey)) << c.what;
    else
      EXPECT_EQ(Prefs::GetInt(Popup_Internet::kLevelIntervalKey), c.kept == -1 ? 0 : c.kept)
          << c.what;
    Open(7);
    EXPECT_NE(Prompt(), nullptr) << c.what << ": level 7 counts";
    CloseAll();
  }
}

TEST_F(PopupInternetTest, OfflineOnlyShakesOnlineCloses) {
  LoadSettings({});
  Open(5);
  Popup_Internet* prompt = Prompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(fake->Events("netpop_open").size(), 1u);
  // The opening shake has to run out first, or its movement would be taken for the one the tap
  // starts.
  StepSeconds(1.0);
  ASSERT_NE(prompt->window(), nullptr);
  EXPECT_EQ(prompt->window()->anchoredPosition(), glm::vec2(0.0f)) << "the opening shake is over";

  Tap(prompt->backButton->gameObject());
  ASSERT_EQ(Prompt(), prompt) << "offline the button does not close it";
  EXPECT_GT(prompt->shakeTime, 0.4f);
  // Keeps the widest sideways offset seen, since the limits inside the loop would also hold for a
  // window that never moves.
  float reach = 0.0f;
  for (int i = 0; i < 20; ++i) {
    Frame();
    const glm::vec2 at = prompt->window()->anchoredPosition();
    EXPECT_LE(std::abs(at.x), Popup_Internet::kShakeReach);
    EXPECT_EQ(at.y, 0.0f);
    reach = std::max(reach, std::abs(at.x));
  }
  EXPECT_GT(reach, 1.0f) << "the window shakes";
  StepSeconds(0.5);
  EXPECT_EQ(prompt->window()->anchoredPosition(), glm::vec2(0.0f));

  PressBack();
  EXPECT_EQ(Prompt(), prompt) << "the back key leaves it too";
  EXPECT_TRUE(fake->Events("netpop_close").empty());

  // The same button closes the prompt once the connection is back, and only this close is
  // reported.
  fake->online = true;
  Tap(prompt->backButton->gameObject());
  EXPECT_EQ(Prompt(), nullptr);
  EXPECT_EQ(fake->Events("netpop_close").size(), 1u);
}

}  // namespace
