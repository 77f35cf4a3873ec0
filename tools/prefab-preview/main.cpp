// kel-preview: draws content prefabs off-screen into a PNG, so whoever authors a character, a
// basket or a track segment can look at it without building a level. Each --prefab places one
// copy (at the origin, or at the position after '@'); the camera sits at --camera and looks at
// --target under the same light and sky as the game. UI prefabs are laid on a phone-sized canvas.
// Each --screen lays a screen template over the 3D view on one canvas set up as the game's, in
// order (a popup after the screen it opens on), shown with its animations run to the end.
//   kel-preview --prefab Game/Baskets/Basket_0 --prefab Game/Balls/Ball_2@2,0,0
//               --camera 6,4,-8 --target 0,1,0 --out basket.png
//   kel-preview --screen States/State_Main --screen States/Popup_Settings --out settings.png
//   kel-preview --language 1 --screen States/State_Win --out win-persian.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Boot.h"
#include "framework/localization/LocalKit.h"
#include "framework/screens/UiShowHide.h"
#include "game/config/Languages.h"
#include "platform/log/Log.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

namespace {

struct Placement {
  std::string path;
  glm::vec3 position{0.0f};
};

bool ParseVec(const std::string& text, glm::vec3& out) {
  std::istringstream in(text);
  char c1 = 0;
  char c2 = 0;
  in >> out.x >> c1 >> out.y >> c2 >> out.z;
  return !in.fail() && c1 == ',' && c2 == ',';
}

int Usage() {
  std::fputs(
      "usage: kel-preview [--prefab PATH[@x,y,z]]... [--screen PATH]... [--camera x,y,z]\n"
      "                   [--target x,y,z] [--size WxH] [--frames N] [--language N]\n"
      "                   [--out FILE]\n",
      stderr);
  return 2;
}

// The game's screen canvas (resources/Scenes/Main.scene): an overlay at least 1080 units wide
// and 1600 tall, so a phone is always 1080 wide and a squarer screen keeps the screens' height.
Platform::Transform& CreateScreenCanvas() {
  auto& canvas = Platform::GameObject::CreateUI("Canvas");
  canvas.AddComponent<Platform::Canvas>();
  auto& scaler = canvas.AddComponent<Platform::CanvasScaler>();
  scaler.uiScaleMode = Platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080.0f, 1600.0f};
  scaler.screenMatchMode = Platform::CanvasScaler::ScreenMatchMode::Expand;
  return canvas.transform();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Placement> placements;
  std::vector<std::string> screens;
  glm::vec3 camera{6.0f, 4.0f, -8.0f};
  glm::vec3 target{0.0f, 1.0f, 0.0f};
  int width = 540;
  int height = 960;
  int frames = -1;
  int language = 0;
  std::string out = "preview.png";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc)
      return Usage();
    const std::string value = argv[++i];
    if (arg == "--prefab") {
      Placement p;
      const auto at = value.find('@');
      p.path = value.substr(0, at);
      if (at != std::string::npos && !ParseVec(value.substr(at + 1), p.position))
        return Usage();
      placements.push_back(p);
    } else if (arg == "--screen") {
      screens.push_back(value);
    } else if (arg == "--camera") {
      if (!ParseVec(value, camera))
        return Usage();
    } else if (arg == "--target") {
      if (!ParseVec(value, target))
        return Usage();
    } else if (arg == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &width, &height) != 2)
        return Usage();
    } else if (arg == "--frames") {
      frames = std::atoi(value.c_str());
    } else if (arg == "--language") {
      language = std::atoi(value.c_str());
    } else if (arg == "--out") {
      out = value;
    } else {
      return Usage();
    }
  }
  if (placements.empty() && screens.empty())
    return Usage();
  // Show animations take a second of real time; a screen is looked at once they have ended.
  if (frames < 0)
    frames = screens.empty() ? 3 : 90;

  App::BootOptions boot;
  boot.run.headless = true;
  boot.run.width = width;
  boot.run.height = height;
  boot.run.seed = 1;
  boot.run.dataDir = (std::filesystem::temp_directory_path() / "kel-preview").string();
  boot.run.frames = frames;
  boot.run.screenshot = out;
  boot.firstScene.clear();  // the viewer's own scene, without the game's start-up
  const App::BootResult booted = App::Boot(boot);
  if (!booted.session) {
    std::fprintf(stderr, "kel-preview: %s\n", booted.error.c_str());
    return 1;
  }

  // The viewer skips the game's start-up, so the language tables are filled here; every preview
  // is in the language asked for (English unless told).
  Corvix::LocalKit::OnRuntimeInitialize();
  Kel::Languages::Choose(language);

  auto& cam = Platform::GameObject::Create("Main Camera");
  cam.setTag("MainCamera");
  auto& c = cam.AddComponent<Platform::Camera>();
  c.farClipPlane = 300.0f;
  c.backgroundColor = {0.45f, 0.72f, 1.0f, 1.0f};
  cam.transform().setPosition(camera);
  cam.transform().LookAt(target);
  auto& sun = Platform::GameObject::Create("Directional Light");
  sun.AddComponent<Platform::Light>();
  sun.transform().setLocalEulerAngles({50.0f, -30.0f, 0.0f});

  for (const Placement& p : placements) {
    auto prefab = Platform::Resources::Load<Platform::Prefab>(p.path);
    if (!prefab) {
      std::fprintf(stderr, "kel-preview: no prefab \"%s\"\n", p.path.c_str());
      return 1;
    }
    // A UI prefab goes on a canvas laid out for a 1080x1920 phone screen, as the game's.
    Platform::Transform* parent = nullptr;
    if (prefab->root.contains("rect")) {
      auto& canvas = Platform::GameObject::CreateUI("Canvas");
      canvas.AddComponent<Platform::Canvas>();
      auto& scaler = canvas.AddComponent<Platform::CanvasScaler>();
      scaler.uiScaleMode = Platform::CanvasScaler::ScaleMode::ScaleWithScreenSize;
      parent = &canvas.transform();
    }
    Platform::GameObject* copy = Platform::Instantiate(prefab, parent);
    if (copy != nullptr && parent == nullptr)
      copy->transform().setPosition(p.position);
    if (copy != nullptr && parent != nullptr)
      Corvix::UiShowHide::ShowAll(*copy);  // screens come in with their show animations
  }
  Platform::Transform* screenCanvas = nullptr;
  for (const std::string& path : screens) {
    auto prefab = Platform::Resources::Load<Platform::Prefab>(path);
    if (!prefab || !prefab->root.contains("rect")) {
      std::fprintf(stderr, "kel-preview: no UI prefab \"%s\"\n", path.c_str());
      return 1;
    }
    if (screenCanvas == nullptr)
      screenCanvas = &CreateScreenCanvas();
    Platform::GameObject* copy = Platform::Instantiate(prefab, screenCanvas);
    if (copy != nullptr)
      Corvix::UiShowHide::ShowAll(*copy);
  }
  return booted.session->Run() == 0 ? 0 : 1;
}
