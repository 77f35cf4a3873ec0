/*
 * Waits frame by frame until the remote configuration is Received, then reads an int, a string and
 * a float through the matching Get overloads and sends them as one unique event. No other status
 * ends the wait, Failed included.
 */
#include "services/analytics/RemoteConfigTester.h"

#include "services/analytics/Analytics.h"

namespace Infrastructure {

void RemoteConfigTester::Start() {
  StartCoroutine(Report());
}

Platform::Task<> RemoteConfigTester::Report() {
  using Remote = Analytics::RemoteConfig;
  while (Remote::Status() != Remote::State::Received)
    co_await Platform::NextFrame();
  Analytics::Design::NewUniqueEvent(
      Analytics::Default, "remote_config_test", true,
      {std::string("success"), std::string("true"), std::string("int_value"),
       Remote::Get("int_value", int32_t{0}), std::string("string_value"),
       Remote::Get("string_value", std::string()), std::string("float_value"),
       Remote::Get("float_value", 0.0f)});
}

}  // namespace Infrastructure
