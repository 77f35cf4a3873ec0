// A marker the level tools put on brush prefabs; it carries no data and does nothing.
#pragma once

#include "platform/scene/Component.h"

namespace Corvix {

class BrushPrefab : public Platform::Component {};

}  // namespace Corvix
