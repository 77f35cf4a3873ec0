// The game's own name for the start-up loader; it behaves exactly as the services' one.
#pragma once

#include "services/loader/Loader.h"

namespace Kel {

class Loader : public Infrastructure::Loader {};

}  // namespace Kel
