/*
 * Starts delayed calls as coroutines of the component, runs near-zero delays at once, and passes
 * destruction on to the platform.
 */
#include "framework/core/Base.h"

#include <utility>

#include "framework/core/CommonEx.h"

namespace Corvix {
namespace {

constexpr float kImmediate = 0.001f;

// The callback is a by-value parameter so that the coroutine frame owns it during the wait.
Platform::Task<> CallLater(float seconds, std::function<void()> callback) {
  co_await Platform::WaitForSeconds(seconds);
  CommonEx::SafeInvoke(callback);
}

}  // namespace

Platform::RoutineHandle Base::DelayCall(float seconds, std::function<void()> callback) {
  if (seconds > kImmediate)
    return StartCoroutine(CallLater(seconds, std::move(callback)));
  CommonEx::SafeInvoke(callback);
  return {};
}

void Base::DestroyObject(float delay) {
  Platform::Destroy(&gameObject(), delay);
}

void Base::DestroyScript(float delay) {
  Platform::Destroy(this, delay);
}

}  // namespace Corvix
