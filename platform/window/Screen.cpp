/*
 * Keeps one process-wide record of the screen's size, density and safe insets, and turns window
 * and touch points into pixels with y up. The setters replace unusable numbers as they store them,
 * and safeArea fits the insets to the current height on each read, so Set and SetSafeInsets may
 * come in either order. The two mappings use only their arguments.
 */
#include "platform/window/Screen.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

struct ScreenState {
  int width = 540;
  int height = 960;
  float dpi = 160.0f;
  float insetTop = 0.0f;
  float insetBottom = 0.0f;
};

float Inset(float pixels) {
  return std::isfinite(pixels) && pixels > 0.0f ? pixels : 0.0f;
}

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

float Screen::safeInsetTop() {
  return state().insetTop;
}
float Screen::safeInsetBottom() {
  return state().insetBottom;
}

void Screen::SetSafeInsets(float top, float bottom) {
  state().insetTop = Inset(top);
  state().insetBottom = Inset(bottom);
}

Rect Screen::safeArea() {
  const auto height = static_cast<float>(state().height);
  const float bottom = std::min(state().insetBottom, height);
  // The bottom inset is served first and the top gets what is left: height 100 with insets 80
  // below and 50 above gives 80 and 20, a safe height of 0 and not -30.
  const float top = std::min(state().insetTop, height - bottom);
  return {0.0f, bottom, static_cast<float>(state().width), height - bottom - top};
}

glm::vec2 Screen::WindowToPixels(glm::ivec2 windowSize, glm::ivec2 drawableSize,
                                 glm::vec2 windowPoint) {
  const glm::vec2 px(drawableSize.x > 0 ? drawableSize.x : windowSize.x,
                     drawableSize.y > 0 ? drawableSize.y : windowSize.y);
  const float sx = windowSize.x > 0 ? px.x / static_cast<float>(windowSize.x) : 1.0f;
  const float sy = windowSize.y > 0 ? px.y / static_cast<float>(windowSize.y) : 1.0f;
  // With a 540x960 window on a 1080x1920 drawable, point (0, 0) becomes (1, 1919).
  return {(windowPoint.x + 0.5f) * sx, px.y - (windowPoint.y + 0.5f) * sy};
}

glm::vec2 Screen::TouchToPixels(glm::ivec2 drawableSize, glm::vec2 touchPoint) {
  const glm::vec2 px(drawableSize);
  return {touchPoint.x * px.x, (1.0f - touchPoint.y) * px.y};
}

}  // namespace Platform
