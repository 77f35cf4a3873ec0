// Shaping for a renderer that draws code points left to right: contextual forms, ligatures,
// digits, mirrored brackets and the visual order of mixed lines. Every expected string is in
// visual order, leftmost character first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/localization/PersianTextUI.h"
#include "framework/localization/UIPersianInputField.h"
#include "platform/input/Input.h"
#include "platform/prefab/Prefab.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::PersianTextUI;
using CharType = PersianTextUI::CharType;

// One row of the shaping tables. The input is in logical order, as typed, while the expected
// string is in visual order, so right-to-left rows read reversed against each other.
struct ShapeCase {
  const char* what;
  std::u32string input;
  bool rightToLeft;
  std::u32string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ShapeCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.what;
}

// Needs no state of its own: ShapeText is static, and every table below feeds the single TEST_P.
class PersianShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PersianShapeTest, GivesTheVisualOrderWithContextualForms) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(PersianTextUI::ShapeText(c.input, c.rightToLeft), c.expected) << c.what;
}

// Letters alone, then three in a row: the first initial, the middle medial, the last final; a
// right-to-left word reads from the right, so the initial form ends up rightmost.
INSTANTIATE_TEST_SUITE_P(
    LetterForms, PersianShapeTest,
    ::testing::Values(
        ShapeCase{"beh isolated", U"\u0628", true, U"\uFE8F"},
        ShapeCase{"beh initial final", U"\u0628\u0628", true, U"\uFE90\uFE91"},
        ShapeCase{"beh medial", U"\u0628\u0628\u0628", true, U"\uFE90\uFE92\uFE91"},
        ShapeCase{"peh isolated", U"\u067E", true, U"\uFB56"},
        ShapeCase{"peh forms", U"\u067E\u067E\u067E", true, U"\uFB57\uFB59\uFB58"},
        ShapeCase{"tcheh isolated", U"\u0686", true, U"\uFB7A"},
        ShapeCase{"tcheh forms", U"\u0686\u0686\u0686", true, U"\uFB7B\uFB7D\uFB7C"},
        ShapeCase{"gaf isolated", U"\u06AF", true, U"\uFB92"},
        ShapeCase{"gaf forms", U"\u06AF\u06AF\u06AF", true, U"\uFB93\uFB95\uFB94"},
        ShapeCase{"keheh isolated", U"\u06A9", true, U"\uFB8E"},
        ShapeCase{"keheh forms", U"\u06A9\u06A9\u06A9", true, U"\uFB8F\uFB91\uFB90"},
        ShapeCase{"farsi yeh isolated", U"\u06CC", true, U"\uFBFC"},
        ShapeCase{"farsi yeh forms", U"\u06CC\u06CC\u06CC", true, U"\uFBFD\uFBFF\uFBFE"},
        ShapeCase{"ain forms", U"\u0639\u0639\u0639", true, U"\uFECA\uFECC\uFECB"},
        ShapeCase{"heh forms", U"\u0647\u0647\u0647", true, U"\uFEEA\uFEEC\uFEEB"},
        // Right-joining letters take the final form after a joining letter and never join
        // what follows them.
        ShapeCase{"dal isolated", U"\u062F", true, U"\uFEA9"},
        ShapeCase{"dal final", U"\u0628\u062F", true, U"\uFEAA\uFE91"},
        ShapeCase{"dal first", U"\u062F\u0628", true, U"\uFE8F\uFEA9"},
        ShapeCase{"dal inside", U"\u0628\u062F\u0628", true, U"\uFE8F\uFEAA\uFE91"},
        ShapeCase{"reh final", U"\u0628\u0631", true, U"\uFEAE\uFE91"},
        ShapeCase{"waw final", U"\u0628\u0648", true, U"\uFEEE\uFE91"},
        ShapeCase{"alef final", U"\u0628\u0627", true, U"\uFE8E\uFE91"},
        ShapeCase{"alef madda final", U"\u0628\u0622", true, U"\uFE82\uFE91"},
        ShapeCase{"jeh isolated", U"\u0698", true, U"\uFB8A"},
        ShapeCase{"jeh final", U"\u0628\u0698", true, U"\uFB8B\uFE91"},
        ShapeCase{"alef after waw stays apart", U"\u0628\u0648\u0627", true, U"\uFE8D\uFEEE\uFE91"},
        // Non-joining characters cut the word on both sides.
        ShapeCase{"hamza", U"\u0628\u0621\u0628", true, U"\uFE8F\u0621\uFE8F"},
        ShapeCase{"arabic comma", U"\u0628\u060C\u0628", true, U"\uFE8F\u060C\uFE8F"},
        ShapeCase{"arabic semicolon", U"\u0628\u061B\u062F", true, U"\uFEA9\u061B\uFE8F"},
        ShapeCase{"a neutral joins nothing", U"\u0628-\u062F", true, U"\uFEA9-\uFE8F"},
        ShapeCase{"arabic yeh becomes persian yeh", U"\u0628\u064A", true, U"\uFBFD\uFE91"},
        ShapeCase{"arabic yeh alone", U"\u064A", true, U"\uFBFC"}));

