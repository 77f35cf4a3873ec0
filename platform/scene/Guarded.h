// Calls one engine callback of a component; an exception it throws is logged with the
// component and callback names, and the caller goes on (one bad handler never stops a frame).
#pragma once

#include <exception>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"

namespace Platform {

template <class Fn>
void Guarded(const Component& c, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Exception(c.TypeName() + "." + what + ": " + e.what());
  } catch (...) {
    Log::Exception(c.TypeName() + "." + what + ": unknown exception");
  }
}

}  // namespace Platform
