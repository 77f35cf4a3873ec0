// Everything the game registers with the engine: its components by name and start-up hooks.
#pragma once

namespace Kel {

/// Call once per process, before the engine boots.
void RegisterModule();

}  // namespace Kel