// Lam followed by alef becomes one glyph, so the output is shorter than the input. In salam the
// seen is initial (FEB3), the pair takes its joined form (FEFC) because seen joins forward, and
// meem stays isolated (FEE1) because the ligature joins nothing after it; reversed, that gives
// FEE1 FEFC FEB3.
INSTANTIATE_TEST_SUITE_P(
    LamAlef, PersianShapeTest,
    ::testing::Values(
        ShapeCase{"alone", U"\u0644\u0627", true, U"\uFEFB"},
        ShapeCase{"after a joining letter", U"\u0628\u0644\u0627", true, U"\uFEFC\uFE91"},
        ShapeCase{"before a letter, which starts anew", U"\u0644\u0627\u0628", true,
                  U"\uFE8F\uFEFB"},
        ShapeCase{"salam", U"\u0633\u0644\u0627\u0645", true, U"\uFEE1\uFEFC\uFEB3"},
        ShapeCase{"lam alone", U"\u0644", true, U"\uFEDD"},
        // The table has no ligature for alef with madda: the two letters join normally.
        ShapeCase{"lam and alef madda", U"\u0644\u0622", true, U"\uFE82\uFEDF"},
        ShapeCase{"alef then lam", U"\u0627\u0644", true, U"\uFEDD\uFE8D"}));

// The non-joiner cuts the joining on both sides and then vanishes from the output. In the second
// row eight code points give seven glyphs: the yeh before the cut is final (FBFD), where without
// the cut it would be medial, and the khah after it starts anew as initial (FEA7).
INSTANTIATE_TEST_SUITE_P(
    NonJoiner, PersianShapeTest,
    ::testing::Values(ShapeCase{"splits two behs", U"\u0628\u200C\u0628", true, U"\uFE8F\uFE8F"},
                      ShapeCase{"mi-khaham", U"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
                                true, U"\uFEE2\uFEEB\uFE8D\uFEEE\uFEA7\uFBFD\uFEE3"},
                      ShapeCase{"removed from latin too", U"a\u200Cb", false, U"ab"}));

// ASCII digits turn into Persian ones in either direction, 0 to U+06F0 and so on up to 9. A number
// moves as a block: after a right-to-left word it goes to the left of the word, but 12 still reads
// 1 then 2 from left to right.
INSTANTIATE_TEST_SUITE_P(
    Digits, PersianShapeTest,
    ::testing::Values(ShapeCase{"every digit", U"0123456789", true,
                                U"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"},
                      ShapeCase{"in a left-to-right text", U"x10", false, U"x\u06F1\u06F0"},
                      ShapeCase{"a number after a word goes to its left", U"\u0633\u0637\u062D 12",
                                true, U"\u06F1\u06F2 \uFEA2\uFEC4\uFEB3"},
                      ShapeCase{"a number between words keeps its order",
                                U"\u0628\u0627 25 \u062A\u0627", true,
                                U"\uFE8E\uFE97 \u06F2\u06F5 \uFE8E\uFE91"},
                      ShapeCase{"persian digits stay as typed", U"\u0628 \u06F1\u06F2", true,
                                U"\u06F1\u06F2 \uFE8F"}));

