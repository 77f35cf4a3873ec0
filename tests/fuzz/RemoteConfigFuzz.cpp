// The remote configuration as a fetch delivers it: a JSON object of values, announced to the
// bridge by "OnRemoteConfigFetched". The services read each value as text, whole number and
// fraction; the A/B test named by the values is reported as a user property.
#include <string>

#include "FuzzServices.h"
#include "FuzzSupport.h"
#include "platform/engine/Engine.h"
#include "services/analytics/Analytics.h"
#include "services/sablefin/Proxy.h"

namespace {

std::string Text(const Platform::Json& values, const char* key) {
  const auto it = values.find(key);
  return it != values.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using KelFuzz::Expect;
  using Remote = Infrastructure::Analytics::RemoteConfig;
  KelFuzz::NativeSide& side = KelFuzz::StartBridge();
  Platform::Engine& engine = KelFuzz::SharedEngine();
  static const bool fetching = [&engine] {
    // The fetch routine installs the services' own handlers of the bridge's answers.
    Remote::WaitAndFetchRemoteConfig(0.0f);
    engine.RunFrame();
    return true;
  }();
  (void)fetching;

  const std::string payload(KelFuzz::AsText(data, size));
  Platform::Json values = Platform::Json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!values.is_object())
    values = Platform::Json::object();
  KelFuzz::ReadRemoteValues(values);

  side.remoteValues = values;
  side.userProperties.clear();
  KelFuzz::Bridge().OnNativeMessage("OnRemoteConfigFetched", payload);
  engine.RunFrame();
  Expect(Remote::Status() == Remote::State::Received, "a fetched answer counts as received");
  const std::string test = Text(values, "ab_test_name");
  const std::string variant = Text(values, "ab_test_variant");
  if (!test.empty() && !variant.empty()) {
    Expect(side.userProperties.size() == 1 && side.userProperties[0].first == test + "_variant" &&
               side.userProperties[0].second == variant,
           "the A/B test becomes one user property");
  } else {
    Expect(side.userProperties.empty(), "no A/B test, no user property");
  }
  side.remoteValues = Platform::Json::object();
  return 0;
}
