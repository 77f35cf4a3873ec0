// The forced-update cover in both languages on a short and a tall phone: every text of it is
// drawn whole inside its own rectangle, nothing cut or spilling out.
#include <string>

#include <gtest/gtest.h>

#include "../GameContentFixture.h"
#include "framework/localization/LocalKit.h"
#include "game/config/Languages.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/Screen.h"
#include "services/config/Config.h"
#include "services/ui/Popup_Loading.h"

namespace {

// The width is fixed at 540 in the test. The language is the index handed to `Languages::Choose`,
// 0 being labelled English and 1 Persian in the test names.
struct CoverCase {
  int height;
  int language;
};

class UpdateCoverTest : public KelTest::GameContentFixture,
                        public ::testing::WithParamInterface<CoverCase> {
 protected:
  UpdateCoverTest() {
    StartGame<Corvix::GameManager>();
    Corvix::LocalKit::OnRuntimeInitialize();
  }
  // Puts back the usual height, since the size is set statically and could carry over into later
  // tests.
  ~UpdateCoverTest() override { Platform::Screen::Set(540, 960, 160.0f); }
};

/// Code points that draw something: not blanks and not line breaks.
size_t Visible(const std::u32string& text) {
  size_t n = 0;
  for (const char32_t c : text)
    n += c != U' ' && c != U'\n' && c != U'\u00A0';
  return n;
}

TEST_P(UpdateCoverTest, EveryTextFitsItsBox) {
  const CoverCase c = GetParam();
  // Size, language and update mode are all in place before the cover is shown, so it is laid out
  // for this case from the start.
  Platform::Screen::Set(540, c.height, 160.0f);
  ASSERT_TRUE(Kel::Languages::Choose(c.language));
  Infrastructure::Config::Update().mode = Infrastructure::Model::Update::Mode::Force;
  Loading::Show();
  StepSeconds(1.0);
  Popup_Loading* cover = Popup_Loading::instance();
  ASSERT_NE(cover, nullptr);
  ASSERT_TRUE(cover->updateObject && cover->updateObject->activeInHierarchy());

  int texts = 0;
  for (Platform::Text* text : cover->updateObject->GetComponentsInChildren<Platform::Text>()) {
    ++texts;
    SCOPED_TRACE(text->gameObject().name() + ": " + text->text);
    const Platform::TextLayoutResult& layout = text->Layout();
    // Leaves out the same blanks as `Visible`, so the two counts agree only when no visible
    // character was dropped, for instance by cutting the text short.
    size_t drawn = 0;
    for (const Platform::TextGlyphQuad& g : layout.glyphs)
      drawn += g.codepoint != U' ' && g.codepoint != U'\n' && g.codepoint != U'\u00A0';
    EXPECT_EQ(drawn, Visible(Platform::DecodeUtf8(text->text))) << "glyphs left out";
    // The layout's size is compared with the element's own local rectangle, with half a unit
    // allowed for rounding.
    const Platform::Rect r = text->gameObject().rectTransform()->rect();
    EXPECT_LE(layout.width, r.width + 0.5f) << "wider than its box";
    EXPECT_LE(layout.height, r.height + 0.5f) << "taller than its box";
  }
  // The exact count also keeps the test from passing when the loop finds no text at all.
  EXPECT_EQ(texts, 3) << "heading, message and the button's title";
}

INSTANTIATE_TEST_SUITE_P(Phones, UpdateCoverTest,
                         ::testing::Values(CoverCase{960, 0}, CoverCase{960, 1}, CoverCase{1170, 0},
                                           CoverCase{1170, 1}),
                         [](const auto& info) {
                           // Height and language together make each name unique, as in
                           // "960English" and "1170Persian".
                           return std::to_string(info.param.height) +
                                  (info.param.language == 0 ? "English" : "Persian");
                         });

}  // namespace