// Runs are laid out from the right while a left-to-right run keeps its inner order. That is why
// Hello World stays readable to the left of the Persian word: the space between the two Latin
// words belongs to their run and does not split it.
INSTANTIATE_TEST_SUITE_P(
    MixedLines, PersianShapeTest,
    ::testing::Values(
        ShapeCase{"latin words after persian", U"\u0633\u0644\u0627\u0645 Hello World", true,
                  U"Hello World \uFEE1\uFEFC\uFEB3"},
        ShapeCase{"a latin word first", U"ok \u0633\u0644\u0627\u0645", true,
                  U"\uFEE1\uFEFC\uFEB3 ok"},
        ShapeCase{"a latin line with a number", U"Level 12", true, U"Level \u06F1\u06F2"},
        ShapeCase{"two persian words", U"\u0628\u0627 \u062A\u0627", true,
                  U"\uFE8E\uFE97 \uFE8E\uFE91"},
        ShapeCase{"a full stop ends up on the left", U"\u0633\u0644\u0627\u0645.", true,
                  U".\uFEE1\uFEFC\uFEB3"},
        ShapeCase{"a leading space ends up on the right", U" \u0628", true, U"\uFE8F "},
        ShapeCase{"a persian word in a left-to-right line", U"a \u0628\u062F b", false,
                  U"a \uFEAA\uFE91 b"},
        ShapeCase{"lines are reordered each on its own",
                  U"\u0628\u0627 \u062A\u0627\nLevel 12\n\u0633\u0644\u0627\u0645", true,
                  U"\uFE8E\uFE97 \uFE8E\uFE91\nLevel \u06F1\u06F2\n\uFEE1\uFEFC\uFEB3"},
        ShapeCase{"an empty line in between", U"\u0628\n\n\u062F", true, U"\uFE8F\n\n\uFEA9"}));

// In right-to-left text a bracket is both moved and mirrored, so a pair around a word looks
// unchanged. For f(x) the order reverses to ) x ( f, and swapping each bracket gives (x)f. Without
// the mirroring both brackets would face outwards.
INSTANTIATE_TEST_SUITE_P(
    Brackets, PersianShapeTest,
    ::testing::Values(
        ShapeCase{"parentheses around a persian word", U"(\u0633\u0644\u0627\u0645)", true,
                  U"(\uFEE1\uFEFC\uFEB3)"},
        ShapeCase{"square brackets", U"[\u0628]", true, U"[\uFE8F]"},
        ShapeCase{"guillemets", U"\u00AB\u0628\u062F\u00BB", true, U"\u00AB\uFEAA\uFE91\u00BB"},
        ShapeCase{"braces and angles", U"{\u0628}<\u062F>", true, U"<\uFEA9>{\uFE8F}"},
        ShapeCase{"left-to-right text keeps them", U"(a) [b] {c} <d>", false, U"(a) [b] {c} <d>"},
        // In right-to-left text a bracket belongs to the right-to-left flow, even around Latin.
        ShapeCase{"latin call in right-to-left text", U"f(x)", true, U"(x)f"}));

// Texts with nothing to shape must come back as they are, also when the direction is right to
// left. Empty input gives empty output, and a lone line feed survives with an empty line on either
// side of it.
INSTANTIATE_TEST_SUITE_P(
    Unchanged, PersianShapeTest,
    ::testing::Values(ShapeCase{"empty", U"", true, U""},
                      ShapeCase{"empty left to right", U"", false, U""},
                      ShapeCase{"only spaces", U"   ", true, U"   "},
                      ShapeCase{"only a line feed", U"\n", true, U"\n"},
                      ShapeCase{"latin", U"Hello, World!", false, U"Hello, World!"},
                      ShapeCase{"latin in right-to-left text", U"Hello, World!", true,
                                U"Hello, World!"},
                      ShapeCase{"latin lines", U"one two\nthree", true, U"one two\nthree"}));

