// Deferred actions run one at a time while no popup is open, each after its delay. Its runner
// is a persistent object "PopupQueue", created with the queue on first use.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Component.h"

namespace Corvix {

class PopupQueue {
 public:
  struct Command {
    float delay = 0.0f;
    std::function<void()> func;
  };

  /// Adds an action to run `delay` seconds after no popup is open (in queue order).
  static void Enqueue(float delay, std::function<void()> func);
  static size_t count();

  class MonoPopupQueue : public Platform::Component {
   public:
    float delayCounter = 0.0f;

   protected:
    void Update() override;
  };

 private:
  static void EnsureRunner();
};

}  // namespace Corvix
