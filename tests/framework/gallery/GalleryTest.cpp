/*
 * Tests the demo gallery against two sets of resources: a scratch folder whose contents the tests
 * know, and the game's own demos on disk. The fixture writes the scratch prefabs, builds their
 * catalogue and then restarts the engine on them, so every test starts with that catalogue in
 * front. The first two tests open the gallery and look at its listing, layout and closing. The
 * last one leaves the gallery closed and puts each of the game's demos straight under the canvas.
 */
#include "framework/gallery/Gallery.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/console/ConsoleCommand.h"
#include "platform/input/Input.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/LineRenderer.h"
#include "platform/resources/ResourceIndex.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::Gallery;
namespace fs = std::filesystem;

// Creates the missing parent folders first, as a stream does not. The temporary stream closes at
// the end of the statement, so the text is on disk when the function returns.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// The name goes into the JSON as it is, so it must hold no quotes or backslashes. The width of 240
// is the cell width that the layout test counts on.
std::string DemoPrefab(const std::string& name) {
  return R"({"name": ")" + name +
         R"(", "rect": {"size": {"x": 240, "y": 200}}, "components": [{"component": "Image"}]})";
}

/// A resource folder of its own (demos dropped into Gallery/, a file without an id elsewhere) with
/// its catalogue written as the build writes the game's, in front of the game's resources.
class GalleryTest : public KelTest::UiFixture {
 protected:
  GalleryTest() {
    Corvix::RegisterModule();
    const fs::path root = folder_.path() / "resources";
    WriteFile(
        root / "Configs/ResourceFiles.json",
        R"({"Corvix.ResourceFiles": {"justFilesWithId": true, "alwaysListed": ["Gallery/"]}})");
    WriteFile(root / "Gallery/Tests/Dropped.prefab", DemoPrefab("Dropped"));
    WriteFile(root / "Gallery/Another/Second.prefab", DemoPrefab("Second"));
    WriteFile(root / "Elsewhere/Unlisted.prefab", DemoPrefab("Unlisted"));
    const fs::path generated = folder_.path() / "generated";
    // Has to follow the writes above, because it catalogues what lies in the folder at this
    // moment. EXPECT is used since ASSERT returns from the function, which a constructor does not
    // allow.
    EXPECT_TRUE(Platform::WriteResourceIndex(root, generated));
    Platform::EngineOptions options = DefaultOptions();
    options.resourceRoots = {generated, root, KEL_RESOURCES};
    // The base fixture already runs an engine with its default roots; the new list of roots takes
    // effect through this restart.
    RestartUi(options);
  }

  KelTest::ScratchFolder folder_;
};

TEST_F(GalleryTest, DemosDroppedIntoTheFolderAreLaidOutWithoutCode) {
  // Paths come without their extension and in sorted order, Another before Tests. The game's own
  // demos are absent although its folder is the last root.
  EXPECT_EQ(Gallery::DemoPaths(),
            (std::vector<std::string>{"Gallery/Another/Second", "Gallery/Tests/Dropped"}))
      << "listed without ids, by path; other folders still need an id";

  Gallery* gallery = Gallery::Open();
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(Gallery::Open(), gallery) << "one at a time";
  Frame();
  ASSERT_EQ(gallery->demos().size(), 2u);
  EXPECT_EQ(gallery->demos()[0]->name(), "Second");
  EXPECT_EQ(gallery->demos()[1]->name(), "Dropped");
  // In the scrolling grid, one cell each, side by side.
  EXPECT_EQ(gallery->demos()[1]->transform().parent(), &gallery->content->transform());
  // One more frame for the grid to place its cells before positions are read.
  Frame();
  const glm::vec2 first = gallery->demos()[0]->rectTransform()->anchoredPosition();
  const glm::vec2 second = gallery->demos()[1]->rectTransform()->anchoredPosition();
  EXPECT_EQ(first.y, second.y);
  EXPECT_NEAR(second.x - first.x, 260.0f, 0.5f) << "a 240 cell and 20 of spacing";
}

