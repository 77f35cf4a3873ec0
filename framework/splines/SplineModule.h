// Registers the spline kit's components (paths, points, Bezier lines, path movers) by name.
#pragma once

namespace Corvix {

void RegisterSplineComponents();

}  // namespace Corvix
