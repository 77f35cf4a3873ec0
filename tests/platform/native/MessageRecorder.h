// A component that keeps every native message it receives, with the thread it ran on; it can
// be told to throw on one method.
#pragma once

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/native/Native.h"
#include "platform/scene/Component.h"

namespace KelTest {

class MessageRecorder : public Platform::Component, public Platform::NativeMessageReceiver {
 public:
  struct Received {
    std::string method;
    std::string payload;
    std::thread::id thread;
  };

  void OnNativeMessage(const std::string& method, const std::string& payload) override {
    received.push_back({method, payload, std::this_thread::get_id()});
    if (method == throwOn)
      throw std::runtime_error("refused " + payload);
  }

  /// The payloads of one method, in arrival order.
  std::vector<std::string> Payloads(const std::string& method) const {
    std::vector<std::string> found;
    for (const Received& r : received) {
      if (r.method == method)
        found.push_back(r.payload);
    }
    return found;
  }

  std::vector<Received> received;
  std::string throwOn;
};

}  // namespace KelTest
