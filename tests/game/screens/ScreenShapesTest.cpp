// Every screen and popup template laid out on the phone shapes the game is made for (9:16,
// 9:19.5 and 3:4), with and without a notch at the top: every button and toggle is big enough for
// a finger, apart from the others, and inside the safe area of the screen; the play screen's bars
// and the racers' name tags keep clear of each other and of the notch.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/GameState.h"
#include "framework/screens/UiShowHide.h"
#include "game/config/PlayInfo.h"
#include "game/gameplay/Hud.h"
#include "platform/prefab/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Json.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Selectable.h"
#include "platform/window/Screen.h"

namespace {

namespace fs = std::filesystem;
using Corvix::GameManager;
using Platform::GameObject;
using Platform::Rect;

struct Shape {
  int width, height;
  float notch;  // pixels the device takes off the top
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter in failure messages; without it the shape would appear as raw bytes.
void PrintTo(const Shape& s, std::ostream* out) {
  *out << s.width << "x" << s.height << " notch " << s.notch;
}

std::string Describe(const Shape& s) {
  std::ostringstream out;
  out << s.width << "x" << s.height << (s.notch > 0 ? " with a notch" : "");
  return out.str();
}

// Half a pixel of rounding either way.
constexpr float kSlack = 0.5f;

// Each edge is tested on its own with the slack, so a rectangle equal to its container passes. An
// edge 0.4 pixels outside still counts as inside, while one 0.6 pixels outside does not.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.max().x <= outer.max().x + kSlack && inner.max().y <= outer.max().y + kSlack;
}

// The two values are the sides of the shared area and turn negative when the rectangles are apart.
// Both must exceed the slack, so neighbours that merely touch do not count: spans 0 to 100 and
// 99.7 to 200 share only 0.3 pixels.
bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.max().x, b.max().x) - std::max(a.x, b.x);
  const float h = std::min(a.max().y, b.max().y) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

std::string Show(const Rect& r) {
  std::ostringstream out;
  out << "(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")";
  return out.str();
}

