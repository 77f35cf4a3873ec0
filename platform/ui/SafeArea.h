// Keeps a rectangle's children inside the part of the screen the device leaves clear (a phone's
// cutout, rounded corners and gesture bar). The rectangle itself, and what it draws, still cover
// all of its area, so a popup's backdrop dims the whole screen while its buttons stay tappable.
// The inset comes from Screen::safeArea(); the canvas applies it when it lays out the children.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"

namespace Platform {

class SafeArea : public Component {
 public:
  /// Which edges are kept clear.
  bool top = true;
  bool bottom = true;
  KEL_FIELDS(top, bottom)

  std::string TypeName() const override { return "SafeArea"; }

  /// The part of `rect`'s own rectangle (laid out this frame) its children lay out in: the
  /// rectangle less what of it lies in the screen's unsafe strips.
  Rect ChildArea(const RectTransform& rect) const;
};

}  // namespace Platform
