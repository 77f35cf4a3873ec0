// The services bridge for fuzz targets: the bridge started once on the shared engine over a
// native side of the fuzz target's own (remote values it can set, calls it can see), and the
// remote configuration read the way the game's services read it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/serialize/Json.h"

namespace Sablefin {
class Proxy;
}

namespace KelFuzz {

/// What the native side answers and what it was told.
struct NativeSide {
  /// Key to value, as the SDK's remote configuration holds them; only strings are answered.
  Platform::Json remoteValues = Platform::Json::object();
  /// Every setUserProperty call, in order.
  std::vector<std::pair<std::string, std::string>> userProperties;
};

/// Starts the bridge on SharedEngine() on first use; the native side stays for the process.
NativeSide& StartBridge();
/// The running bridge.
Sablefin::Proxy& Bridge();

/// Reads every key of `values` through the bridge as text, whole number and fraction, and the
/// banner height into the strip drawn along the bottom of several screens, checking what the
/// services promise about each. The native side answers from `values` meanwhile.
void ReadRemoteValues(const Platform::Json& values);

}  // namespace KelFuzz