/// Counts back presses that a screen would act on, as the screen manager asks at the end of a
/// frame.
struct BackListener : Platform::Component {
  int heard = 0;
  void LateUpdate() override {
    // The key press is still visible in the frame in which the gallery closes, so asking for the
    // press alone would count it. HoldsBackKey() has to stay true until that frame is over.
    if (Platform::Input::backPressed() && !Gallery::HoldsBackKey())
      ++heard;
  }
};

TEST_F(GalleryTest, TheConsoleOpensItAndTheBackKeyReturnsToTheGameAlone) {
  const Corvix::ConsoleCommand* show = Corvix::ConsoleCommands::Find("gallery", "show");
  ASSERT_NE(show, nullptr);
  show->invoke({});
  Gallery* gallery = Gallery::Current();
  ASSERT_NE(gallery, nullptr);
  // Becomes null once the object is destroyed, which a plain pointer could not show.
  const Platform::Ref<Platform::GameObject> frame(&gallery->gameObject());
  auto& listener = Platform::GameObject::Create("screens").AddComponent<BackListener>();

  PressBack();
  EXPECT_EQ(Gallery::Current(), nullptr);
  EXPECT_EQ(frame.get(), nullptr);
  EXPECT_EQ(listener.heard, 0) << "the key that closed the gallery reaches no screen";
  PressBack();
  EXPECT_EQ(listener.heard, 1) << "with the gallery gone the screens have the key again";
}

/// The demos under the game's own Gallery/: each is made without a complaint, and those of the
/// spline kit and the controls move by themselves.
TEST_F(GalleryTest, TheGamesDemosBuildAndTheirWidgetsMove) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KEL_RESOURCES) / "Gallery")) {
    if (entry.path().extension() != ".prefab")
      continue;
    // Turns a file into the form that Load takes: <resources>/Gallery/Splines/A.prefab becomes
    // Gallery/Splines/A, with forward slashes on every platform.
    fs::path relative = fs::relative(entry.path(), KEL_RESOURCES);
    relative.replace_extension();
    paths.push_back(relative.generic_string());
  }
  // Without this, an empty folder would let the loop below pass with nothing tested.
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // One capture for each demo, so that a complaint is reported under the path that caused it.
    KelTest::LogCapture log;
    Platform::GameObject* demo = Platform::Instantiate(
        Platform::Resources::Load<Platform::Prefab>(path), &canvas().transform());
    ASSERT_NE(demo, nullptr);
    // A snapshot of what can visibly change: place and turn of each transform, the wording of
    // texts and the points of lines. Entries are keyed by address, so an object that appears or
    // vanishes also makes two snapshots differ. Numbers are written with six decimals, and smaller
    // changes go unseen.
    const auto pose = [demo] {
      std::map<const void*, std::string> seen;
      for (Platform::Transform* t : demo->GetComponentsInChildren<Platform::Transform>()) {
        const glm::vec3 p = t->position();
        const glm::quat r = t->rotation();
        seen[t] = std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(r.z);
      }
      for (Platform::Text* text : demo->GetComponentsInChildren<Platform::Text>())
        seen[text] = text->text;
      for (Platform::LineRenderer* line : demo->GetComponentsInChildren<Platform::LineRenderer>()) {
        for (const glm::vec3& p : line->positions)
          seen[line] += std::to_string(p.x) + "," + std::to_string(p.y) + ";";
      }
      return seen;
    };
    // Gives the demo time to settle, so that its first layout is not taken for movement.
    Frame(30);
    const auto before = pose();
    Frame(40);
    if (path.starts_with("Gallery/Splines/") || path.starts_with("Gallery/Input/")) {
      EXPECT_NE(pose(), before) << "nothing moved";
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
    Platform::DestroyImmediate(demo);
  }
}

}  // namespace
