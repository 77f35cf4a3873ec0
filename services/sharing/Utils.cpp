/*
 * Text, file, log and rating requests are logged, then forwarded to Sablefin::Proxy inside
 * Guarded, so a standard exception ends in the log and not in the caller. ShowRateus also fills
 * the proxy's answer slot before it asks. ShareScreenshot only sets up an object, whose coroutine
 * later comes back through ShareFile.
 */
#include "services/sharing/Utils.h"

#include <exception>
#include <memory>
#include <utility>

#include "framework/console/ConsoleCommand.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "services/sablefin/Proxy.h"
#include "services/sharing/ShareScreenshoter.h"

namespace Infrastructure {
namespace {

// Catches what derives from std::exception; anything else the action throws still reaches the
// caller.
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
KEL_CONSOLE_COMMAND(&Utils::ShareText, "share", "text", "(text) : Test share funtion with a text",
                    "text");

void Utils::ShareFile(const std::string& path, const std::string& text) {
  Platform::Log::Info("[Utils] ShareFile " + path + " " + text);
  Guarded([&] { Sablefin::Proxy::Utils::ShareFile(path, text); });
}

void Utils::ShareLog() {
  Platform::Log::Info("[Utils] ShareLog");
  Guarded([] { Sablefin::Proxy::Utils::ShareLog(); });
}
KEL_CONSOLE_COMMAND(&Utils::ShareLog, "share", "log", ": Test share log");

void Utils::ShowRateus(std::function<void(bool)> callback) {
  Platform::Log::Info("[Utils] ShowRateus");
  // The callback is dropped when it has run, so an answer that comes after its popup has gone, or
  // a second answer, reaches nothing.
  auto pending = std::make_shared<std::function<void(bool)>>(std::move(callback));
  // Set before the request goes out, so the answer finds this callback and not an earlier one.
  Sablefin::Proxy::events().OnRateAppResult = [pending](bool result) {
    // Running the callback from a local keeps it alive even if it calls ShowRateus again and so
    // replaces this slot. The holder is nulled explicitly because a moved-from std::function has
    // no specified content.
    auto call = std::move(*pending);
    *pending = nullptr;
    if (call)
      call(result);
  };
  Guarded([] { Sablefin::Proxy::Utils::ShowRateus(); });
}

void Utils::ShareScreenshot(const std::string& description) {
  Platform::GameObject& object = Platform::GameObject::Create("ShareScreenshoter");
  // Setting the description after AddComponent is early enough: the coroutine reads it only once
  // the capture has finished.
  object.AddComponent<ShareScreenshoter>().description = description;
}
KEL_CONSOLE_COMMAND(&Utils::ShareScreenshot, "share", "screenshot",
                    "(description) : Test sharing screenshot with a description!", "description");

}  // namespace Infrastructure