// The UTF-8 overload must agree with the UTF-32 one. Byte lengths may change on the way: each
// ASCII digit of Level 12 takes one byte and its Persian form two.
TEST(PersianTextTest, Utf8InAndOut) {
  // Seen, lam, alef, meem in UTF-8; meem isolated, lam-alef joined, seen initial out.
  EXPECT_EQ(PersianTextUI::ShapeText(std::string("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"), true),
            "\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3");
  EXPECT_EQ(PersianTextUI::ShapeText(std::string("Level 12"), false), "Level \xDB\xB1\xDB\xB2");
  EXPECT_EQ(PersianTextUI::ShapeText(std::string(), true), "");
  // A character outside the basic plane stays whole and in left-to-right order.
  EXPECT_EQ(Platform::DecodeUtf8(PersianTextUI::ShapeText(
                std::string("\xD8\xA8 \xF0\x9F\x98\x80\xF0\x9F\x8F\x80"), true)),
            U"\U0001F600\U0001F3C0 \uFE8F");
}

// Each malformed piece becomes one U+FFFD and the rest is still shaped. The replacement joins
// nothing, so beh stays isolated, and since the stray byte came first in a right-to-left text it
// ends up on the right.
TEST(PersianTextTest, BadUtf8ReadsAsReplacementCharacters) {
  // A stray byte before beh, and a lead byte cut short at the end.
  EXPECT_EQ(Platform::DecodeUtf8(PersianTextUI::ShapeText(std::string("\xFF\xD8\xA8"), true)),
            U"\uFE8F\uFFFD");
  EXPECT_EQ(Platform::DecodeUtf8(PersianTextUI::ShapeText(std::string("ab\xD8"), false)),
            U"ab\uFFFD");
  EXPECT_EQ(Platform::DecodeUtf8(PersianTextUI::ToUtf8(U"a\xD800")), U"a\uFFFD");
}

TEST(PersianTextTest, CharacterTypes) {
  struct Case {
    char32_t c;
    bool textRightToLeft;
    CharType expected;
  };
  // Only brackets and guillemets change type with the direction of the text; letters keep theirs.
  // Digits count as left-to-right even in their Persian form, which keeps a number's inner order.
  // The comma and the tab are left-to-right too, unlike the full stop, which is neutral, and the
  // space, which has a type of its own.
  const Case cases[] = {
      {U' ', true, CharType::Space},    {U'.', true, CharType::Neutral},
      {U'"', false, CharType::Neutral}, {U'\n', true, CharType::Neutral},
      {0x0628, false, CharType::RTL},   {0x0621, false, CharType::RTL},
      {0xFEFB, false, CharType::RTL},   {U'7', true, CharType::LTR},
      {0x06F7, true, CharType::LTR},    {0x200C, true, CharType::LTR},
      {U'a', true, CharType::LTR},      {U'(', true, CharType::RTL},
      {U'(', false, CharType::LTR},     {0x00BB, true, CharType::RTL},
      {U',', true, CharType::LTR},      {U'\t', true, CharType::LTR},
  };
  for (const Case& c : cases) {
    // Prints the code point in hex, since many of the characters tested are invisible or hard to
    // tell apart in a log.
    EXPECT_EQ(PersianTextUI::GetCharType(c.c, c.textRightToLeft), c.expected)
        << std::hex << static_cast<uint32_t>(c.c) << " rtl " << c.textRightToLeft;
  }
}

