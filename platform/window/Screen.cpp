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

}  // namespace Platform
