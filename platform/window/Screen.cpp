#include "platform/window/Screen.h"

namespace Platform {
namespace {

struct ScreenState {
  int width = 540;
  int height = 960;
  float dpi = 160.0f;
};

ScreenState& state() {
  static ScreenState s;
  return s;
}

}  // namespace

int Screen::width() {
  return state().width;
}
int Screen::height() {
  return state().height;
}
float Screen::dpi() {
  return state().dpi;
}

void Screen::Set(int width, int height, float dpi) {
  state().width = width > 0 ? width : 1;
  state().height = height > 0 ? height : 1;
  state().dpi = dpi > 0.0f ? dpi : 160.0f;
}

glm::vec2 Screen::WindowToPixels(glm::ivec2 windowSize, glm::ivec2 drawableSize,
                                 glm::vec2 windowPoint) {
  const glm::vec2 px(drawableSize.x > 0 ? drawableSize.x : windowSize.x,
                     drawableSize.y > 0 ? drawableSize.y : windowSize.y);
  const float sx = windowSize.x > 0 ? px.x / static_cast<float>(windowSize.x) : 1.0f;
  const float sy = windowSize.y > 0 ? px.y / static_cast<float>(windowSize.y) : 1.0f;
  return {(windowPoint.x + 0.5f) * sx, px.y - (windowPoint.y + 0.5f) * sy};
}

glm::vec2 Screen::TouchToPixels(glm::ivec2 drawableSize, glm::vec2 touchPoint) {
  const glm::vec2 px(drawableSize);
  return {touchPoint.x * px.x, (1.0f - touchPoint.y) * px.y};
}

}  // namespace Platform
