// Everything the services library registers with the engine: components and start-up hooks.
#pragma once

namespace Infrastructure {

/// Call once per process, before the engine boots.
void RegisterModule();

}  // namespace Infrastructure
