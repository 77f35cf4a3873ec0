/*
 * Feeds Input the events a window would send and checks what a game reads back, frame by frame.
 * The On... and Inject... calls queue events, BeginFrame applies them, and the getters then answer
 * for that frame. A press or release of a key or pointer that already went down or up in the same
 * frame is held back, and what was queued behind it waits too, so a fast click is still seen
 * whole. An observer can follow events as they apply, and Play feeds in recorded ones while live
 * input is blocked.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "platform/input/Input.h"

namespace {

using Platform::Input;
using Platform::KeyCode;
using Platform::TouchPhase;

// Input is used without an object, so its state outlives a test. Resetting on both sides keeps a
// key left held here from showing up in whichever test runs next.
class InputTest : public ::testing::Test {
 protected:
  InputTest() { Input::Reset(); }
  ~InputTest() override { Input::Reset(); }
};

// What one key looks like on one frame.
struct KeyFrame {
  // down and up are edges, true for a single frame, while held is the level between them. The
  // release frame reads {false, false, true}: held has already dropped when up shows.
  bool down, held, up;
};

// Begins a frame itself for each entry, so events must be queued before the call. Key state
// carries over from one call to the next, but the frame number in the trace starts again at 1.
void ExpectKeyFrames(KeyCode key, const std::vector<KeyFrame>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    Input::BeginFrame();
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(Input::GetKeyDown(key), frames[i].down);
    EXPECT_EQ(Input::GetKey(key), frames[i].held);
    EXPECT_EQ(Input::GetKeyUp(key), frames[i].up);
  }
}

TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrameAndRepeatsAreIgnored) {
  Input::OnKeyDown(KeyCode::A);
  ExpectKeyFrames(KeyCode::A, {{true, true, false}, {false, true, false}});
  Input::OnKeyDown(KeyCode::A);  // the window's auto-repeat
  ExpectKeyFrames(KeyCode::A, {{false, true, false}});
  Input::OnKeyUp(KeyCode::A);
  ExpectKeyFrames(KeyCode::A, {{false, false, true}, {false, false, false}});
  EXPECT_FALSE(Input::GetKey(KeyCode::B));
}

TEST_F(InputTest, PressAndReleaseInOneFrameStillShowTheDownThenTheUp) {
  // A quick key press reaching the window within one frame, and the injected form of it.
  Input::OnKeyDown(KeyCode::Space);
  Input::OnKeyUp(KeyCode::Space);
  // Both events were queued before frame 1, yet the release shows in frame 2: applied together
  // they would cancel out and the press would never be seen.
  ExpectKeyFrames(KeyCode::Space,
                  {{true, true, false}, {false, false, true}, {false, false, false}});
  Input::InjectKey(KeyCode::Space);
  ExpectKeyFrames(KeyCode::Space,
                  {{true, true, false}, {false, false, true}, {false, false, false}});
}

TEST_F(InputTest, BackKeyIsPressedForOneFrame) {
  Input::InjectKey(KeyCode::Escape);
  EXPECT_FALSE(Input::backPressed());  // nothing applies before the frame begins
  Input::BeginFrame();
  EXPECT_TRUE(Input::backPressed());
  EXPECT_TRUE(Input::anyKeyDown());
  Input::BeginFrame();
  EXPECT_FALSE(Input::backPressed());
  // InjectKey queued the release along with the press, so it arrives here with no further call.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

TEST_F(InputTest, InjectedTapIsATouchDownOneFrameAndUpTheNext) {
  Input::InjectTap({120.0f, 340.0f});
  EXPECT_EQ(Input::touchCount(), 0);

  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(120.0f, 340.0f));
  // Finger 0 doubles as mouse button 0, so code that only reads the mouse sees the tap as a click.
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(120.0f, 340.0f));

  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);  // an ending touch is still counted on its last frame
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));

  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, DoubleClickInOnePumpPlaysOutOverFourFramesAndLaterEventsWait) {
  Input::OnPointerDown(0, {10, 10});
  Input::OnPointerUp(0, {10, 10});
  Input::OnPointerDown(0, {10, 10});
  Input::OnPointerUp(0, {10, 10});
  Input::OnText("x");  // after the clicks: must not jump ahead of them
  const std::vector<TouchPhase> expected{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                         TouchPhase::Ended};
  for (size_t i = 0; i < expected.size(); ++i) {
    Input::BeginFrame();
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, expected[i]);
    // i counts from 0, so 3 is the fourth frame, where the last release applies. The text
    // conflicts with nothing and lands in that same frame.
    EXPECT_EQ(Input::inputString(), i == 3 ? "x" : "");
  }
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchPhasesFollowTheFingerAndTouchesKeepTheirOrder) {
  // Finger 2 lands a frame before finger 0, so it takes index 0: GetTouch goes by order of
  // arrival, not by finger id.
  Input::OnPointerDown(2, {50, 50});
  Input::BeginFrame();
  Input::OnPointerDown(0, {5, 5});  // the mouse joins as finger 0, after finger 2
  Input::OnPointerMove(2, {53, 54});
  // The delta is measured over the whole frame: (3, 4) and then (7, -4) give (10, 0), so the
  // detour through y = 54 leaves no trace.
  Input::OnPointerMove(2, {60, 50});
  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(60, 50));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 0));  // both moves add up
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

  Input::OnPointerMove(2, {60, 50});  // reported, but nowhere new
  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0, 0));
  // Finger 0 sent nothing this frame; Began gives way to Stationary on its own.
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

  // The release point counts as movement too: from x = 60 to 62 gives a delta of 2 on the Ended
  // frame.
  Input::OnPointerUp(2, {62, 50});
  Input::OnPointerCancel(0);
  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(2, 0));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseHoverMovesThePointerWithoutATouch) {
  Input::OnPointerMove(0, {30, 40});
  // Button 1 is fed through its own call and makes no touch, unlike a press of finger 0.
  Input::OnMouseButtonDown(1);
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(30, 40));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
  Input::OnMouseButtonUp(1);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, TextAndScrollBelongToTheFrameTheyArrive) {
  Input::OnText("h");
  Input::OnText("\xc3\xa9");  // é
  // Within a frame scroll steps are summed, 1 + 2 = 3, and text is appended. The next frame starts
  // both from empty, even when nothing new arrives.
  Input::OnScroll({0, 1});
  Input::OnScroll({0, 2});
  Input::BeginFrame();
  EXPECT_EQ(Input::inputString(), "h\xc3\xa9");
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 3));
  Input::BeginFrame();
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));
}

TEST_F(InputTest, LosingFocusReleasesEverythingHeld) {
  Input::OnKeyDown(KeyCode::LeftShift);
  Input::OnPointerDown(0, {1, 1});
  Input::BeginFrame();
  // No key-up or pointer-up is sent here; the loss of focus alone must end both. The touch ends as
  // Canceled, not Ended, so it can be told from a finger lifted on purpose.
  Input::OnFocusLost();
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
  EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, ResetForgetsHeldAndQueuedInput) {
  Input::OnKeyDown(KeyCode::A);
  Input::OnPointerDown(1, {1, 1});
  Input::BeginFrame();
  // A and finger 1 are already applied while B is still queued, so the reset has to clear both
  // kinds of state. A surviving queue would press B in the next BeginFrame.
  Input::InjectKey(KeyCode::B);
  Input::Reset();
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::B));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, BadIndicesAndIdsAreLoggedNotFatal) {
  KelTest::LogCapture log;
  EXPECT_EQ(Input::GetTouch(3).fingerId, 0);
  Input::OnPointerDown(-4, {0, 0});
  Input::OnKeyDown(static_cast<KeyCode>(9999));
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);
  // Three bad calls so far, three problems: the touch index, the negative finger and the key code.
  // The two queries below come after this count, so only their false results are checked.
  EXPECT_EQ(log.Problems().size(), 3u);
  EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(9999)));
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, KeyNamesForLogs) {
  EXPECT_EQ(Platform::KeyName(KeyCode::Escape), "Escape");
  EXPECT_EQ(Platform::KeyName(KeyCode::Q), "Q");
  EXPECT_EQ(Platform::KeyName(KeyCode::Alpha7), "Alpha7");
  EXPECT_EQ(Platform::KeyName(KeyCode::F12), "F12");
  EXPECT_EQ(Platform::KeyName(static_cast<KeyCode>(200)), "Unknown");
}

TEST_F(InputTest, TheObserverSeesEachEventInTheFrameItAppliesAndBlockedLiveInputIsDropped) {
  std::vector<std::pair<int, Platform::InputEvent>> seen;
  int frame = 0;
  // frame is captured by reference, so each event is tagged with the frame in which the observer
  // is called, not the one in which it was queued.
  Input::SetObserver([&](const Platform::InputEvent& e) { seen.emplace_back(frame, e); });
  Input::OnKeyDown(KeyCode::Escape);
  Input::OnKeyUp(KeyCode::Escape);  // waits: the key changed this frame
  Input::OnPointerDown(0, {10.0f, 20.0f});
  // Assigns the outer frame instead of declaring its own, since the observer reads that one. A
  // call made while the events were being queued would have been tagged 0.
  for (frame = 1; frame <= 2; ++frame)
    Input::BeginFrame();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, 1);
  EXPECT_EQ(seen[0].second.kind, Platform::InputEventKind::KeyDown);
  EXPECT_EQ(seen[0].second.id, static_cast<int>(KeyCode::Escape));
  EXPECT_EQ(seen[1].first, 2);  // held back with everything queued after it
  EXPECT_EQ(seen[1].second.kind, Platform::InputEventKind::KeyUp);
  EXPECT_EQ(seen[2].first, 2);
  EXPECT_EQ(seen[2].second.position, glm::vec2(10.0f, 20.0f));

  // A playback: the window and injections are not heard, the recording is.
  seen.clear();
  Input::SetLiveInputBlocked(true);
  Input::OnKeyDown(KeyCode::A);
  Input::InjectTap({1.0f, 1.0f});
  Platform::InputEvent recorded;
  recorded.kind = Platform::InputEventKind::KeyDown;
  recorded.id = static_cast<int>(KeyCode::B);
  Input::Play(recorded);
  frame = 3;
  Input::BeginFrame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second, recorded);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  // Had the tap got through, the pointer could be at (1, 1).
  EXPECT_EQ(Input::mousePosition(), glm::vec2(10.0f, 20.0f));  // the held press, not the tap
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

}  // namespace
