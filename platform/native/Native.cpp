/*
 * Holds the factories of native classes by name, the messages queued for scene objects, and the
 * frame hooks, each in a process-wide store. Construct looks a factory up and runs it; SendMessage
 * appends to the queue from whatever thread calls it. DeliverMessages, once a frame, runs the
 * hooks first, then takes the whole queue and gives each message to the receivers on the object it
 * names. The registry and the queue have their own mutexes, while the hooks have none and belong
 * to the main thread.
 */
#include "platform/native/Native.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/object/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

#ifdef __ANDROID__
#include "platform/native/android/AndroidBackend.h"
#else
#include "platform/native/desktop/DesktopServices.h"
#endif

namespace Platform {
namespace {

struct Message {
  std::string objectName;
  std::string method;
  std::string payload;
};

/// The platform's own classes are there from the first look-up on, whatever runs first.
struct Registry {
  Registry() {
#ifdef __ANDROID__
    classes[AndroidBackend::kServicesEntryClass] =
        AndroidBackend::FactoryFor(AndroidBackend::kServicesEntryClass);
#else
    classes[DesktopServices::kEntryClass] = DesktopServices::EntryFactory();
#endif
  }
  std::mutex mutex;
  std::map<std::string, Native::Factory, std::less<>> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

struct MessageQueue {
  std::mutex mutex;
  std::vector<Message> queued;
  std::vector<Message> delivering;  // main thread only; kept to reuse its storage
  bool inDelivery = false;          // main thread only
};

MessageQueue& TheQueue() {
  static MessageQueue queue;
  return queue;
}

// While running is set the list is being walked by index, so entries may be emptied but not
// erased.
struct FrameHooks {
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextId = 1;
  bool running = false;
};

FrameHooks& TheHooks() {
  static FrameHooks hooks;
  return hooks;
}

/// Lives as long as the engine run: what was queued for one run never reaches the next. Opened
/// on the main thread by the first construction, main-thread send or frame of the run.
struct NativeSession {
  NativeSession() = default;
  NativeSession(const NativeSession&) = delete;
  NativeSession& operator=(const NativeSession&) = delete;
  ~NativeSession() {
    MessageQueue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.queued.clear();
  }
};

void OpenSession() {
  // Without a current engine nothing is opened and the caller carries on.
  if (Engine* engine = Engine::Current())
    engine->State<NativeSession>();
}

void Deliver(const Message& message) {
  World* world = World::Current();
  GameObject* target = world != nullptr ? world->Find(message.objectName) : nullptr;
  if (target == nullptr) {
    Log::Warning("[Native] No active object \"" + message.objectName + "\" for message " +
                 message.method + "; dropped");
    return;
  }
  // Watches the object while receivers run; the loop tests it before each step and stops once the
  // object is gone.
  const Ref<GameObject> alive(target);
  bool received = false;
  // By index and through a handle: a receiver may add components or destroy the object.
  for (size_t i = 0; alive && i < target->components().size(); ++i) {
    Component* component = target->components()[i].get();
    // Disabled components are passed over, so an object whose receivers are all disabled ends in
    // the warning below.
    if (component == nullptr || !component->isActiveAndEnabled())
      continue;
    // The receiver interface is separate from Component, so a component takes part by inheriting
    // from both.
    auto* receiver = dynamic_cast<NativeMessageReceiver*>(component);
    if (receiver == nullptr)
      continue;
    // Set before the call: a receiver that throws has still received the message, and the warning
    // below stays out.
    received = true;
    try {
      receiver->OnNativeMessage(message.method, message.payload);
    } catch (const std::exception& e) {
      Log::Exception("[Native] " + component->TypeName() + " failed on message " + message.method +
                     ": " + e.what());
    } catch (...) {
      Log::Exception("[Native] " + component->TypeName() + " failed on message " + message.method +
                     " with an unknown exception");
    }
  }
  if (!received) {
    Log::Warning("[Native] \"" + message.objectName + "\" has no receiver for message " +
                 message.method + "; dropped");
  }
}

// Atomic because factories run outside the registry lock, possibly on several threads at once.
std::atomic<uint64_t> g_nextObjectId{1};

}  // namespace

// ---- NativeMethodTable ------------------------------------------------------------------------

NativeMethodTable::NativeMethodTable(std::string className)
    : className_(std::move(className)), id_(g_nextObjectId.fetch_add(1)) {}

void NativeMethodTable::Method(std::string name, size_t argumentCount, Handler handler) {
  methods_[std::move(name)] = Entry{argumentCount, std::move(handler)};
}

NativeValue NativeMethodTable::Call(const std::string& method,
                                    const std::vector<std::string>& args) {
  const auto it = methods_.find(method);
  if (it == methods_.end())
    throw std::runtime_error(className_ + " has no method \"" + method + "\"");
  // Checked before the handler runs, so a handler may index its arguments up to the declared count
  // without looking at the size.
  if (args.size() != it->second.argumentCount) {
    throw std::runtime_error(className_ + "." + method + " takes " +
                             std::to_string(it->second.argumentCount) + " argument(s), not " +
                             std::to_string(args.size()));
  }
  return it->second.handler(args);
}

std::string NativeMethodTable::ToString() const {
  return className_ + "@" + std::to_string(id_);
}

// ---- classes ----------------------------------------------------------------------------------

Native::Factory Native::RegisterClass(const std::string& className, Factory factory) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  Factory previous;
  // The old entry is taken out in either case, so an empty factory amounts to a removal: with A
  // registered, it returns A and leaves the name unknown.
  if (const auto it = registry.classes.find(className); it != registry.classes.end()) {
    previous = std::move(it->second);
    registry.classes.erase(it);
  }
  if (factory)
    registry.classes[className] = std::move(factory);
  return previous;
}

bool Native::IsClassRegistered(const std::string& className) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  return registry.classes.contains(className);
}

