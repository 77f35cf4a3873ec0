// Awaiting several tasks at once: each runs as a routine of its own (with the awaiting
// routine's owner) and the awaiter resumes when every one has ended.
#pragma once

#include <vector>

#include "platform/routines/Task.h"

namespace Platform {

Task<> WhenAll(std::vector<Task<>> tasks);

/// Starts a task that belongs to no component; it lives until it ends or the engine stops.
RoutineHandle RunTask(Task<> task);

}  // namespace Platform
