// The store's list of the player's purchases, as "OnPurchasesResult" delivers it. Every waiting
// query is answered exactly once; a successful answer is a JSON object whose "success" says
// true in any case, and it hands on every purchase of its list.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FuzzServices.h"
#include "FuzzSupport.h"
#include "platform/engine/Engine.h"
#include "services/billing/Billing.h"
#include "services/sablefin/Proxy.h"

namespace {

bool SaysTrue(const Platform::Json& json) {
  const auto it = json.find("success");
  if (it == json.end() || !it->is_string())
    return false;
  std::string text = it->get<std::string>();
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "true";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Infrastructure::Billing;
  using KelFuzz::Expect;
  KelFuzz::StartBridge();
  Platform::Engine& engine = KelFuzz::SharedEngine();
  const std::string payload(KelFuzz::AsText(data, size));

  int answers = 0;
  bool success = false;
  std::vector<Billing::History> purchases;
  for (int caller = 0; caller < 2; ++caller) {
    Billing::GetPurchases([&](bool s, const std::vector<Billing::History>& p) {
      ++answers;
      success = s;
      purchases = p;
    });
  }
  KelFuzz::Bridge().OnNativeMessage("OnPurchasesResult", payload);
  engine.RunFrame();
  Expect(answers == 2, "each waiting query is answered once");
  Expect(Billing::Waiting() == 0, "nobody is left waiting");
  if (success) {
    const Platform::Json json = Platform::Json::parse(payload, nullptr, false, true);
    Expect(json.is_object() && SaysTrue(json), "success only when the answer says so");
    const auto list = json.find("result");
    const size_t listed = list != json.end() && list->is_array() ? list->size() : 0;
    Expect(purchases.size() == listed, "a successful answer hands on its whole list");
  }
  return 0;
}
