// Everything the framework registers with the engine: components by name and start-up hooks.
#pragma once

namespace Corvix {

/// Call once per process, before the engine boots.
void RegisterModule();

}  // namespace Corvix
