// Prefab and scene files (docs/prefabs.md), loaded from disk as the resource loader does and
// built into the world with every component the game registers, then played for a few frames
// (wake, start, fixed steps with physics, update) and unloaded again.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "framework/FrameworkModule.h"
#include "game/GameModule.h"
#include "platform/engine/Engine.h"
#include "platform/files/Files.h"
#include "platform/prefab/Prefab.h"
#include "platform/scene/World.h"
#include "services/ServicesModule.h"

namespace {

using KelFuzz::Expect;

Platform::Engine& PreparedEngine() {
  static Platform::Engine* engine = [] {
    Corvix::RegisterModule();
    Infrastructure::RegisterModule();
    Kel::RegisterModule();
    return &KelFuzz::SharedEngine();
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Platform::Engine& engine = PreparedEngine();
  const std::filesystem::path file = KelFuzz::ScratchFolder() / "input.json";
  Expect(Platform::Files::WriteFileAtomically(file, KelFuzz::AsText(data, size)),
         "the file is written");

  if (auto prefab = Platform::Prefab::LoadFile(file, "Fuzz/Input")) {
    const Platform::Json& root = prefab->root;
    Platform::GameObject* object = Platform::Instantiate(*prefab);
    if (root.is_object() && !root.contains("prefab"))
      Expect(object != nullptr, "an object node always makes an object");
    if (!root.is_object())
      Expect(object == nullptr, "only an object node makes an object");
  }
  if (auto scene = Platform::SceneAsset::LoadFile(file, "Fuzz/Input")) {
    for (size_t i = 0; i < scene->objects.size(); ++i)
      Platform::InstantiateNode(scene->objects[i], nullptr,
                                "Fuzz/Input[" + std::to_string(i) + "]");
  }
  for (int frame = 0; frame < 3; ++frame)
    engine.RunFrame();
  engine.world().UnloadScene();
  engine.RunFrame();
  return 0;
}