// A join needs consent from both sides: the earlier letter must join forward and the later one
// backward. Beh does both, dal only backward, and the lam-alef ligature does not join forward,
// which is why a letter after it starts anew.
TEST(PersianTextTest, JoiningFlagsOfTheTable) {
  EXPECT_TRUE(PersianTextUI::JoinsNext(0x0628));
  EXPECT_TRUE(PersianTextUI::JoinsPrevious(0x0628));
  EXPECT_FALSE(PersianTextUI::JoinsNext(0x062F));
  EXPECT_TRUE(PersianTextUI::JoinsPrevious(0x062F));
  EXPECT_FALSE(PersianTextUI::JoinsNext(0xFEFB));
  EXPECT_FALSE(PersianTextUI::JoinsPrevious(0x0621));
  EXPECT_FALSE(PersianTextUI::JoinsPrevious(U'5'));
  EXPECT_FALSE(PersianTextUI::JoinsNext(U'a'));
  // Zero stands for no neighbour, as at either end of a text, and must never cause a join. The
  // GetGlyph calls for the bracket pass it on both sides.
  EXPECT_FALSE(PersianTextUI::JoinsNext(0));
  EXPECT_FALSE(PersianTextUI::IsRightToLeftOrdered(U'5', true));
  // Mirroring depends only on the direction passed in: the same bracket is swapped in
  // right-to-left text and kept in left-to-right text.
  EXPECT_EQ(PersianTextUI::GetGlyph(U')', 0, 0, true), U'(');
  EXPECT_EQ(PersianTextUI::GetGlyph(U')', 0, 0, false), U')');
  // Beh between beh and dal is medial, since the first joins forward and dal joins backward. This
  // also pins the argument order as previous, then next: with the two swapped, dal would come
  // first, join nothing forward, and leave beh initial (FE91).
  EXPECT_EQ(PersianTextUI::GetGlyph(0x0628, 0x0628, 0x062F, false), 0xFE92);
}

// Two separate rules: tokens are the smaller pieces, runs the larger ones built across spaces. A
// neutral may stick to a letter in both, but a space never shares a token with another type.
TEST(PersianTextTest, CompatibleTypes) {
  using T = CharType;
  // Tokens: the same type, or a neutral next to anything but a space.
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForToken(T::RTL, T::RTL));
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForToken(T::Neutral, T::LTR));
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForToken(T::RTL, T::Neutral));
  EXPECT_FALSE(PersianTextUI::CharTypesCompatibleForToken(T::Neutral, T::Space));
  EXPECT_FALSE(PersianTextUI::CharTypesCompatibleForToken(T::Space, T::Neutral));
  EXPECT_FALSE(PersianTextUI::CharTypesCompatibleForToken(T::RTL, T::LTR));
  EXPECT_FALSE(PersianTextUI::CharTypesCompatibleForToken(T::LTR, T::Space));
  // Runs: spaces only with spaces, neutrals with anything, strong types with their own or weak.
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForRun(T::Space, T::Space));
  // The order of the arguments matters for runs: one that began with a space takes nothing but
  // spaces, whereas a strong run may take a space in, as the check on LTR with Space shows.
  EXPECT_FALSE(PersianTextUI::CharTypesCompatibleForRun(T::Space, T::Neutral));
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForRun(T::Neutral, T::RTL));
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForRun(T::LTR, T::Space));
  EXPECT_TRUE(PersianTextUI::CharTypesCompatibleForRun(T::RTL, T::Neutral));
  EXPECT_FALSE(PersianTextUI::CharTypesCompatibleForRun(T::RTL, T::LTR));
}

// The index is read and moved on by each call, and the last argument is an output. The five
// characters split into the two letters, the space, and the stop with x, so the index goes 0, 2,
// 3, 5. The space is compatible with the letters' run, but being at its end it is handed to the
// next call.
TEST(PersianTextTest, RunsHandTrailingSpacesAndNeutralsOn) {
  const std::u32string text = U"\u0628\u062F .x";
  size_t index = 0;
  bool rtl = false;
  EXPECT_EQ(PersianTextUI::GetNextRun(text, index, true, rtl), U"\u0628\u062F");
  EXPECT_TRUE(rtl);
  EXPECT_EQ(PersianTextUI::GetNextRun(text, index, true, rtl), U" ");
  EXPECT_TRUE(rtl) << "spaces take the text's direction";
  EXPECT_EQ(PersianTextUI::GetNextRun(text, index, true, rtl), U".x");
  EXPECT_FALSE(rtl) << "leading neutrals take the first strong character's direction";
  EXPECT_EQ(index, text.size());
}

