// Put in a scene to check the remote configuration end to end: once the configuration has
// arrived it reports three test values as one event.
#pragma once

#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Infrastructure {

class RemoteConfigTester : public Platform::Component {
 public:
  KEL_NO_FIELDS

 protected:
  void Start() override;

 private:
  Platform::Task<> Report();
};

}  // namespace Infrastructure
