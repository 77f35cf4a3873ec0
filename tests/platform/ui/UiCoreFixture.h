// A headless scene with a screen of a chosen size and helpers for building canvases, shared by
// the canvas, image and text tests.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "SceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/window/Screen.h"

namespace KelTest {

// Holds the global screen at 1000 × 800 and 160 dpi while a test runs, then puts back the size and
// dpi it found, so tests can state positions as plain pixel numbers. MakeCanvas gives the root to
// build under, Element hangs rectangles below it, and Corners reads back where a rectangle ended
// up.
class UiCoreFixture : public SceneFixture {
 protected:
  UiCoreFixture()
      : oldWidth_(Platform::Screen::width()),
        oldHeight_(Platform::Screen::height()),
        oldDpi_(Platform::Screen::dpi()) {
    // The initialiser list has already read the old values by now. Setting the screen any earlier
    // would make the destructor restore the test's own size.
    Platform::Screen::Set(1000, 800, 160.0f);
  }
  ~UiCoreFixture() override { Platform::Screen::Set(oldWidth_, oldHeight_, oldDpi_); }

  Platform::Canvas& MakeCanvas(const std::string& name = "Canvas") {
    Platform::GameObject& object = Platform::GameObject::CreateUI(name);
    return object.AddComponent<Platform::Canvas>();
  }

  /// A UI element under `parent` with its rectangle set.
  static Platform::RectTransform& Element(Platform::Transform& parent, const std::string& name,
                                          glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                                          glm::vec2 sizeDelta,
                                          glm::vec2 position = glm::vec2(0.0f)) {
    Platform::GameObject& object = Platform::GameObject::CreateUI(name, &parent);
    Platform::RectTransform& rt = *object.rectTransform();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.sizeDelta = sizeDelta;
    rt.setAnchoredPosition(position);
    return rt;
  }

  /// Bottom-left and top-right world corners.
  static std::pair<glm::vec2, glm::vec2> Corners(const Platform::RectTransform& rt) {
    // Corners 0 and 2 lie on a diagonal, which is enough to pin down an upright rectangle but not
    // a rotated one.
    glm::vec3 c[4];
    rt.GetWorldCorners(c);
    return {glm::vec2(c[0]), glm::vec2(c[2])};
  }

 private:
  int oldWidth_;
  int oldHeight_;
  float oldDpi_;
};

// The tolerance is absolute, in the unit of the values compared.
inline void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what,
                       float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what << " x";
  EXPECT_NEAR(actual.y, expected.y, eps) << what << " y";
}

}  // namespace KelTest
