/*
 * Keeps at most one gallery open over the game and fills it with the demo prefabs. Open
 * instantiates the frame and records it in the engine-wide state, Start lays out one instance per
 * demo path, and Update closes the gallery on the back key. Current, Close and HoldsBackKey all
 * work from that shared state, not from an instance.
 */
#include "framework/gallery/Gallery.h"

#include <algorithm>

#include "framework/console/ConsoleCommand.h"
#include "framework/core/ResourceFiles.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefab/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/time/Time.h"

namespace Corvix {
namespace {

// closedOnBackIn starts at -1 so that it matches no frame before the first close.
struct GalleryState {
  Platform::Ref<Gallery> open;
  /// The frame the back key closed the gallery in.
  int64_t closedOnBackIn = -1;
};

GalleryState& State() {
  return Platform::EngineState<GalleryState>();
}

}  // namespace

KEL_CONSOLE_COMMAND(&Gallery::Show, "gallery", "show",
                    "Opens the widget gallery over the game (back key closes it)");

std::vector<std::string> Gallery::DemoPaths() {
  std::vector<std::string> paths;
  for (const ResourceFiles::File& file : ResourceFiles::FindAll(kDemoFolder, true))
    paths.push_back(file.path);
  // The catalogue orders by id, and demos have none.
  std::sort(paths.begin(), paths.end());
  return paths;
}

Gallery* Gallery::Current() {
  return State().open.get();
}

Gallery* Gallery::Open() {
  GalleryState& state = State();
  // A second Open returns the gallery already there instead of stacking another frame over it.
  if (Gallery* open = state.open.get())
    return open;
  Platform::GameObject* frame =
      Platform::Instantiate(Platform::Resources::Load<Platform::Prefab>(kFramePrefab));
  Gallery* gallery = frame != nullptr ? frame->GetComponent<Gallery>() : nullptr;
  if (gallery == nullptr) {
    Platform::Log::Error(std::string("[Gallery] no frame at ") + kFramePrefab);
    // The prefab was made but carries no Gallery component; it is destroyed so that no ownerless
    // frame stays on screen.
    if (frame != nullptr)
      Platform::Destroy(frame);
    return nullptr;
  }
  Platform::DontDestroyOnLoad(*frame);
  state.open = gallery;
  Platform::Log::Info("[Gallery] open");
  return gallery;
}

void Gallery::Close() {
  if (Gallery* open = State().open.get()) {
    // Cleared before the destroy, so Current reports no gallery from here on, whenever the object
    // itself goes.
    State().open.Reset();
    Platform::Destroy(&open->gameObject());
    Platform::Log::Info("[Gallery] closed");
  }
}

bool Gallery::HoldsBackKey() {
  const GalleryState& state = State();
  // Closed by the key in frame 500, this still answers true for the rest of frame 500 and false
  // from 501, whichever component updates first.
  return state.open || state.closedOnBackIn == Platform::Time::frameCount();
}

void Gallery::Start() {
  Platform::RectTransform* grid = content.get();
  if (grid == nullptr) {
    Platform::Log::Error("[Gallery] the frame has no content to lay the demos in");
    return;
  }
  for (const std::string& path : DemoPaths()) {
    auto prefab = Platform::Resources::Load<Platform::Prefab>(path);
    // A prefab that yields no object is skipped, so demos_ can be shorter than DemoPaths and its
    // indices need not match.
    if (Platform::GameObject* demo = Platform::Instantiate(prefab, grid))
      demos_.emplace_back(demo);
  }
  Platform::Log::Info("[Gallery] " + std::to_string(demos_.size()) + " demos");
}

void Gallery::Update() {
  if (!Platform::Input::backPressed())
    return;
  State().closedOnBackIn = Platform::Time::frameCount();
  Close();
}

void Gallery::OnDestroy() {
  // Covers destruction by other means than Close. The comparison keeps a gallery on its way out
  // from clearing the reference to a newer one.
  if (State().open.get() == this)
    State().open.Reset();
}

}  // namespace Corvix
