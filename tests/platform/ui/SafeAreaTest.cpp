// The safe area: a rectangle keeps its children out of the strips the device takes off the top
// and bottom of the screen, while its own rectangle still covers them.
#include <cmath>

#include "UiCoreFixture.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/SafeArea.h"

using KelTest::ExpectNear;
using Platform::RectTransform;
using Platform::Screen;

namespace {

class SafeAreaTest : public KelTest::UiCoreFixture {
 protected:
  ~SafeAreaTest() override { Screen::SetSafeInsets(0.0f, 0.0f); }
};

TEST_F(SafeAreaTest, TheScreenReportsWhatIsLeftBetweenTheStrips) {
  struct Case {
    float top, bottom;
    Platform::Rect safe;
  };
  // The screen is 1000 x 800.
  const Case cases[] = {
      {0, 0, {0, 0, 1000, 800}},
      {60, 30, {0, 30, 1000, 710}},
      {-5, std::nanf(""), {0, 0, 1000, 800}},  // nonsense counts as nothing
      {900, 0, {0, 0, 1000, 0}},               // never more than the screen
      {500, 500, {0, 500, 1000, 0}},
  };
  for (const Case& c : cases) {
    Screen::SetSafeInsets(c.top, c.bottom);
    EXPECT_EQ(Screen::safeArea(), c.safe) << c.top << ", " << c.bottom;
  }
  Screen::SetSafeInsets(60.0f, 0.0f);
  Screen::Set(540, 960, 160.0f);
  EXPECT_EQ(Screen::safeInsetTop(), 60.0f) << "a new window size keeps the cutout";
}

TEST_F(SafeAreaTest, ChildrenLayOutInsideTheSafePartWhileTheRectangleCoversTheScreen) {
  // Two canvas units per pixel: the insets halve in canvas units.
  Platform::Canvas& canvas = MakeCanvas();
  auto& scaler = canvas.gameObject().AddComponent<Platform::CanvasScaler>();
  scaler.scaleFactor = 0.5f;
  RectTransform& screen = Element(canvas.transform(), "screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  auto& safe = screen.gameObject().AddComponent<Platform::SafeArea>();
  RectTransform& bar = Element(screen, "bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 100});
  RectTransform& fill = Element(screen, "fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {});
  struct Case {
    const char* what;
    float top, bottom;
    bool keepTop, keepBottom;
    float fillBottom, fillTop;  // in pixels
  };
  const Case cases[] = {
      {"no cutout", 0, 0, true, true, 0, 800},
      {"a notch", 60, 0, true, true, 0, 740},
      {"a notch and a gesture bar", 60, 40, true, true, 40, 740},
      {"the top edge not kept", 60, 40, false, true, 40, 800},
      {"the bottom edge not kept", 60, 40, true, false, 0, 740},
  };
  for (const Case& c : cases) {
    Screen::SetSafeInsets(c.top, c.bottom);
    safe.top = c.keepTop;
    safe.bottom = c.keepBottom;
    canvas.UpdateLayout();
    ExpectNear(Corners(screen).first, {0, 0}, std::string(c.what) + ": own rectangle");
    ExpectNear(Corners(screen).second, {1000, 800}, std::string(c.what) + ": own rectangle");
    ExpectNear(Corners(fill).first, {0, c.fillBottom}, std::string(c.what) + ": stretched child");
    ExpectNear(Corners(fill).second, {1000, c.fillTop}, std::string(c.what) + ": stretched child");
    // A bar hung from the top sits under the notch, 100 units (50 pixels) tall.
    ExpectNear(Corners(bar).second, {1000, c.fillTop}, std::string(c.what) + ": top bar");
    ExpectNear(Corners(bar).first, {0, c.fillTop - 50}, std::string(c.what) + ": top bar");
  }
  safe.setEnabled(false);
  canvas.UpdateLayout();
  ExpectNear(Corners(fill).second, {1000, 800}, "switched off, the children take all of it");
}

}  // namespace
