// The language tables: look-up by key and language, string files loaded in id order with the
// later one winning, the remembered language, and the localised text components that redisplay
// when it changes.
#include "framework/localization/LocalKit.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/localization/LocalText.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::LocalKit;
using Corvix::LocalTextUi;

// Tests that need only a table call LoadFromJson directly; those about files, ids or start-up go
// through StartWith, which replaces the engine and therefore has to come before any text is made.
class LocalKitTest : public KelTest::UiFixture {
 protected:
  LocalKitTest() { Corvix::RegisterModule(); }

  /// String files under a resource root of their own, the catalogue built over them, and the
  /// start-up step run on them.
  void StartWith(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, text] : files) {
      const auto file = root_.path() / path;
      // An ofstream does not create folders, so LocalKit/More must exist before Win_3.json can be
      // opened in it.
      std::filesystem::create_directories(file.parent_path());
      // The temporary stream closes at the end of this statement, so the contents are on disk
      // before the catalogue is built.
      std::ofstream(file) << text;
    }
    ASSERT_TRUE(Platform::WriteResourceIndex(root_.path(), root_.path()));
    auto options = DefaultOptions();
    // The scratch root is listed together with the regular resources, so those stay available to
    // the restarted UI.
    options.resourceRoots = {root_.path(), KEL_RESOURCES};
    RestartUi(options);
    // The constructor registered the module before this restart, so it is registered again before
    // the strings are loaded.
    Corvix::RegisterModule();
    LocalKit::OnRuntimeInitialize();
  }

  LocalTextUi& MakeText(const std::string& key) {
    Platform::GameObject& object = Platform::GameObject::CreateUI("Label", &canvas().transform());
    object.rectTransform()->sizeDelta = {600.0f, 80.0f};
    auto& text = object.AddComponent<Platform::Text>();
    text.fontSize = 40;
    auto& local = object.AddComponent<LocalTextUi>();
    local.displayText = &text;
    local.stringKey = key;
    // The target and key are set after AddComponent, so the component is switched off and on to go
    // through enabling once more with both in place.
    local.setEnabled(false);
    local.setEnabled(true);
    return local;
  }

  KelTest::ScratchFolder root_;
};

TEST_F(LocalKitTest, AKeyReadsInTheCurrentLanguageAndAsItselfWhenThereIsNone) {
  ASSERT_TRUE(LocalKit::LoadFromJson(R"({"play": ["PLAY", "بازی"]})", "test"));
  struct Case {
    int language;
    const char* key;
    std::string expected;
  };
  // The entry has texts for languages 0 and 1. Index 2 lies past its end and -1 before its start,
  // and both give the key back, just as an unknown key does.
  for (const Case& c : {Case{0, "play", "PLAY"}, Case{1, "play", "بازی"}, Case{2, "play", "play"},
                        Case{-1, "play", "play"}, Case{0, "unknown", "unknown"}}) {
    LocalKit::SetLanguageIndex(c.language, c.language == 1);
    EXPECT_EQ(LocalKit::Get(c.key), c.expected) << c.language << " " << c.key;
  }
  // Get answers with the key when it finds no text, so only Exist can tell a missing entry from
  // one whose text equals its key.
  EXPECT_TRUE(LocalKit::Exist("play"));
  EXPECT_FALSE(LocalKit::Exist("unknown"));
}

