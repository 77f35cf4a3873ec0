// The framework core's components, registered by name so prefabs can name them.
#pragma once

namespace Corvix {

void RegisterCoreComponents();

}  // namespace Corvix
