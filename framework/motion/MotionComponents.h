// Registers the motion widgets and the interactive UI controls with the component registry, and
// the start-up hook that makes the mesh overdrawer.
#pragma once

namespace Corvix {

void RegisterMotionComponents();

}  // namespace Corvix
