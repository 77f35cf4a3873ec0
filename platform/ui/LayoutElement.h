// Per-element layout settings: LayoutElement overrides the sizes an element reports to its
// layout group (or leaves it out of the group); ContentSizeFitter sizes its own rectangle to
// what its content reports (a column of entries, a label's text).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/ILayout.h"

namespace Platform {

class LayoutElement : public Component, public ILayoutElement {
 public:
  /// Left out of layout groups: the group neither places nor counts it.
  bool ignoreLayout = false;

  template <class V>
  void Visit(V& v) {
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidth_);
    v("minHeight", minHeight_);
    v("preferredWidth", preferredWidth_);
    v("preferredHeight", preferredHeight_);
    v("flexibleWidth", flexibleWidth_);
    v("flexibleHeight", flexibleHeight_);
    v("layoutPriority", layoutPriority_);
  }

  float minWidth() const override { return minWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredWidth() const override { return preferredWidth_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }

  // Negative: no opinion (the element's other components decide).
  void setMinWidth(float v) { minWidth_ = v; }
  void setMinHeight(float v) { minHeight_ = v; }
  void setPreferredWidth(float v) { preferredWidth_ = v; }
  void setPreferredHeight(float v) { preferredHeight_ = v; }
  void setFlexibleWidth(float v) { flexibleWidth_ = v; }
  void setFlexibleHeight(float v) { flexibleHeight_ = v; }
  void setLayoutPriority(int v) { layoutPriority_ = v; }

 private:
  float minWidth_ = -1.0f;
  float minHeight_ = -1.0f;
  float preferredWidth_ = -1.0f;
  float preferredHeight_ = -1.0f;
  float flexibleWidth_ = -1.0f;
  float flexibleHeight_ = -1.0f;
  int layoutPriority_ = 1;
};

class ContentSizeFitter : public Component, public ILayoutController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  KEL_FIELDS(horizontalFit, verticalFit)

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  /// Sizes the rectangle on one axis (0 horizontal) from what its elements report.
  void Fit(int axis);
};

}  // namespace Platform
