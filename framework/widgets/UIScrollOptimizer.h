// Switches off the entries of a scrolled list that lie outside its viewport, four times a second
// while enabled, so long lists draw only what shows. It sits on the scrolled content; the
// content's parent is the viewport.
#pragma once

#include <glm/glm.hpp>

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class UIScrollOptimizer final : public Platform::Component {
 public:
  enum class ScrollDirection { Horisontal = 0, Vertical = 1 };

  glm::vec2 extraOffset{0.0f};
  /// Switch an entry's own children, so the entry keeps its place in the layout; otherwise the
  /// entry itself.
  bool manageChild = true;
  ScrollDirection scrollDirection = ScrollDirection::Vertical;
  KEL_FIELDS(extraOffset, manageChild, scrollDirection)

  /// Seconds between two updates.
  static constexpr float kPeriod = 0.25f;

  /// Shows what lies in view and hides the rest, now.
  void UpdateChildren();
  /// Whether an entry at `b` (anchored position along the axis) of size `s` shows with the
  /// content at `c` in a viewport of size `viewport`.
  bool InView(float b, float s, float c, float viewport) const;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  bool FindRects();
  Platform::Task<> KeepUpdating();

  Platform::RectTransform* rectTransform_ = nullptr;
  Platform::RectTransform* parent_ = nullptr;
  Platform::RoutineHandle routine_;
};

}  // namespace Corvix
