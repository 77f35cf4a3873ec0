// Text entry: a tap starts editing, typed text and keys edit it within its limits, Enter or a
// tap elsewhere ends it.
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using KelTest::kScreenCentre;
using Platform::Input;
using Platform::InputField;
using Platform::KeyCode;

namespace {

// Drives an input field all the way from injected taps, text and keys to its text, caret and
// events. The fixture builds one field with a text and a placeholder, and logs value changes and
// ends of editing in `changes` and `ends` for the tests to compare. Type and Key queue their input
// and then run frames, because the loop applies queued input at the start of a frame. A test has
// to focus the field first, as typing into an unfocused one changes nothing.
class InputFieldInteractionTest : public KelTest::InteractionFixture {
 protected:
  InputFieldInteractionTest() {
    Platform::Canvas& canvas = MakeCanvas();
    Platform::Image& box = MakeImage(canvas.transform(), "CodeInput", kScreenCentre, {300, 60});
    text = &MakeElement(box.transform(), "Text", kScreenCentre, {280, 50})
                .AddComponent<Platform::Text>();
    placeholder = &MakeImage(box.transform(), "Placeholder", kScreenCentre, {280, 50});
    // The placeholder covers the middle of the box, where the tests tap, so it is kept out of the
    // raycast.
    placeholder->raycastTarget = false;
    field = &box.gameObject().AddComponent<InputField>();
    field->textComponent = Platform::Ref<Platform::Text>(text);
    field->placeholder = Platform::Ref<Platform::Graphic>(placeholder);
    field->onValueChanged.Subscribe([this](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.Subscribe([this](const std::string& t) { ends.push_back(t); });
    // Far enough away for a tap here to miss the box: the box spans y 470 to 530, this image 750
    // to 850. It carries no control, so tapping it leaves nothing selected.
    MakeImage(canvas.transform(), "Elsewhere", kScreenCentre + glm::vec2(0, 300));
    Frame();
  }

  void Type(const std::string& utf8) {
    Input::InjectText(utf8);
    Frame();
  }
  void Key(KeyCode key) {
    Input::InjectKey(key);
    Frame(2);
  }

  InputField* field = nullptr;
  Platform::Text* text = nullptr;
  Platform::Image* placeholder = nullptr;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
};

TEST_F(InputFieldInteractionTest, ATapStartsEditingAndEnterEndsIt) {
  EXPECT_TRUE(placeholder->enabled());
  Type("ignored");
  EXPECT_EQ(field->text(), "") << "typing before the field is selected";

  EXPECT_EQ(InputField::Focused(), nullptr);
  Tap(kScreenCentre);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(InputField::Focused(), field);
  EXPECT_EQ(events().currentSelectedGameObject(), &field->gameObject());
  Type("ab");
  Type("c");
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(text->text, "abc");
  EXPECT_FALSE(placeholder->enabled());
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->text(), "ab");
  // One entry per injected string, not per character: "ab" is reported once, and the backspace
  // adds the third entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abc", "ab"}));

  Key(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(InputField::Focused(), nullptr);
  EXPECT_EQ(ends, (std::vector<std::string>{"ab"}));
  Type("z");
  EXPECT_EQ(field->text(), "ab");
}

TEST_F(InputFieldInteractionTest, ATapElsewhereEndsEditing) {
  Tap(kScreenCentre);
  Type("x");
  Tap(kScreenCentre + glm::vec2(0, 300));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(events().currentSelectedGameObject(), nullptr);
  EXPECT_EQ(ends, (std::vector<std::string>{"x"}));
  Tap(kScreenCentre);
  EXPECT_TRUE(field->isFocused()) << "and a tap on it starts again";
}

TEST_F(InputFieldInteractionTest, ANonInteractableFieldCannotBeEdited) {
  field->setInteractable(false);
  Tap(kScreenCentre);
  EXPECT_FALSE(field->isFocused());
  // Activation from code has to be refused as well, not just the tap.
  field->ActivateInputField();
  EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldInteractionTest, TheCaretMovesAndEditsInPlace) {
  Tap(kScreenCentre);
  Type("héllo");  // code points, not bytes
  EXPECT_EQ(field->caretPosition(), 5);
  // From 5, two steps left put the caret at 3, between the two l's, so Backspace removes index 2.
  Key(KeyCode::LeftArrow);
  Key(KeyCode::LeftArrow);
  Key(KeyCode::Backspace);  // the first l
  EXPECT_EQ(field->text(), "hélo");
  Key(KeyCode::Home);
  Type(">");
  Key(KeyCode::End);
  Key(KeyCode::Delete);  // nothing after the caret
  Type("!");
  EXPECT_EQ(field->text(), ">hélo!");
  // Six code points; é takes two bytes in UTF-8, so a byte count would give 7.
  EXPECT_EQ(field->caretPosition(), 6);
}

TEST_F(InputFieldInteractionTest, LimitsAndContentTypesFilterWhatIsTyped) {
  struct Case {
    InputField::ContentType type;
    int limit;
    std::vector<std::string> typed;
    std::string expected;
  };
  using T = InputField::ContentType;
  // A limit of 0 means no limit, and a string that runs over a limit is cut, not refused. A minus
  // counts only at the start and a decimal keeps only its first point, so "-1.2.5" becomes
  // "-1.25".
  const std::vector<Case> cases = {
      {T::Standard, 4, {"ab", "cdef"}, "abcd"},
      {T::Standard, 0, {"a b-1"}, "a b-1"},
      {T::IntegerNumber, 0, {"-1a2.5", "-"}, "-125"},
      {T::DecimalNumber, 0, {"-1.2.5", ",x"}, "-1.25"},
      {T::DecimalNumber, 3, {"12.5"}, "12."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The previous case left the field focused. Ending that edit first lets the tap below start a
    // new one under the new type and limit, from empty text.
    field->DeactivateInputField();
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->SetTextWithoutNotify("");
    Tap(kScreenCentre);
    ASSERT_TRUE(field->isFocused());
    for (const std::string& t : c.typed)
      Type(t);
    EXPECT_EQ(field->text(), c.expected);
  }
  // Text set from code follows the same rules.
  field->contentType = T::IntegerNumber;
  field->characterLimit = 3;
  // Characters the type rejects don't use up the limit: x is dropped, and 9, 8 and 7 fill the
  // three places.
  field->setText("9x87654");
  EXPECT_EQ(field->text(), "987");
}

TEST_F(InputFieldInteractionTest, AFocusedFieldShowsABlinkingCaretInsideTheText) {
  Tap(kScreenCentre);
  Platform::Transform* caret = text->transform().Find("Caret");
  ASSERT_NE(caret, nullptr);
  // Blinking switches the caret object's active state, so both states must turn up during the
  // loop; their order and timing aren't checked.
  bool seenOn = false, seenOff = false;
  for (int i = 0; i < 90; ++i) {  // 1.5 s: more than one blink
    Frame();
    (caret->gameObject().activeSelf() ? seenOn : seenOff) = true;
  }
  EXPECT_TRUE(seenOn);
  EXPECT_TRUE(seenOff);

  field->caretBlinkRate = 0.0f;  // steady from here on
  Type("wide text");
  Frame();
  EXPECT_TRUE(caret->gameObject().activeSelf());
  const float before = caret->localPosition.x;
  Type("m");
  Frame();
  EXPECT_GT(caret->localPosition.x, before) << "the caret follows the text";
  Key(KeyCode::Home);
  EXPECT_LT(caret->localPosition.x, before);
  Key(KeyCode::Return);
  EXPECT_FALSE(caret->gameObject().activeSelf());
}

}  // namespace
