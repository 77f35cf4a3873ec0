// On the phone, the native interface is the JNI back end on the app's own VM: SDL's, with the
// activity's class loader, installed by the first construction (on the main thread, which SDL
// attached). The services SDK's entry class is a Java class there. Built only for Android:
// this machine compiles it to nothing and tests the back end on a host VM instead.
#pragma once

#include "platform/native/Native.h"

namespace Platform {

class AndroidBackend {
 public:
  static constexpr const char* kServicesEntryClass = "io.kelvane.sablefin.Sablefin";
  /// Builds `className` through JNI, installing the back end first if it is not yet.
  static Native::Factory FactoryFor(std::string className);
};

}  // namespace Platform