TEST_F(LocalKitTest, StringFilesLoadInIdOrderAndBadOnesAreSkipped) {
  // The files are listed out of order on purpose: the number at the end of the name decides. Three
  // of them hold title; Broken_4 has the largest id of these but does not parse, so Menu_2 wins
  // over Base_1.
  StartWith({{"LocalKit/Menu_2.json", R"({"title": ["Second"], "menu": ["Menu"]})"},
             {"LocalKit/Base_1.json", R"({"title": ["First", "Persian"], "only": ["Kept"]})"},
             {"LocalKit/More/Win_3.json", R"({"win": ["Win", 7], "lose": ["Lose"]})"},
             {"LocalKit/Broken_4.json", R"({"title": ["Broken")"},
             {"Other/Texts_5.json", R"({"other": ["Elsewhere"]})"}});
  KelTest::LogCapture log;  // the log of this engine
  // StartWith has already run this step, but before the capture existed. Running it again logs the
  // problems where they can be read and must end in the same tables.
  LocalKit::OnRuntimeInitialize();
  EXPECT_EQ(LocalKit::Get("title"), "Second") << "the larger id wins";
  // Menu_2 gives title a single text, so language 1 has none, and the Persian text from Base_1
  // must not show through.
  LocalKit::SetLanguageIndex(1, true);
  EXPECT_EQ(LocalKit::Get("title"), "title") << "the whole entry is replaced";
  LocalKit::SetLanguageIndex(0, false);
  EXPECT_EQ(LocalKit::Get("only"), "Kept");
  EXPECT_EQ(LocalKit::Get("lose"), "Lose") << "subfolders load too";
  EXPECT_FALSE(LocalKit::Exist("win")) << "a list with a non-text is skipped";
  EXPECT_FALSE(LocalKit::Exist("other")) << "only the kit's folder";
  // Looks for a line naming the broken file without fixing how many problems are logged in all.
  bool named = false;
  for (const std::string& line : log.Problems())
    named = named || line.find("Broken_4") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(LocalKitTest, TheLanguageIsRememberedForTheNextStart) {
  StartWith({{"LocalKit/Base_1.json", R"({"hello": ["Hello", "سلام"]})"}});
  LocalKit::SetLanguageIndex(1, true);
  EXPECT_EQ(Platform::Prefs::GetInt(LocalKit::kIndexKey), 1);
  EXPECT_EQ(Platform::Prefs::GetInt(LocalKit::kRtlKey), 1);
  // Stands for the next launch: after start-up both the index and the direction must be those
  // chosen before.
  LocalKit::OnRuntimeInitialize();
  EXPECT_EQ(LocalKit::LanguageIndex(), 1);
  EXPECT_TRUE(LocalKit::IsRtl());
  EXPECT_EQ(LocalKit::Get("hello"), "سلام");
}

TEST_F(LocalKitTest, KeyedTextsRedisplayWhenTheLanguageChanges) {
  StartWith({{"LocalKit/Base_1.json", R"({"start": ["START", "Start in two"],
                                          "level": ["LEVEL {0}", "Level two {0}"]})"}});
  LocalTextUi& start = MakeText("start");
  LocalTextUi& level = MakeText("level");
  // The argument fills {0} of the keyed text, so LEVEL {0} shows as LEVEL 5.
  level.SetFormatedText({"5"});
  // An empty key marks a text that is set by code, which a language change must leave alone.
  LocalTextUi& plain = MakeText("");
  plain.SetText("by code");
  Step(2);
  EXPECT_EQ(start.displayText->text, "START");
  EXPECT_EQ(level.displayText->text, "LEVEL 5");
  EXPECT_FALSE(start.enabled()) << "asleep after its resize pass";

  // The component is asleep and no frame passes before the next check, so the change has to reach
  // disabled components and redisplay them at once.
  LocalKit::SetLanguageIndex(2, false);  // no texts in language 2: the keys show
  EXPECT_EQ(start.displayText->text, "start");
  LocalKit::SetLanguageIndex(0, false);
  EXPECT_EQ(start.displayText->text, "START");
  EXPECT_EQ(level.displayText->text, "LEVEL 5") << "the arguments are kept";
  EXPECT_EQ(plain.displayText->text, "by code");

  // Lets the component fall asleep again, so that enabled() then tells whether SetText woke it.
  Step(2);
  plain.SetText("by code");  // already shown: nothing to redisplay
  EXPECT_FALSE(plain.enabled());
  plain.SetText("changed");
  EXPECT_TRUE(plain.enabled());
  EXPECT_EQ(plain.displayText->text, "changed");
}

TEST(TextAlignment, FlipsSideAlignmentsForTheDirectionAndKeepsCentred) {
  using A = Platform::TextAnchor;
  struct Case {
    A from;
    bool rtl;
    A to;
  };
  // The side comes from the direction alone, whichever side the text started on: right for
  // right-to-left, left otherwise. MiddleRight with left-to-right becomes MiddleLeft, while
  // UpperRight with right-to-left stays. The vertical part never changes in these rows.
  for (const Case c :
       {Case{A::UpperLeft, true, A::UpperRight}, Case{A::MiddleLeft, true, A::MiddleRight},
        Case{A::LowerLeft, true, A::LowerRight}, Case{A::MiddleRight, false, A::MiddleLeft},
        Case{A::UpperRight, true, A::UpperRight}, Case{A::LowerLeft, false, A::LowerLeft},
        Case{A::MiddleCenter, true, A::MiddleCenter},
        Case{A::UpperCenter, false, A::UpperCenter}}) {
    EXPECT_EQ(Corvix::TextEx::FitAlignment(c.from, c.rtl), c.to)
        << static_cast<int>(c.from) << (c.rtl ? " rtl" : " ltr");
  }
}

TEST_F(LocalKitTest, RightToLeftWrappingPutsTheFirstWordsOnTheFirstLine) {
  const auto font = Platform::Resources::Load<Platform::Font>("Fonts/Main");
  ASSERT_NE(font, nullptr);
  Platform::TextSettings settings;
  settings.font = font.get();
  settings.fontSize = 40;
  // With overflow and a huge width nothing wraps while measuring, so the lambda gives the width of
  // the string as a single line.
  settings.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
  const auto width = [&](const std::string& s) {
    return Platform::MeasureText(s, 1e6f, settings).x;
  };
  // Display order of a right-to-left sentence: its first word is the rightmost.
  const std::string line = "fifth fourth third second first";
  // Derived from measured widths instead of a fixed number: the three words fit with two and a
  // half spaces to spare, which is too little for the fourth word.
  const float limit = width("third second first") + width(" ") * 2.5f;
  // The same cache goes through all three calls, so words left over from one line must not turn up
  // in the next.
  std::vector<std::string> cache;
  // Words are taken from the right end until the limit is reached: first, second and third fill
  // the upper line, the rest goes below, and each line keeps its display order.
  EXPECT_EQ(Corvix::LocalTextUi::WrapLine(line, settings, limit, cache),
            "third second first\nfifth fourth");
  EXPECT_EQ(Corvix::LocalTextUi::WrapLine(line, settings, 0.0f, cache), line) << "no limit";
  // A word wider than the limit stands alone.
  EXPECT_EQ(Corvix::LocalTextUi::WrapLine("tiny enormousword", settings, width("tiny") * 2, cache),
            "enormousword\ntiny");
}

}  // namespace
