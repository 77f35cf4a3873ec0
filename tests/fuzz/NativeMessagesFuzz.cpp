// Messages from the native services SDK to the bridge: the input is the method name, a line
// break, then the payload. A known message reaches exactly its own handler on the next frame,
// with its payload unchanged or read as a yes/no answer; anything else reaches none.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "FuzzServices.h"
#include "FuzzSupport.h"
#include "platform/engine/Engine.h"
#include "services/sablefin/Proxy.h"

namespace {

// What the handlers recorded for the current input. `count` exposes a message raised twice or to a
// second handler, which `slot` alone would hide, as it keeps only the last name.
struct Raised {
  std::string slot;
  std::string text;
  bool answer = false;
  int count = 0;
};

Raised g_raised;

// The handler keeps the bare pointer, so `name` must live as long as the handler does; the string
// literals passed here do.
std::function<void(const std::string&)> TextSlot(const char* name) {
  return [name](const std::string& text) {
    g_raised.slot = name;
    g_raised.text = text;
    ++g_raised.count;
  };
}

std::function<void(bool)> AnswerSlot(const char* name) {
  return [name](bool answer) {
    g_raised.slot = name;
    g_raised.answer = answer;
    ++g_raised.count;
  };
}

// Each handler records the native message name, not the name of its event field, so that `slot`
// compares directly with the method sent: OnPlayServiceSaveResult records "OnSaveResult".
void InstallSlots() {
  Sablefin::Proxy::Events& events = Sablefin::Proxy::events();
  events.OnAdClosed = TextSlot("OnAdClosed");
  events.OnRemoteConfigFetched = TextSlot("OnRemoteConfigFetched");
  events.OnRemoteConfigFailed = [] {
    g_raised.slot = "OnRemoteConfigFetchFailed";
    ++g_raised.count;
  };
  events.OnPlayServiceSigninResult = AnswerSlot("OnSignInResult");
  events.OnPlayServiceSaveResult = AnswerSlot("OnSaveResult");
  events.OnPlayServiceLoadData = TextSlot("OnLoadResult");
  events.OnRateAppResult = AnswerSlot("OnRateAppResult");
  events.OnPurchaseResult = TextSlot("OnPurchaseResult");
  events.OnSkuDetailsResult = TextSlot("OnSkuDetailsResult");
  events.OnPurchasesResult = TextSlot("OnPurchasesResult");
}

// IsAnswer and IsText must agree with InstallSlots: a message handled there but listed in neither
// would be expected to reach no handler.
bool IsAnswer(const std::string& method) {
  return method == "OnSignInResult" || method == "OnSaveResult" || method == "OnRateAppResult";
}

bool IsText(const std::string& method) {
  return method == "OnAdClosed" || method == "OnRemoteConfigFetched" || method == "OnLoadResult" ||
         method == "OnPurchaseResult" || method == "OnSkuDetailsResult" ||
         method == "OnPurchasesResult";
}

// Only the word itself in any letter case is a yes: "TRUE" is, while "1", " true" and an empty
// text are not. The unsigned char matters, as tolower is undefined for negative values.
bool SaysTrue(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text == "true";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using KelFuzz::Expect;
  Sablefin::Proxy& bridge = KelFuzz::Bridge();
  Platform::Engine& engine = KelFuzz::SharedEngine();
  // The comma expression lets a static initializer install the handlers once for the process;
  // later inputs reuse them.
  static const bool installed = (InstallSlots(), true);
  (void)installed;

  const std::string_view input = KelFuzz::AsText(data, size);
  // Only the first break splits: "OnAdClosed\na\nb" carries the payload "a\nb". Without a break
  // the whole input is the method and the payload is empty.
  const size_t cut = std::min(input.find('\n'), input.size());
  const std::string method(input.substr(0, cut));
  const std::string payload(cut < input.size() ? input.substr(cut + 1) : std::string_view());

  // Cleared before sending, or the count of the previous input would fail the next check.
  g_raised = {};
  bridge.OnNativeMessage(method, payload);
  Expect(g_raised.count == 0, "nothing is raised before the frame");
  engine.RunFrame();

  if (IsText(method)) {
    Expect(g_raised.count == 1 && g_raised.slot == method && g_raised.text == payload,
           "a text message reaches its handler unchanged");
  } else if (IsAnswer(method)) {
    Expect(g_raised.count == 1 && g_raised.slot == method && g_raised.answer == SaysTrue(payload),
           "an answer reaches its handler as yes or no");
  } else if (method == "OnRemoteConfigFetchFailed") {
    // This handler takes no argument, so whatever payload came along is not compared.
    Expect(g_raised.count == 1 && g_raised.slot == method, "a failed fetch is raised");
  } else {
    // Names match exactly, so "onadclosed" and an empty method end up here too.
    Expect(g_raised.count == 0, "an unknown message reaches no handler");
  }
  return 0;
}
