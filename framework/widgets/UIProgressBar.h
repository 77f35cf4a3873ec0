// A bar whose width shows a share of its full width, taken from its rectangle on first use.
#pragma once

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class UIProgressBar : public Platform::Component {
 public:
  /// The bar's full width; below 0 until first used.
  float initwidth = -1.0f;
  KEL_NO_FIELDS

  /// Width = full width × value / maxValue, kept between empty and full; nothing while either
  /// the maximum or the full width is 0.
  void Set(float value, float maxValue);
};

}  // namespace Corvix
