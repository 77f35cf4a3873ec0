/*
 * Turns a folder and an index into a catalogue entry, then loads that entry as a prefab, a level
 * or a sprite. Pick does the lookup and Place builds the scene copy that the Create functions hand
 * out. A failed pick, load or placement is logged where it happens and passed on as null or
 * nullopt, so callers up the chain add no second message. The flag order lives in engine state and
 * the name order in the config instance; HUD::Reset has to run before GetFlag can find a flag.
 */
#include "game/factory/Factory.h"

#include "framework/core/CommonEx.h"
#include "framework/core/SceneObjectEx.h"
#include "game/config/Config.h"
#include "platform/engine/Engine.h"
#include "platform/object/ScratchList.h"
#include "platform/prefab/Prefab.h"
#include "platform/resources/Resources.h"

namespace Kel {
namespace {

constexpr const char* kLog = "[Factory] ";
/// Nested prefabs deeper than this are not followed (a prefab that holds itself would not end).
constexpr int kMaxNesting = 8;

struct HudState {
  std::vector<Factory::Entry> flags;
};

HudState& HudFlags() {
  return Platform::EngineState<HudState>();
}

// The first of the two keys that holds a string decides: with a string under "component", "type"
// is not looked at, even when the names differ.
bool NamesComponent(const Platform::Json& entry, std::string_view name) {
  if (!entry.is_object())
    return false;
  for (const char* key : {"component", "type"}) {
    if (auto it = entry.find(key); it != entry.end() && it->is_string())
      return it->get<std::string>() == name;
  }
  return false;
}

/// Whether the node, its children or a prefab it nests carries the component `name`.
bool CarriesComponent(const Platform::Json& node, std::string_view name, int depth) {
  // Depth grows only when a nested prefab is entered, not per child, so deep trees inside one
  // prefab are searched completely. The outermost prefab is depth 0, and depths 0 to 8 are
  // examined.
  if (!node.is_object() || depth > kMaxNesting)
    return false;
  if (auto nested = node.find("prefab"); nested != node.end() && nested->is_string()) {
    auto prefab = Platform::Resources::Load<Platform::Prefab>(nested->get<std::string>());
    if (prefab && CarriesComponent(prefab->root, name, depth + 1))
      return true;
  }
  if (auto it = node.find("components"); it != node.end() && it->is_array()) {
    for (const auto& entry : *it) {
      if (NamesComponent(entry, name))
        return true;
    }
  }
  if (auto it = node.find("children"); it != node.end() && it->is_array()) {
    for (const auto& child : *it) {
      if (CarriesComponent(child, name, depth))
        return true;
    }
  }
  return false;
}

std::shared_ptr<const LevelConfig> LoadLevel(std::string_view folder, int index) {
  // Pick has already logged an empty folder or a negative index, so only a failed load is reported
  // below.
  const auto entry = Factory::Pick(folder, index);
  if (!entry)
    return nullptr;
  auto level = Platform::Resources::Load<LevelConfig>(entry->path);
  if (!level) {
    Platform::Log::Error(std::string(kLog) + entry->path + " (index " + std::to_string(index) +
                         " of " + std::string(folder) + ") does not load as a level");
  }
  return level;
}

}  // namespace

std::optional<Factory::Entry> Factory::Pick(std::string_view folder, int index) {
  // Every throw picks a ball: only the picked entry is copied.
  Platform::ScratchList<const Entry*> list;
  std::vector<const Entry*>& entries = *list;
  Corvix::ResourceFiles::FindAll(folder, false, entries);
  const int count = static_cast<int>(entries.size());
  if (count == 0) {
    Platform::Log::Error(std::string(kLog) + std::string(folder) +
                         " lists no entries: nothing to pick for index " + std::to_string(index));
    return std::nullopt;
  }
  // The remainder of a negative int is zero or negative in C++, and a negative one cast to size_t
  // would index far outside the list.
  if (index < 0) {
    Platform::Log::Error(std::string(kLog) + std::string(folder) + " has no entry at index " +
                         std::to_string(index) + " (" + std::to_string(count) +
                         " entries; indices start at 0)");
    return std::nullopt;
  }
  // Indices wrap: with 3 entries, index 7 picks entry 1. The dereference copies the entry into the
  // result, so the caller keeps nothing that points into the scratch list.
  return *entries[static_cast<size_t>(index % count)];
}

int Factory::ThemeFolder(int theme, int themeFolders) {
  // Theme 0 starts in folder 1; the widening avoids overflow at the int limits.
  const long long next = static_cast<long long>(theme) + 1;
  // With 4 folders, themes 0, 1, 2 and 3 give folders 1, 2, 3 and 0, so the numbering has to
  // include a folder 0. The zero test also guards the remainder against division by zero.
  return static_cast<int>(themeFolders == 0 ? next : next % themeFolders);
}

int Factory::ThemeFolder(int theme) {
  return ThemeFolder(theme, Config::Gameplay().themes.y);
}

std::string Factory::SegmentFolder(int themeFolder) {
  return std::string(kSegmentsFolder) + std::to_string(themeFolder) + "/";
}

Platform::GameObject* Factory::Place(const Entry& entry, Platform::Transform* parent,
                                     bool copyTransform) {
  auto prefab = Platform::Resources::Load<Platform::Prefab>(entry.path);
  if (!prefab) {
    Platform::Log::Error(std::string(kLog) + entry.path + " is listed in " + entry.dire +
                         " but does not load as a prefab");
    return nullptr;
  }
  Platform::GameObject* copy = nullptr;
  if (copyTransform) {
    copy = Platform::Instantiate(*prefab, parent);
  } else {
    // Dropped before the copy is built, so a component that places itself when it wakes is not
    // overridden afterwards.
    Platform::Json root = prefab->root;
    // Works on a copy of the node tree, so the loaded prefab keeps its pose for later placements.
    // Only the root's pose is dropped; children keep theirs relative to it.
    if (root.is_object()) {
      root.erase("position");
      root.erase("rotation");
      root.erase("scale");
    }
    copy = Platform::InstantiateNode(root, parent, prefab->name);
  }
  if (copy == nullptr) {
    Platform::Log::Error(std::string(kLog) + entry.path + " could not be placed");
    return nullptr;
  }
  copy->setName(entry.name);
  return copy;
}

// Called by the header's Typed template when a copy lacks the expected component; defined here, so
// the header needs no SceneObjectEx include.
void Factory::RemoveCopy(Platform::GameObject& copy) {
  Corvix::SceneObjectEx::DestroyNow(&copy);
}

Platform::Transform* Factory::Balls::Create(int index, Platform::Transform* parent) {
  const auto entry = Pick(kBallsFolder, index);
  Platform::GameObject* copy = entry ? Place(*entry, parent, true) : nullptr;
  return copy ? &copy->transform() : nullptr;
}

Platform::Transform* Factory::Baskets::Create(int index, Platform::Transform* parent) {
  const auto entry = Pick(kBasketsFolder, index);
  Platform::GameObject* copy = entry ? Place(*entry, parent, true) : nullptr;
  return copy ? &copy->transform() : nullptr;
}

bool Factory::Baskets::Interactive(int index) {
  const auto entry = Pick(kBasketsFolder, index);
  if (!entry)
    return false;
  auto prefab = Platform::Resources::Load<Platform::Prefab>(entry->path);
  if (!prefab) {
    Platform::Log::Error(std::string(kLog) + entry->path + " is listed in " + entry->dire +
                         " but does not load as a prefab");
    return false;
  }
  // The search starts at depth 0 on the template's own tree. An index wraps here exactly as in
  // Create, so both answer for the same basket.
  return CarriesComponent(prefab->root, kRotationComponent, 0);
}

std::optional<Factory::Entry> Factory::Segments::EndEntry(int theme) {
  const std::string folder = SegmentFolder(ThemeFolder(theme));
  const std::string path = folder + "End";
  Platform::Resources* resources = Platform::Resources::Current();
  // Only asks whether the resource can be located, without loading it, and stays silent when it
  // cannot. For theme 0 with 4 theme folders the path is Game/Segments/Theme_1/End.
  if (resources == nullptr || !resources->Locate(path, Platform::Prefab::kExtensions).has_value()) {
    return std::nullopt;
  }
  Entry entry;
  entry.path = path;
  entry.dire = folder;
  entry.name = "End";
  return entry;
}

std::shared_ptr<const LevelConfig> Factory::Levels::Get(int index) {
  return LoadLevel(kLevelsFolder, index);
}

std::shared_ptr<const LevelConfig> Factory::Challenges::Get(int index) {
  return LoadLevel(kChallengesFolder, index);
}

// Replaces the flag list as a whole, but shuffles the names in place inside the config instance,
// so each call reorders the previous order. References obtained earlier from flags() or
// PlayerNames() see the new order.
void Factory::HUD::Reset() {
  HudState& state = HudFlags();
  state.flags = Corvix::ResourceFiles::FindAll(std::string(kFlagsFolder), false);
  Corvix::CommonEx::Shuffle(state.flags);
  Corvix::CommonEx::Shuffle(Instance().playerNames);
}

const std::vector<Factory::Entry>& Factory::HUD::flags() {
  return HudFlags().flags;
}

std::string Factory::HUD::GetName(int index) {
  if (index == 0)
    return "You";
  const auto& names = Instance().playerNames;
  if (index < 0 || names.empty()) {
    Platform::Log::Error(std::string(kLog) + "no opponent name for racer " + std::to_string(index) +
                         " (" + std::to_string(names.size()) + " names in Configs/Factory)");
    return {};
  }
  // Racer numbers are not shifted for the human at 0: with 5 names, racer 1 gets names[1] and
  // racer 5 wraps to names[0]. Racers whose numbers differ by a multiple of the count share a
  // name.
  return names[static_cast<size_t>(index) % names.size()];
}

std::shared_ptr<const Platform::Sprite> Factory::HUD::GetFlag(int index) {
  if (index == 0)
    return nullptr;
  const auto& list = HudFlags().flags;
  if (index < 0 || list.empty()) {
    Platform::Log::Error(std::string(kLog) + "no flag for racer " + std::to_string(index) + " (" +
                         std::to_string(list.size()) + " flags from " + std::string(kFlagsFolder) +
                         "; HUD.Reset fills them)");
    return nullptr;
  }
  // Wraps like GetName but by the flag count, so name and flag repeat at different intervals when
  // the lists differ in length.
  const Entry& entry = list[static_cast<size_t>(index) % list.size()];
  auto sprite = Platform::Resources::Load<Platform::Sprite>(entry.path);
  if (!sprite)
    Platform::Log::Error(std::string(kLog) + "flag " + entry.path + " does not load as a picture");
  return sprite;
}

std::optional<Factory::Entry> Factory::HUD::LabelEntry() {
  const std::string& path = Instance().hudPrefab;
  if (path.empty()) {
    Platform::Log::Error(std::string(kLog) + "Configs/Factory names no racer label (hudPrefab)");
    return std::nullopt;
  }
  Entry entry;
  entry.path = path;
  // Splits the path after its last slash: "A/B/Label" gives dire "A/B/" and name "Label". Without
  // a slash, dire is empty and the name is the whole path.
  const size_t slash = path.rfind('/');
  entry.dire = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
  return entry;
}

}  // namespace Kel
