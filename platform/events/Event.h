// A multicast event: handlers run in subscription order, each on its own, so one that throws
// is logged and the next still runs. Subscribing gives an id to unsubscribe with.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/object/ScratchList.h"

namespace Platform {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int Subscribe(Handler handler) {
    handlers_.emplace_back(nextId_, std::make_shared<const Handler>(std::move(handler)));
    return nextId_++;
  }
  void Unsubscribe(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }

  /// Calls every handler subscribed now; an exception of a handler reaches the caller.
  void Invoke(Args... args) const {
    ScratchList<std::shared_ptr<const Handler>> snapshot;
    TakeSnapshot(*snapshot);
    for (const auto& handler : *snapshot)
      (*handler)(args...);
  }

  /// Calls every handler subscribed now; a handler that throws is logged.
  void SafeInvoke(Args... args) const {
    if (handlers_.empty())
      return;
    // Handlers may (un)subscribe while running; those subscribed now all run, once.
    ScratchList<std::shared_ptr<const Handler>> snapshot;
    TakeSnapshot(*snapshot);
    for (const auto& handler : *snapshot) {
      try {
        (*handler)(args...);
      } catch (const std::exception& e) {
        Log::Exception(std::string("Event handler: ") + e.what());
      } catch (...) {
        Log::Exception("Event handler: unknown exception");
      }
    }
  }

 private:
  void TakeSnapshot(std::vector<std::shared_ptr<const Handler>>& out) const {
    for (const auto& [id, handler] : handlers_)
      out.push_back(handler);
  }

  // Shared, so a snapshot of them costs no copies of what the handlers hold.
  std::vector<std::pair<int, std::shared_ptr<const Handler>>> handlers_;
  int nextId_ = 1;
};

}  // namespace Platform
