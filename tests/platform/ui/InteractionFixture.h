// A headless scene with an event system, a 600 x 1000 screen at 160 dpi and helpers to build
// overlay canvases and images by screen position, for the pointer, control and scroll tests.
// One canvas unit is one pixel and the screen's centre is (300, 500).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "SceneFixture.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/window/Screen.h"

namespace KelTest {

inline constexpr glm::vec2 kScreenCentre{300.0f, 500.0f};

class InteractionFixture : public SceneFixture {
 protected:
  InteractionFixture()
      : oldWidth_(Platform::Screen::width()),
        oldHeight_(Platform::Screen::height()),
        oldDpi_(Platform::Screen::dpi()) {
    Platform::Input::Reset();
    Platform::Screen::Set(600, 1000, 160.0f);
    events_ = &Platform::GameObject::Create("EventSystem").AddComponent<Platform::EventSystem>();
  }
  ~InteractionFixture() override {
    Platform::Input::Reset();
    Platform::Screen::Set(oldWidth_, oldHeight_, oldDpi_);
  }

  Platform::EventSystem& events() { return *events_; }

  /// An overlay canvas with a raycaster.
  Platform::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    Platform::GameObject& object = Platform::GameObject::CreateUI(name);
    auto& canvas = object.AddComponent<Platform::Canvas>();
    canvas.sortingOrder = sortingOrder;
    object.AddComponent<Platform::GraphicRaycaster>();
    return canvas;
  }

  /// A UI element centred at `centre` (screen pixels) with `size`; its parents are centred
  /// on each other's centres.
  static Platform::GameObject& MakeElement(Platform::Transform& parent, const std::string& name,
                                           glm::vec2 centre, glm::vec2 size = {100.0f, 100.0f}) {
    Platform::GameObject& object = Platform::GameObject::CreateUI(name, &parent);
    Platform::RectTransform& rt = *object.rectTransform();
    rt.sizeDelta = size;
    rt.setAnchoredPosition(centre - ParentCentre(parent));
    return object;
  }
  /// A plain image element.
  static Platform::Image& MakeImage(Platform::Transform& parent, const std::string& name,
                                    glm::vec2 centre, glm::vec2 size = {100.0f, 100.0f}) {
    return MakeElement(parent, name, centre, size).AddComponent<Platform::Image>();
  }

  /// Runs frames; the loop applies the queued input first.
  void Frame(int frames = 1) { Step(frames); }
  /// Down one frame, up the next.
  void Tap(glm::vec2 position) {
    Platform::Input::InjectTap(position);
    Frame(2);
  }
  void Press(glm::vec2 position, int id = 0) {
    Platform::Input::InjectPointerDown(id, position);
    Frame();
  }
  void MoveTo(glm::vec2 position, int id = 0) {
    Platform::Input::InjectPointerMove(id, position);
    Frame();
  }
  void Release(glm::vec2 position, int id = 0) {
    Platform::Input::InjectPointerUp(id, position);
    Frame();
  }
  /// Press, move there in `steps` frames, release there.
  void Drag(glm::vec2 from, glm::vec2 to, int steps = 4) {
    Press(from);
    for (int i = 1; i <= steps; ++i)
      MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Release(to);
  }

 private:
  /// Where a child anchored at its parent's centre sits with anchored position zero.
  static glm::vec2 ParentCentre(Platform::Transform& parent) {
    Platform::GameObject* o = &parent.gameObject();
    glm::vec2 centre = kScreenCentre;
    // Only overlay canvases at the root are used here; nested elements add their offsets.
    while (o->transform().parent() != nullptr) {
      if (auto* rt = o->rectTransform())
        centre += rt->anchoredPosition();
      o = &o->transform().parent()->gameObject();
    }
    return centre;
  }

  int oldWidth_;
  int oldHeight_;
  float oldDpi_;
  Platform::EventSystem* events_ = nullptr;
};

/// Records every pointer event it gets as "name.Kind".
class EventRecorder : public Platform::Component,
                      public Platform::IPointerDownHandler,
                      public Platform::IPointerUpHandler,
                      public Platform::IPointerClickHandler,
                      public Platform::IPointerEnterHandler,
                      public Platform::IPointerExitHandler {
 public:
  EventRecorder(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  void OnPointerDown(Platform::PointerEventData&) override { log_.push_back(name_ + ".Down"); }
  void OnPointerUp(Platform::PointerEventData&) override { log_.push_back(name_ + ".Up"); }
  void OnPointerClick(Platform::PointerEventData&) override { log_.push_back(name_ + ".Click"); }
  void OnPointerEnter(Platform::PointerEventData&) override { log_.push_back(name_ + ".Enter"); }
  void OnPointerExit(Platform::PointerEventData&) override { log_.push_back(name_ + ".Exit"); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

/// Records drags as "name.Begin", "name.Drag", "name.End".
class DragRecorder : public Platform::Component,
                     public Platform::IBeginDragHandler,
                     public Platform::IDragHandler,
                     public Platform::IEndDragHandler {
 public:
  DragRecorder(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  void OnBeginDrag(Platform::PointerEventData&) override { log_.push_back(name_ + ".Begin"); }
  void OnDrag(Platform::PointerEventData& e) override {
    log_.push_back(name_ + ".Drag");
    moved += e.delta;
  }
  void OnEndDrag(Platform::PointerEventData&) override { log_.push_back(name_ + ".End"); }
  glm::vec2 moved{0.0f};

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

}  // namespace KelTest
