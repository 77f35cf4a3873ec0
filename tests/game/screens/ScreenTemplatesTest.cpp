// Every screen and popup that the code names has a template in the content, and it opens. A
// name found in the sources but missing from resources/States fails here, long before a player
// would meet the error at run time.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../../services/sablefin/FakeServices.h"
#include "../GameContentFixture.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/GameState.h"
#include "game/GameModule.h"
#include "game/config/Config.h"
#include "game/profile/Profile.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/scene/GameObject.h"
#include "services/ServicesModule.h"

namespace {

namespace fs = std::filesystem;
using Corvix::GameManager;

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// Every name that follows `opening` in `text` (a run of letters, digits and underscores).
void AddNamesAfter(const std::string& text, const std::string& opening, bool keepOpening,
                   std::set<std::string>& names) {
  for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
    size_t begin = at + (keepOpening ? 1 : opening.size());  // a quote opens the kept ones
    size_t end = at + opening.size();
    while (end < text.size() && IsNameChar(text[end]))
      ++end;
    if (end > at + opening.size())
      names.insert(text.substr(begin, end - begin));
  }
}

/// Screen names the sources use: the class of each screen component, and every quoted
/// "State_…" or "Popup_…" (names passed to the by-name openers).
std::set<std::string> ScreenNamesInSources() {
  const fs::path root = fs::path(KEL_RESOURCES).parent_path();
  std::set<std::string> names;
  for (const char* layer : {"framework", "services", "game"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
        continue;
      std::ifstream in(entry.path());
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      AddNamesAfter(text, "CORVIX_SCREEN(", false, names);
      AddNamesAfter(text, "\"State_", true, names);
      AddNamesAfter(text, "\"Popup_", true, names);
    }
  }
  names.erase("Name");  // the macro's own parameter
  return names;
}

class ScreenTemplatesTest : public KelTest::GameContentFixture {
 protected:
  ScreenTemplatesTest() { StartGame<Corvix::GameManager>(); }
};

TEST_F(ScreenTemplatesTest, EveryScreenTheCodeNamesOpensFromItsTemplate) {
  const std::set<std::string> names = ScreenNamesInSources();
  // The scan itself must see the screens the game is known to have.
  ASSERT_TRUE(names.count("State_Main") && names.count("Popup_Settings")) << names.size();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    KelTest::LogCapture log;
    const bool popup = name.rfind("Popup_", 0) == 0;
    Corvix::GameState* screen =
        popup ? GameManager::OpenPopupByName(name) : GameManager::OpenStateByName(name, true);
    ASSERT_NE(screen, nullptr) << "no template " << GameManager::StatesPath() << name;
    Frame(2);
    const auto problems = log.Problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
    if (popup)
      GameManager::ClosePopup(screen);
    Frame(2);
  }
}

}  // namespace
