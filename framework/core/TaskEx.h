// Awaitable waits for tasks and routines, resumed on the main thread by the scheduler:
//
//   co_await TaskEx::Yield(1);            // the next frame
//   co_await TaskEx::DelayInSeconds(2);   // two real seconds, whatever the time scale
#pragma once

#include "platform/routines/Task.h"

namespace Corvix {

class TaskEx {
 public:
  /// Completes at the next frame; `frames` is accepted for old callers, who all pass 1.
  static Platform::Task<> Yield(int frames = 1);
  /// Completes at the first frame at which at least `seconds` of real time have passed since
  /// this call (not since the first await). Zero or less completes at once.
  static Platform::Task<> DelayInSeconds(float seconds);
};

}  // namespace Corvix
