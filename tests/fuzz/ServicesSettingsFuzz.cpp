// The desktop services settings file (--services FILE). Whatever the file holds, the settings
// stay within their documented ranges, and the remote values it lists reach the game's
// services through the bridge the way a fetch would hand them over.
#include "FuzzServices.h"
#include "FuzzSupport.h"
#include "platform/native/desktop/ServicesSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using KelFuzz::Expect;
  const Platform::ServicesSettings s =
      Platform::ParseServicesSettings(KelFuzz::AsText(data, size), "fuzz.json");
  Expect(s.adSeconds >= 0.0 && s.adSeconds <= 3600.0, "ad seconds from 0 to 3600");
  Expect(s.fetchSucceedsOnTry >= 1, "fetches succeed from the first try on at the earliest");
  Expect(s.remoteValues.is_object(), "remote values are an object");
  for (const auto& [key, value] : s.remoteValues.items())
    Expect(value.is_string(), "every remote value is a string");
  KelFuzz::ReadRemoteValues(s.remoteValues);
  return 0;
}
