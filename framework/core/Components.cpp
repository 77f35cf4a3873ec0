/*
 * Enters the brush marker in the component registry.
 */
#include "framework/core/Components.h"

#include "framework/core/BrushPrefab.h"
#include "platform/prefab/ComponentRegistry.h"

namespace Corvix {

void RegisterCoreComponents() {
  // Prefabs refer to this string, so keep it if the class is renamed.
  Platform::ComponentRegistry::Register<BrushPrefab>("Corvix.BrushPrefab");
}

}  // namespace Corvix
