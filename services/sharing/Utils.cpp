#include "services/sharing/Utils.h"

#include <exception>
#include <memory>
#include <utility>

#include "platform/log/Log.h"
#include "services/sablefin/Proxy.h"

namespace Infrastructure {
namespace {

template <typename Action>
void Guarded(Action&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    Platform::Log::Exception(std::string("[Utils] ") + e.what());
  }
}

}  // namespace

void Utils::ShareText(const std::string& text) {
  Platform::Log::Info("[Utils] ShareText " + text);
  Guarded([&] { Sablefin::Proxy::Utils::ShareText(text); });
}

void Utils::ShareFile(const std::string& path, const std::string& text) {
  Platform::Log::Info("[Utils] ShareFile " + path + " " + text);
  Guarded([&] { Sablefin::Proxy::Utils::ShareFile(path, text); });
}

void Utils::ShareLog() {
  Platform::Log::Info("[Utils] ShareLog");
  Guarded([] { Sablefin::Proxy::Utils::ShareLog(); });
}

void Utils::ShowRateus(std::function<void(bool)> callback) {
  Platform::Log::Info("[Utils] ShowRateus");
  // The callback is dropped when it has run, so an answer that comes after its popup has gone, or
  // a second answer, reaches nothing.
  auto pending = std::make_shared<std::function<void(bool)>>(std::move(callback));
  Sablefin::Proxy::events().OnRateAppResult = [pending](bool result) {
    auto call = std::move(*pending);
    *pending = nullptr;
    if (call)
      call(result);
  };
  Guarded([] { Sablefin::Proxy::Utils::ShowRateus(); });
}

}  // namespace Infrastructure
