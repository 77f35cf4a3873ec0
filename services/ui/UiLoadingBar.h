// The loading cover's bar: its fill shows the start-up work done (the loader's progress), never
// ahead of the cover's minimum time, never running back, and full only once loading completes.
// It sits on the fill, anchored at the bar's left end, and sets the fill's width.
#pragma once

#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Infrastructure {

class UiLoadingBar : public Platform::Component {
 public:
  /// Fill widths at nothing done and at all done.
  float emptyWidth = 60.0f;
  float fullWidth = 684.0f;
  /// How fast the fill catches up with the work, per second (a share of the gap).
  float catchUp = 8.0f;
  KEL_FIELDS(emptyWidth, fullWidth, catchUp)

  /// The share to show for `work` done after `seconds` of cover: the lower of the two, so a
  /// quick start fills over the cover's minimum time and a slow one follows its work.
  static float Target(float work, float seconds);
  /// The share shown now.
  float shown() const { return shown_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void Apply();
  float shown_ = 0.0f;
};

}  // namespace Infrastructure
