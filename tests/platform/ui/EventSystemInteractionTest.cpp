// Pointer raycasts and event routing: what a tap hits, which handler gets it, when a press is
// a click and when it is a drag.
#include <functional>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "platform/ui/CanvasGroup.h"

using KelTest::DragRecorder;
using KelTest::EventRecorder;
using KelTest::kScreenCentre;
using Platform::GameObject;
using Platform::Image;
using Platform::PointerEventData;
using Platform::RaycastResult;

namespace {

using Strings = std::vector<std::string>;

// Drives the event system with simulated touches and checks which object receives which event, and
// in what order. Tests place images on canvases, attach recorders that append "name.Event" to one
// shared log, then press, move and release. A touch is first raycast to find the top-most graphic;
// its events then go to a handler on that object or above it, and movement past a threshold turns
// the press into a drag. Because the recorders share the log, it also shows the order of events
// between objects, and tests clear it between gestures.
class EventSystemInteractionTest : public KelTest::InteractionFixture {
 protected:
  /// The names of what a raycast at `p` hits, top-most first.
  std::vector<std::string> HitsAt(glm::vec2 p) {
    // A fresh event with nothing but a position makes this a pure query: no pointer is pressed and
    // no handler is called. The names keep the order of the results.
    PointerEventData data;
    data.position = p;
    std::vector<RaycastResult> results;
    Platform::EventSystem::RaycastAll(data, results);
    std::vector<std::string> names;
    for (const RaycastResult& r : results)
      names.push_back(r.gameObject->name());
    return names;
  }

