/*
 * Ties six spline and path component types to string names in the platform's component registry.
 * Each name is a literal kept apart from the C++ type, so renaming a class leaves its registered
 * name unchanged until the string is edited too.
 */
#include "framework/splines/SplineModule.h"

#include "framework/splines/AutoMoveOnPath.h"
#include "framework/splines/Bezier.h"
#include "framework/splines/Spline.h"
#include "platform/prefab/ComponentRegistry.h"

namespace Corvix {

void RegisterSplineComponents() {
  Platform::ComponentRegistry::Register<Spline::SplinePoint>("Corvix.Spline.SplinePoint");
  Platform::ComponentRegistry::Register<Spline::Spline>("Corvix.Spline.Spline");
  Platform::ComponentRegistry::Register<Spline::TestSpline>("Corvix.Spline.TestSpline");
  Platform::ComponentRegistry::Register<BezierLine>("Corvix.BezierLine");
  Platform::ComponentRegistry::Register<AutoMoveOnPath>("Corvix.AutoMoveOnPath");
  Platform::ComponentRegistry::Register<AutoMoveOnPathBroadcaster>(
      "Corvix.AutoMoveOnPathBroadcaster");
}

}  // namespace Corvix