// ---- the live input field ----------------------------------------------------------------------

class PersianInputFieldTest : public KelTest::UiFixture {
 protected:
  // Builds a field with its label and then the shaper, in that order. The label's position, pivot,
  // colour, size and alignment are set before the shaper is added, because the shaper's copy is
  // compared with them and the label's own colour is wiped.
  PersianInputFieldTest() {
    Platform::GameObject& box = Platform::GameObject::CreateUI("NameInput", &canvas().transform());
    box.rectTransform()->sizeDelta = {400.0f, 80.0f};
    Platform::GameObject& label = Platform::GameObject::CreateUI("Text", &box.transform());
    label.rectTransform()->sizeDelta = {380.0f, 60.0f};
    label.rectTransform()->setAnchoredPosition({5.0f, -3.0f});
    label.rectTransform()->pivot = {0.0f, 1.0f};
    text = &label.AddComponent<Platform::Text>();
    text->color = Platform::Color{0.1f, 0.2f, 0.3f, 1.0f};
    text->fontSize = 31;
    text->alignment = Platform::TextAnchor::MiddleRight;
    field = &box.AddComponent<Platform::InputField>();
    // This link must exist before the frame below; a shaper whose field has no text component only
    // warns and turns itself off.
    field->textComponent = Platform::Ref<Platform::Text>(text);
    shaper = &box.AddComponent<Corvix::UIPersianInputField>();
    // Lets the new components start; the tests rely on the shaped copy existing from here on.
    Frame();
  }

  // Borrowed pointers to components on objects under the canvas; the fixture never deletes them.
  Platform::InputField* field = nullptr;
  Platform::Text* text = nullptr;
  Corvix::UIPersianInputField* shaper = nullptr;
};

TEST_F(PersianInputFieldTest, DrawsAShapedCopyOverTheInvisibleFieldText) {
  Platform::Text* copy = shaper->inputText();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(shaper->inputField(), field);
  EXPECT_NE(copy, text);
  // With the same parent, size, anchored position and pivot, the copy lies exactly over the
  // field's own text.
  EXPECT_EQ(copy->transform().parent(), text->transform().parent());
  EXPECT_EQ(copy->rectTransform()->sizeDelta, text->rectTransform()->sizeDelta);
  EXPECT_EQ(copy->rectTransform()->anchoredPosition(), text->rectTransform()->anchoredPosition());
  EXPECT_EQ(copy->rectTransform()->pivot, text->rectTransform()->pivot);
  EXPECT_EQ(copy->fontSize, 31);
  EXPECT_EQ(copy->alignment, Platform::TextAnchor::MiddleRight);
  EXPECT_EQ(copy->color, (Platform::Color{0.1f, 0.2f, 0.3f, 1.0f}));
  // The copy covers the field, so it must let pointer events through to what lies beneath.
  EXPECT_FALSE(copy->raycastTarget);
  // Alpha zero hides the field's own text while it goes on holding what is typed. The copy has the
  // visible colour, so the colour must be taken before it is cleared.
  EXPECT_EQ(text->color, (Platform::Color{0.0f, 0.0f, 0.0f, 0.0f}));

  // Trimmed, double quotes as apostrophes, shaped right to left.
  field->setText("  \"\xD8\xA8\"  ");
  EXPECT_EQ(Platform::DecodeUtf8(copy->text), U"'\uFE8F'");
  // Clearing the field has to clear the copy as well, or the old text would stay on screen.
  field->setText("");
  EXPECT_EQ(copy->text, "");
}