// Climbs from the object and puts each parent's name in front until it meets `root`, whose own
// name is left out: a button "Ok" in "Panel" gives "Panel/Ok". Given `root` itself, the climb
// starts above it and runs to the top of the hierarchy.
std::string PathOf(const GameObject& o, const GameObject& root) {
  std::string path = o.name();
  for (const Platform::Transform* t = o.transform().parent(); t && &t->gameObject() != &root;
       t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

Rect OnScreen(const GameObject& o) {
  return Platform::RectTransformUtility::ScreenRect(*o.rectTransform());
}

/// Every template in the content's screen folder, by name.
std::vector<std::string> ScreenTemplates() {
  std::vector<std::string> names;
  // The iterator does not descend, so a template in a subfolder would not be tested.
  for (const auto& entry : fs::directory_iterator(fs::path(KEL_RESOURCES) / "States")) {
    if (entry.path().extension() == ".prefab")
      names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the order of opening, and so the fault list, the
  // same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

class ScreenShapesTest : public KelTest::GameContentFixture,
                         public ::testing::WithParamInterface<Shape> {
 protected:
  // The scaler is read in a separate void function because GoogleTest's ASSERT macros return from
  // their function, which a constructor does not allow. A fatal failure there ends only the
  // helper, but GoogleTest then skips the test body.
  ScreenShapesTest() {
    StartGame<GameManager>();
    UseTheGamesScaler();
  }
  // The screen size and insets are set through static calls and can outlive the fixture, so the
  // usual size without a notch is put back for the tests that follow in the same process.
  ~ScreenShapesTest() override {
    Platform::Screen::Set(540, 960, 160.0f);
    Platform::Screen::SetSafeInsets(0.0f, 0.0f);
  }

  /// The canvas scales as the game's own does (its first scene's scaler).
  void UseTheGamesScaler() {
    const auto scene =
        Platform::ReadJsonFile(fs::path(KEL_RESOURCES) / "Scenes/Main.scene", "scene");
    ASSERT_TRUE(scene.has_value());
    bool found = false;
    for (const auto& object : (*scene)["objects"]) {
      // An object without components yields an empty array and is passed over. If the scene held
      // several scalers, each would be applied to the same canvas in turn.
      for (const auto& c : object.value("components", Platform::Json::array())) {
        if (c.value("component", "") != "CanvasScaler")
          continue;
        auto* scaler = canvas().gameObject().GetComponent<Platform::CanvasScaler>();
        ASSERT_NE(scaler, nullptr);
        EXPECT_TRUE(Platform::FromJson(c, *scaler));
        found = true;
      }
    }
    ASSERT_TRUE(found) << "the game's scene has no canvas scaler";
  }

  /// Lays the open screens out on `shape` and runs a few frames for code that follows the size.
  void UseShape(const Shape& shape) {
    // The size and insets go in before the frames, so code that follows the screen sees both
    // together. The layout pass comes last because those frames may move things, and the tests
    // read rectangles right afterwards.
    Platform::Screen::Set(shape.width, shape.height, 160.0f);
    Platform::Screen::SetSafeInsets(shape.notch, 0.0f);
    Frame(2);
    Platform::Canvas::UpdateAllLayouts();
  }

  Corvix::GameState* Open(const std::string& name) {
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test. Names without the prefix are opened as states.
    const bool popup = name.rfind("Popup_", 0) == 0;
    Corvix::GameState* screen =
        popup ? GameManager::OpenPopupByName(name) : GameManager::OpenStateByName(name, true);
    // Shown as its opener would show it, and past every show animation.
    if (screen != nullptr)
      Corvix::UiShowHide::ShowAll(screen->gameObject());
    StepSeconds(1.5);
    Platform::Canvas::UpdateAllLayouts();
    return screen;
  }

  // Time is stepped only when the manager reports that it closed the popup, so a null screen or a
  // refused close costs no wait.
  void Close(Corvix::GameState* screen) {
    if (screen != nullptr && GameManager::ClosePopup(screen))
      StepSeconds(1.0);
  }
};

/// What is wrong with the buttons and toggles of `root` on the screen as it is now.
std::vector<std::string> TouchTargetFaults(const GameObject& root, const Shape& shape) {
  std::vector<std::string> faults;
  // 48 device-independent pixels of a phone 360 of them wide.
  const float finger = 48.0f * static_cast<float>(shape.width) / 360.0f;
  const Rect screen{0.0f, 0.0f, static_cast<float>(shape.width), static_cast<float>(shape.height)};
  const Rect safe = Platform::Screen::safeArea();
  std::vector<const GameObject*> targets;
  for (const Platform::Selectable* s : root.GetComponentsInChildren<Platform::Selectable>()) {
    // A disabled control takes no part, neither for its size nor as a neighbour that others may
    // overlap.
    if (s->enabled())
      targets.push_back(&s->gameObject());
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    const GameObject& t = *targets[i];
    const Rect r = OnScreen(t);
    const std::string name = PathOf(t, root) + " " + Show(r);
    // The shorter side decides, and the limit grows with the screen's width alone. At 540 wide it
    // is 48 * 540 / 360 = 72 pixels, so a 200x70 button fails; at 768 wide it is 102.4.
    if (std::min(r.width, r.height) < finger - kSlack)
      faults.push_back(name + " is smaller than a finger (" + std::to_string(finger) + " px)");
    // A target off the screen is also outside the safe area, so the second test is an `else` and
    // the same target is not reported twice.
    if (!Inside(r, screen))
      faults.push_back(name + " reaches off the screen");
    else if (!Inside(r, safe))
      faults.push_back(name + " reaches into the notch");
    // Starting after `i` compares each pair once and never a target with itself.
    for (size_t j = i + 1; j < targets.size(); ++j) {
      if (Overlap(r, OnScreen(*targets[j])))
        faults.push_back(name + " overlaps " + PathOf(*targets[j], root));
    }
  }
  return faults;
}

TEST_P(ScreenShapesTest, EveryButtonAndToggleTakesAFingerApartFromTheOthersInsideTheSafeArea) {
  const std::vector<std::string> names = ScreenTemplates();
  ASSERT_GT(names.size(), 10u) << "the scan must see the game's screens";
  // Faults are gathered rather than asserted one by one, so a single run lists them for every
  // screen on this shape.
  std::vector<std::string> faults;
  int targets = 0;
  for (const std::string& name : names) {
    Corvix::GameState* screen = Open(name);
    if (screen == nullptr) {
      faults.push_back(name + " does not open");
      continue;
    }
    UseShape(GetParam());
    // This counts disabled controls too. It only guards against an empty pass, where no control is
    // found and therefore no fault either.
    targets += static_cast<int>(
        screen->gameObject().GetComponentsInChildren<Platform::Selectable>().size());
    for (const std::string& fault : TouchTargetFaults(screen->gameObject(), GetParam()))
      faults.push_back(name + ": " + fault);
    Close(screen);
  }
  EXPECT_GT(targets, 30) << "the screens' buttons were found";
  std::string list;
  for (const std::string& f : faults)
    list += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << Describe(GetParam()) << ": " << faults.size() << " faults" << list;
}

TEST_P(ScreenShapesTest, ThePlayScreensBarsAndTheNameTagsKeepClearOfEachOtherAndTheNotch) {
  using Mode = Kel::Info::Level::Mode;
  for (const Mode mode : {Mode::Campaign, Mode::Challenging}) {
    SCOPED_TRACE(mode == Mode::Campaign ? "campaign" : "challenge");
    // The mode is set before the screen opens, so the screen comes up with the bars that belong to
    // it.
    Kel::PlayInfo::level().mode = mode;
    Corvix::GameState* screen = Open("State_Playing");
    ASSERT_NE(screen, nullptr);
    UseShape(GetParam());
    const Rect safe = Platform::Screen::safeArea();
    std::vector<const GameObject*> bars;
    for (const Platform::Transform* child : screen->transform().children()) {
      // Only direct children of the screen are measured, and those hidden in this mode are left
      // out.
      if (child->gameObject().activeInHierarchy())
        bars.push_back(&child->gameObject());
    }
    ASSERT_GE(bars.size(), 2u) << "the pause button and the level's progress or counters";
    // A name tag over a racer, with the room it keeps from the edges as the game's label has it.
    const auto label = Platform::Resources::Load<Platform::Prefab>("Game/Hud/RacerLabel");
    ASSERT_TRUE(label);
    GameObject* tag = Platform::Instantiate(*label);
    ASSERT_NE(tag, nullptr);
    const Hud* hud = tag->GetComponentInChildren<Hud>();
    ASSERT_NE(hud, nullptr);
    const Kel::Sight::ScreenRect free = hud->FreeArea();
    // The free area comes as two corners and is turned into origin and size: from (20, 30) to
    // (520, 900) gives 500x870 at (20, 30).
    const Rect tags{free.min.x, free.min.y, free.max.x - free.min.x, free.max.y - free.min.y};
    EXPECT_TRUE(Inside(tags, safe)) << "name tags " << Show(tags) << " in " << Show(safe);
    for (size_t i = 0; i < bars.size(); ++i) {
      const Rect r = OnScreen(*bars[i]);
      EXPECT_TRUE(Inside(r, safe)) << bars[i]->name() << " " << Show(r) << " in " << Show(safe);
      EXPECT_FALSE(Overlap(r, tags))
          << bars[i]->name() << " " << Show(r) << " under name tags " << Show(tags);
      for (size_t j = i + 1; j < bars.size(); ++j)
        EXPECT_FALSE(Overlap(r, OnScreen(*bars[j]))) << bars[i]->name() << " " << bars[j]->name();
    }
    Platform::Destroy(tag);
    // Going to another state first means the second mode opens the play screen anew instead of
    // finding it already current.
    GameManager::OpenStateByName("State_Main", true);
    StepSeconds(1.0);
  }
}

// 540x960 is 9:16, 540x1170 is 9:19.5 and 768x1024 is 3:4, each once without a notch and once with
// 60 pixels taken off.
INSTANTIATE_TEST_SUITE_P(Phones, ScreenShapesTest,
                         ::testing::Values(Shape{540, 960, 0}, Shape{540, 960, 60},
                                           Shape{540, 1170, 0}, Shape{540, 1170, 60},
                                           Shape{768, 1024, 0}, Shape{768, 1024, 60}),
                         [](const auto& info) {
                           // GoogleTest needs unique names of letters, digits and underscores.
                           // Each size appears twice, so the suffix tells the pair apart:
                           // "540x960" and "540x960_Notched".
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height) +
                                  (info.param.notch > 0 ? "_Notched" : "");
                         });

}  // namespace