  Strings log;
};

TEST_F(EventSystemInteractionTest, TopMostTargetWinsBySortingOrderThenDrawOrder) {
  Platform::Canvas& low = MakeCanvas("Low", 0);
  Platform::Canvas& high = MakeCanvas("High", 5);
  Platform::Canvas& later = MakeCanvas("LaterButLower", 1);  // created last, still below High
  Image& back = MakeImage(low.transform(), "Back", kScreenCentre, {300, 300});
  MakeImage(back.transform(), "BackChild", kScreenCentre);
  MakeImage(low.transform(), "Sibling", kScreenCentre + glm::vec2(150, 0));
  MakeImage(high.transform(), "Popup", kScreenCentre + glm::vec2(100, 0));
  MakeImage(later.transform(), "Middle", kScreenCentre + glm::vec2(100, 0));

  // Hits come in the reverse of the draw order, since what is drawn last is on top.
  EXPECT_EQ(HitsAt(kScreenCentre), (Strings{"BackChild", "Back"}));  // child drawn over parent
  // This point is inside Back, which reaches 150 px from the centre. The canvas order decides
  // first, 5 before 1 before 0, and only within Low does draw order put Sibling before Back.
  EXPECT_EQ(HitsAt(kScreenCentre + glm::vec2(120, 0)),
            (Strings{"Popup", "Middle", "Sibling", "Back"}));
  EXPECT_TRUE(HitsAt({5, 5}).empty());

  // Taps go to the top-most hit only.
  high.gameObject().transform().Find("Popup")->gameObject().AddComponent<EventRecorder>(log,
                                                                                        "popup");
  // Sibling is also under the finger and has a handler, so its silence in the log shows that a
  // covered object gets nothing.
  low.gameObject().transform().Find("Sibling")->gameObject().AddComponent<EventRecorder>(log,
                                                                                         "sibling");
  Tap(kScreenCentre + glm::vec2(120, 0));
  EXPECT_EQ(log, (Strings{"popup.Enter", "popup.Down", "popup.Up", "popup.Click", "popup.Exit"}));
}

TEST_F(EventSystemInteractionTest, WhatLetsATapThroughToTheImageBelow) {
  // The change is made to Top, which covers Bottom, and hit names the image that should receive
  // the tap afterwards.
  struct Case {
    const char* name;
    std::function<void(Image& top)> change;
    const char* hit;
  };
  // The first cases show that being invisible does not let a tap through: neither a zero colour
  // alpha nor a zero group alpha matters. What does is raycastTarget, a group's blocksRaycasts, or
  // switching off the graphic or its object.
  const std::vector<Case> cases = {
      {"nothing", [](Image&) {}, "Top"},
      {"fully transparent colour", [](Image& i) { i.color.a = 0.0f; }, "Top"},
      {"group at alpha 0 that blocks",
       [](Image& i) { i.gameObject().AddComponent<Platform::CanvasGroup>().alpha = 0.0f; }, "Top"},
      {"raycastTarget off", [](Image& i) { i.raycastTarget = false; }, "Bottom"},
      {"group that does not block",
       [](Image& i) {
         i.gameObject().AddComponent<Platform::CanvasGroup>().blocksRaycasts = false;
       },
       "Bottom"},
      {"group above that does not block",
       [](Image& i) {
         // The parent is the holder made in the loop, so this group reaches Top from above and
         // leaves Bottom, a sibling of the holder, alone.
         i.transform().parent()->gameObject().AddComponent<Platform::CanvasGroup>().blocksRaycasts =
             false;
       },
       "Bottom"},
      {"graphic disabled", [](Image& i) { i.setEnabled(false); }, "Bottom"},
      {"object inactive", [](Image& i) { i.gameObject().SetActive(false); }, "Bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Canvas& canvas = MakeCanvas();
    Image& bottom = MakeImage(canvas.transform(), "Bottom", kScreenCentre);
    // The holder has no graphic and so cannot be hit itself. It is added after Bottom, which puts
    // Top above Bottom.
    GameObject& holder = GameObject::CreateUI("Holder", &canvas.transform());
    holder.rectTransform()->sizeDelta = {600, 1000};
    Image& top = MakeImage(holder.transform(), "Top", kScreenCentre);
    c.change(top);
    log.clear();
    bottom.gameObject().AddComponent<EventRecorder>(log, "Bottom");
    top.gameObject().AddComponent<EventRecorder>(log, "Top");
    Tap(kScreenCentre);
    // The next line reads log[0], so an empty log has to end the test here.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], std::string(c.hit) + ".Enter");
    // Enter, Down, Up, Click and Exit make five. More would mean that the other image heard part
    // of the tap.
    EXPECT_EQ(log.size(), 5u);  // one element got the whole tap
    // The canvas has to go at once, or its images would still lie under the next case's tap.
    Platform::DestroyImmediate(&canvas.gameObject());
  }
}

TEST_F(EventSystemInteractionTest, EventsGoToTheFirstHandlerUpTheHierarchy) {
  Platform::Canvas& canvas = MakeCanvas();
  Image& panel = MakeImage(canvas.transform(), "Panel", kScreenCentre, {400, 400});
  // The label is the top-most hit but handles nothing, so the events climb from it to the panel.
  MakeImage(panel.transform(), "Label", kScreenCentre);
  panel.gameObject().AddComponent<EventRecorder>(log, "panel");
  canvas.gameObject().AddComponent<EventRecorder>(log, "canvas");
  Tap(kScreenCentre);
  // Down, up and click stop at the panel; enter and exit reach every object under the finger.
  EXPECT_EQ(log, (Strings{"panel.Enter", "canvas.Enter", "panel.Down", "panel.Up", "panel.Click",
                          "panel.Exit", "canvas.Exit"}));
}

TEST_F(EventSystemInteractionTest, AClickNeedsTheReleaseOnThePressedObjectWithoutADrag) {
  Platform::Canvas& canvas = MakeCanvas();
  Image& button = MakeImage(canvas.transform(), "Button", kScreenCentre, {200, 200});
  // Its centre is 300 px from the button's, whose edge is 100 px out, so the two do not overlap
  // and moving here leaves the button.
  MakeImage(canvas.transform(), "Other", kScreenCentre + glm::vec2(0, 300));
  button.gameObject().AddComponent<EventRecorder>(log, "b");
  // The log is captured by reference and counted at each call, so clicks() covers what was logged
  // since the last clear.
  auto clicks = [&] { return std::count(log.begin(), log.end(), "b.Click"); };

  Tap(kScreenCentre);
  EXPECT_EQ(clicks(), 1);
  Frame(5);
  EXPECT_EQ(clicks(), 1) << "a click fires once";

  log.clear();
  Press(kScreenCentre);
  MoveTo(kScreenCentre + glm::vec2(0, 300));
  Release(kScreenCentre + glm::vec2(0, 300));
  EXPECT_EQ(clicks(), 0) << "released over something else";
  // Up still goes to the button, the object that was pressed, although the finger has left it.
  // This lets a button end its pressed look wherever the release happens.
  EXPECT_EQ(log, (Strings{"b.Enter", "b.Down", "b.Exit", "b.Up"}));

  log.clear();
  Press(kScreenCentre);
  MoveTo(kScreenCentre + glm::vec2(60, 0));  // beyond the 10 px threshold, still on the button
  // Coming back to the starting point does not undo the drag: once the threshold has been passed,
  // the press can no longer become a click. This holds even though nothing here handles drags.
  MoveTo(kScreenCentre);
  Release(kScreenCentre);
  EXPECT_EQ(clicks(), 0) << "released after a drag";

  log.clear();
  Press(kScreenCentre);
  MoveTo(kScreenCentre + glm::vec2(6, 0));  // a shaky finger
  Release(kScreenCentre + glm::vec2(6, 0));
  EXPECT_EQ(clicks(), 1) << "movement under the threshold still clicks";
}

TEST_F(EventSystemInteractionTest, DragThresholdGrowsWithScreenDensity) {
  Platform::Screen::Set(600, 1000, 320.0f);  // 20 px threshold
  EXPECT_FLOAT_EQ(events().dragThreshold(), 20.0f);
  Platform::Canvas& canvas = MakeCanvas();
  Image& button = MakeImage(canvas.transform(), "Button", kScreenCentre, {200, 200});
  button.gameObject().AddComponent<EventRecorder>(log, "b");
  Press(kScreenCentre);
  // 15 px would be a drag at a threshold of 10 px but is still a click at 20 px, so the click
  // below depends on the density.
  MoveTo(kScreenCentre + glm::vec2(15, 0));
  Release(kScreenCentre + glm::vec2(15, 0));
  EXPECT_EQ(std::count(log.begin(), log.end(), "b.Click"), 1);
}

TEST_F(EventSystemInteractionTest, DragsBeginPastTheThresholdAndTakeThePressFromAButton) {
  Platform::Canvas& canvas = MakeCanvas();
  Image& list = MakeImage(canvas.transform(), "List", kScreenCentre, {400, 600});
  Image& item = MakeImage(list.transform(), "Item", kScreenCentre, {200, 100});
  // The list takes drags and the item takes presses, as with a button in a scrolling list. The
  // item has no drag handler, so the drag climbs to the list.
  auto& drag = list.gameObject().AddComponent<DragRecorder>(log, "list");
  item.gameObject().AddComponent<EventRecorder>(log, "item");

  Press(kScreenCentre);
  MoveTo(kScreenCentre + glm::vec2(0, 5));
  EXPECT_EQ(log, (Strings{"item.Enter", "item.Down"})) << "no drag inside the threshold";
  MoveTo(kScreenCentre + glm::vec2(0, 40));
  MoveTo(kScreenCentre + glm::vec2(0, 80));
  Release(kScreenCentre + glm::vec2(0, 80));
  // At 40 px one move gives Begin, takes the press from the item with Up, and sends the first
  // Drag. The item reaches 50 px from its centre, so it is left only at 80 px. The release then
  // ends the drag, with no second Up and no click.
  EXPECT_EQ(log, (Strings{"item.Enter", "item.Down", "list.Begin", "item.Up", "list.Drag",
                          "item.Exit", "list.Drag", "list.End"}));
  // The first 5 px were spent before the drag began and are not made up for: 35 + 40 = 75, not 80.
  EXPECT_FLOAT_EQ(drag.moved.y, 75.0f);  // the drag events carry the movement since the last
}

TEST_F(EventSystemInteractionTest, ADragHandlerCanStopTheDrag) {
  struct Quitter : Platform::Component, Platform::IDragHandler, Platform::IEndDragHandler {
    int drags = 0, ends = 0;
    void OnDrag(PointerEventData& e) override {
      ++drags;
      // The event belongs to the pointer and is kept between frames, so clearing pointerDrag tells
      // the event system that nothing is being dragged any more.
      e.pointerDrag.Reset();
    }
    void OnEndDrag(PointerEventData&) override { ++ends; }
  };
  Platform::Canvas& canvas = MakeCanvas();
  auto& q =
      MakeImage(canvas.transform(), "Thing", kScreenCentre).gameObject().AddComponent<Quitter>();
  Drag(kScreenCentre, kScreenCentre + glm::vec2(40, 0), 4);
  EXPECT_EQ(q.drags, 1);
  // The handler that let go is not told of the end either, so it has to do its own clean-up before
  // the reset.
  EXPECT_EQ(q.ends, 0);
}

TEST_F(EventSystemInteractionTest, MasksClipHitsAndPointersReportWhatTheyAreOver) {
  Platform::Canvas& canvas = MakeCanvas();
  Image& viewport = MakeImage(canvas.transform(), "Viewport", kScreenCentre, {200, 200});
  // The viewport only clips here. If it were a target too, it would be hit as well as the row.
  viewport.raycastTarget = false;
  viewport.gameObject().AddComponent<Platform::RectMask2D>();
  // The row spans 50 to 250 px above the centre and the viewport ends at 100. At 80 both contain
  // the point; at 160 only the row does, and the mask removes the hit.
  MakeImage(viewport.transform(), "Row", kScreenCentre + glm::vec2(0, 150), {200, 200});
  EXPECT_EQ(HitsAt(kScreenCentre + glm::vec2(0, 80)), (Strings{"Row"}));
  EXPECT_TRUE(HitsAt(kScreenCentre + glm::vec2(0, 160)).empty()) << "outside the viewport";

  Press(kScreenCentre + glm::vec2(0, 80));
  EXPECT_TRUE(events().IsPointerOverGameObject());
  EXPECT_TRUE(events().IsPointerOverGameObject(0));
  // Ends the test if the pointer is unknown, since the next line follows the pointer to its data.
  ASSERT_NE(events().GetPointerData(0), nullptr);
  EXPECT_EQ(events().GetPointerData(0)->pointerPress, nullptr);  // nothing handles presses
  MoveTo(kScreenCentre + glm::vec2(0, 160));
  EXPECT_FALSE(events().IsPointerOverGameObject());
  Release(kScreenCentre + glm::vec2(0, 160));
  // The data of a touch lasts only as long as the touch, so a pointer from GetPointerData must not
  // be kept past the release.
  EXPECT_EQ(events().GetPointerData(0), nullptr);
}

TEST_F(EventSystemInteractionTest, SwitchingTheEventSystemOffLetsGoOfHeldPointers) {
  Platform::Canvas& canvas = MakeCanvas();
  Image& thing = MakeImage(canvas.transform(), "Thing", kScreenCentre, {300, 300});
  thing.gameObject().AddComponent<EventRecorder>(log, "t");
  thing.gameObject().AddComponent<DragRecorder>(log, "t");
  Press(kScreenCentre);
  // 50 px starts the drag and stays within the 150 px half width. The same object handles press
  // and drag, so it keeps the press, and the Up is still to come.
  MoveTo(kScreenCentre + glm::vec2(50, 0));
  log.clear();
  events().setEnabled(false);
  // Switching off closes whatever is open, the press, the drag and the hover, but gives no click.
  // Handlers are thus not left in a pressed or dragging state.
  EXPECT_EQ(log, (Strings{"t.Up", "t.End", "t.Exit"}));
  EXPECT_EQ(Platform::EventSystem::current(), nullptr);
  Release(kScreenCentre + glm::vec2(50, 0));
  EXPECT_EQ(log.size(), 3u) << "a switched-off system sends nothing";
}

TEST_F(EventSystemInteractionTest, TwoFingersPressTwoThingsAtOnce) {
  Platform::Canvas& canvas = MakeCanvas();
  MakeImage(canvas.transform(), "Left", {150, 500})
      .gameObject()
      .AddComponent<EventRecorder>(log, "l");
  MakeImage(canvas.transform(), "Right", {450, 500})
      .gameObject()
      .AddComponent<EventRecorder>(log, "r");
  // The second argument is the pointer's id. Each id has its own press and hover state, so the
  // second press does not end the first, and each release clicks the object its own finger
  // pressed.
  Press({150, 500}, 0);
  Press({450, 500}, 1);
  Release({150, 500}, 0);
  Release({450, 500}, 1);
  EXPECT_EQ(log, (Strings{"l.Enter", "l.Down", "r.Enter", "r.Down", "l.Up", "l.Click", "l.Exit",
                          "r.Up", "r.Click", "r.Exit"}));
}

}  // namespace
