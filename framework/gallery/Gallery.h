// A scene of every widget and control of the kit, over the game: each demo prefab under the
// resource folder "Gallery/" (one ~240×200 demo with its own label per file, in a folder per
// family) is laid out in a scrolling grid for a 540×960 portrait screen, so a new demo is a new
// file. The back key closes it and the game underneath goes on as it was; no screen hears that
// key. What each demo shows is the demo's business.
#pragma once

#include <string>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class Gallery : public Platform::Component {
 public:
  static constexpr const char* kDemoFolder = "Gallery";
  /// The frame: canvas, title and the scrolling grid the demos go into.
  static constexpr const char* kFramePrefab = "Widgets/GalleryFrame";

  /// Where the demos go (a grid layout).
  Platform::Ref<Platform::RectTransform> content;
  KEL_FIELDS(content)

  std::string TypeName() const override { return "Corvix.Gallery"; }

  /// The open gallery, or a new one over everything; none when its frame cannot be made.
  static Gallery* Open();
  /// Closes the open gallery; nothing when none is open.
  static void Close();
  static Gallery* Current();
  /// While the gallery is open, and in the frame it closed on the back key: screens must not
  /// act on that key.
  static bool HoldsBackKey();
  /// The demo prefabs in the catalogue, by path.
  static std::vector<std::string> DemoPaths();
  /// The console's "gallery show".
  static void Show() { Open(); }

  /// The demos laid out, in DemoPaths order.
  const std::vector<Platform::Ref<Platform::GameObject>>& demos() const { return demos_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::vector<Platform::Ref<Platform::GameObject>> demos_;
};

}  // namespace Corvix
