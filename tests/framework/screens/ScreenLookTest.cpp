// The screens drawn for real (off-screen GL) and looked at where it matters: the confirm
// popup's panel, buttons and dimmed background.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/Renderer.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"

namespace {

using Corvix::GameManager;

class ScreenLookTest : public KelTest::SceneFixture {
 protected:
  ScreenLookTest() {
    Platform::EngineOptions options = DefaultOptions();
    options.render = true;
    options.offscreen = true;
    Restart(options);
    Corvix::RegisterModule();
    Platform::LoadScene("Scenes/Main");
  }
  /// A point inside the element, left of its middle (clear of a centred label).
  glm::u8vec4 PixelAt(const Platform::GameObject& element) {
    const Platform::Rect r = Platform::RectTransformUtility::ScreenRect(*element.rectTransform());
    return pixels.At(static_cast<int>(r.x + r.width * 0.15f), static_cast<int>(r.center().y));
  }
  Platform::PixelBuffer pixels;
};

TEST_F(ScreenLookTest, ConfirmPopupShowsAWhitePanelWithColouredButtonsOverADimmedScene) {
  ASSERT_NE(engine().window(), nullptr) << "an off-screen GL context is needed";
  auto* popup = GameManager::OpenPopup<Corvix::Popup_Confirm>();
  ASSERT_NE(popup, nullptr);
  popup->Setup("Quit the game?", true, true, nullptr);
  StepSeconds(1.5);  // past the show transitions
  pixels = engine().renderer().ReadPixels();
  ASSERT_FALSE(pixels.empty());
  // Left in the temp folder for a person to look at.
  engine().renderer().SaveScreenshot(std::filesystem::temp_directory_path() / "kel-confirm.png");

  const glm::u8vec4 ok = PixelAt(popup->okButton->gameObject());
  EXPECT_GT(ok.g, ok.r + 60) << "green OK";
  const glm::u8vec4 cancel = PixelAt(popup->cancelButton->gameObject());
  EXPECT_GT(cancel.r, cancel.g + 60) << "red Cancel";
  const glm::u8vec4 corner = pixels.At(4, 4);
  EXPECT_LT(corner.r + corner.g + corner.b, 3 * 160) << "the scene behind is dimmed";
  const Platform::Rect panel = Platform::RectTransformUtility::ScreenRect(
      *popup->transform().Find("Panel")->gameObject().rectTransform());
  const glm::u8vec4 white =
      pixels.At(static_cast<int>(panel.x + 30), static_cast<int>(panel.center().y));
  EXPECT_GT(white.r + white.g + white.b, 3 * 240) << "the panel is white";
}

}  // namespace