TEST_F(PersianInputFieldTest, TypingUpdatesTheShapedCopy) {
  // Typed text goes to the active field, so it is activated and given a frame before anything is
  // injected.
  field->ActivateInputField();
  Frame();
  // Beh, then alef after it: the beh turns initial and the alef joins it.
  Platform::Input::InjectText("\xD8\xA8");
  Frame();
  EXPECT_EQ(Platform::DecodeUtf8(shaper->inputText()->text), U"\uFE8F");
  // The whole text is shaped again on each change: the beh already shown turns from FE8F into
  // FE91, which appending a glyph for the new letter alone could not do.
  Platform::Input::InjectText("\xD8\xA7");
  Frame();
  EXPECT_EQ(field->text(), "\xD8\xA8\xD8\xA7");
  EXPECT_EQ(Platform::DecodeUtf8(shaper->inputText()->text), U"\uFE8E\uFE91");
  EXPECT_EQ(text->text, field->text()) << "the field's own text stays logical";
}

// The text is changed while the shaper is off and without a notification, so the copy stays empty.
// Enabling must therefore read the field itself; lam and alef then show as the single ligature.
TEST_F(PersianInputFieldTest, ShowsTheFieldsTextWhenEnabled) {
  shaper->setEnabled(false);
  field->SetTextWithoutNotify("\xD9\x84\xD8\xA7");
  EXPECT_EQ(shaper->inputText()->text, "");
  shaper->setEnabled(true);
  EXPECT_EQ(Platform::DecodeUtf8(shaper->inputText()->text), U"\uFEFB");
}

using PersianInputFieldSetupTest = KelTest::UiFixture;

// Builds everything from the node, so this fixture alias brings only the canvas and no ready-made
// field.
TEST_F(PersianInputFieldSetupTest, ComesFromAPrefabNodeShowingTheFieldsText) {
  Corvix::RegisterModule();
  // The field refers by name to a child that the node declares further down, so the link can be
  // made only once that child exists.
  const Platform::Json node = {
      {"name", "NameInput"},
      {"rect", {{"size", {{"x", 400}, {"y", 80}}}}},
      {"components",
       {{{"component", "InputField"}, {"textComponent", {{"ref", "Text"}}}, {"text", "\xD8\xA8"}},
        {{"component", "Corvix.UIPersianInputField"}}}},
      {"children", {{{"name", "Text"}, {"components", {{{"component", "Text"}}}}}}}};
  Platform::GameObject* box = Platform::InstantiateNode(node, &canvas().transform(), "test");
  ASSERT_NE(box, nullptr);
  auto* shaper = box->GetComponent<Corvix::UIPersianInputField>();
  ASSERT_NE(shaper, nullptr);
  ASSERT_NE(shaper->inputText(), nullptr);
  // Neither a frame nor a setText call comes before this, so the text given in the node is already
  // shaped when InstantiateNode returns.
  EXPECT_EQ(Platform::DecodeUtf8(shaper->inputText()->text), U"\uFE8F");
  EXPECT_EQ(shaper->inputText()->transform().parent(), &box->transform());
}

// Covers both missing halves: no InputField on the object at all, and one whose textComponent is
// unset. Neither may crash; each shaper disables itself and never makes a copy.
TEST_F(PersianInputFieldSetupTest, WithoutAFieldOrItsTextItWarnsAndTurnsOff) {
  KelTest::LogCapture log;
  Platform::GameObject& bare = Platform::GameObject::CreateUI("Bare", &canvas().transform());
  auto& alone = bare.AddComponent<Corvix::UIPersianInputField>();
  Platform::GameObject& textless =
      Platform::GameObject::CreateUI("Textless", &canvas().transform());
  textless.AddComponent<Platform::InputField>();
  auto& blind = textless.AddComponent<Corvix::UIPersianInputField>();
  Frame();
  EXPECT_FALSE(alone.enabled());
  EXPECT_FALSE(blind.enabled());
  EXPECT_EQ(alone.inputText(), nullptr);
  EXPECT_EQ(blind.inputText(), nullptr);
  // Comparing the whole list fixes one line per object, in the order in which they were created,
  // and nothing else logged.
  EXPECT_EQ(log.Problems(), (std::vector<std::string>{"Can't find objects in Bare",
                                                      "Can't find objects in Textless"}));
}

}  // namespace