std::shared_ptr<NativeObject> Native::Construct(const std::string& className,
                                                const std::vector<std::string>& args) {
  OpenSession();
  Factory factory;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.classes.find(className);
    if (it == registry.classes.end())
      throw std::runtime_error("no native class \"" + className + "\"");
    // A copy, so the class may be replaced or removed while its factory runs.
    factory = it->second;
  }
  // Outside the lock: a constructor may construct other classes.
  std::shared_ptr<NativeObject> object = factory(args);
  // Callers can rely on a returned object not being null.
  if (!object)
    throw std::runtime_error("the constructor of \"" + className + "\" made no object");
  return object;
}

// ---- messages ---------------------------------------------------------------------------------

void Native::SendMessage(std::string objectName, std::string method, std::string payload) {
  // Other threads send only after something was constructed, or while frames run: either way
  // the session is open by then.
  if (Log::OnMainThread())
    OpenSession();
  MessageQueue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.queued.push_back(Message{std::move(objectName), std::move(method), std::move(payload)});
}

// Messages already taken by a running delivery are not counted.
size_t Native::pendingMessageCount() {
  MessageQueue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  return q.queued.size();
}

void Native::DeliverMessages() {
  OpenSession();
  FrameHooks& frameHooks = TheHooks();
  frameHooks.running = true;
  // By index: a hook may add another; removed ones are emptied and swept afterwards.
  for (size_t i = 0; i < frameHooks.hooks.size(); ++i) {
    if (frameHooks.hooks[i].second) {
      // Run from a copy: the hook may remove itself, which empties the stored function, or add
      // another, which may move the whole list.
      auto hook = frameHooks.hooks[i].second;
      hook();
    }
  }
  frameHooks.running = false;
  // Sweeps out the hooks that were removed while the loop above ran.
  std::erase_if(frameHooks.hooks, [](const auto& entry) { return !entry.second; });

  MessageQueue& q = TheQueue();
  // Checked after the hooks, so a call from a receiver still runs them but leaves the batch in
  // progress alone.
  if (q.inDelivery)
    return;  // called from a receiver: the outer delivery goes on
  {
    std::lock_guard lock(q.mutex);
    // What the hooks have just sent is in the queue by now and goes out in this same frame.
    if (q.queued.empty())
      return;
    // The delivering list is empty here, so the swap leaves an empty queue. Receivers then run
    // without the lock and may send messages themselves.
    q.delivering.swap(q.queued);
  }
  q.inDelivery = true;
  for (const Message& message : q.delivering)
    Deliver(message);
  q.delivering.clear();
  q.inDelivery = false;
}

int Native::AddFrameHook(std::function<void()> hook) {
  FrameHooks& frameHooks = TheHooks();
  const int id = frameHooks.nextId++;
  // A hook added by a running hook is called in the same frame, since the loop reads the size
  // again on each step.
  frameHooks.hooks.emplace_back(id, std::move(hook));
  return id;
}

void Native::RemoveFrameHook(int id) {
  FrameHooks& frameHooks = TheHooks();
  for (auto& [hookId, hook] : frameHooks.hooks) {
    if (hookId == id)
      hook = nullptr;
  }
  // Erasing during the walk would skip a hook: if A in A, B, C erased itself, B would move to
  // index 0 while the loop went on to 1.
  if (!frameHooks.running)
    std::erase_if(frameHooks.hooks, [](const auto& entry) { return !entry.second; });
}

}  // namespace Platform
