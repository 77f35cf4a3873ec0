// Native-object interop and native-to-script messages: what the services bridge uses to reach
// the phone's native services SDK. Objects are built from registered class names and called by
// method name with string arguments; native code answers with messages addressed to a scene
// object, queued from any thread and delivered on the main thread once a frame. On the desktop
// the registry starts with the in-process services stand-in; on a phone the JNI back end
// (native/android/) registers Java classes instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Platform {

class NativeObject;

/// What a native method returns: nothing, a boolean, a string or another native object.
using NativeValue = std::variant<std::monostate, bool, std::string, std::shared_ptr<NativeObject>>;

/// A handle to an object on the native side.
class NativeObject {
 public:
  virtual ~NativeObject() = default;
  /// Calls an instance method by name. An unknown method or a wrong argument count throws
  /// std::runtime_error, as the Android interop does; callers catch it.
  virtual NativeValue Call(const std::string& method, const std::vector<std::string>& args) = 0;
  /// The handle's text, "class.name@id".
  virtual std::string ToString() const = 0;
};

/// A native object whose methods are a table of named handlers with fixed argument counts.
class NativeMethodTable : public NativeObject {
 public:
  using Handler = std::function<NativeValue(const std::vector<std::string>& args)>;

  explicit NativeMethodTable(std::string className);
  NativeValue Call(const std::string& method, const std::vector<std::string>& args) override;
  std::string ToString() const override;
  const std::string& className() const { return className_; }

 protected:
  /// Adds (or replaces) a method taking exactly `argumentCount` strings.
  void Method(std::string name, size_t argumentCount, Handler handler);

 private:
  struct Entry {
    size_t argumentCount = 0;
    Handler handler;
  };
  std::string className_;
  uint64_t id_;
  std::map<std::string, Entry, std::less<>> methods_;
};

/// Implemented by components that take native messages; the engine calls it on the main thread.
class NativeMessageReceiver {
 public:
  virtual ~NativeMessageReceiver() = default;
  virtual void OnNativeMessage(const std::string& method, const std::string& payload) = 0;
};

class Native {
 public:
  using Factory =
      std::function<std::shared_ptr<NativeObject>(const std::vector<std::string>& args)>;

  /// Adds (or replaces) the class `className`; the factory may throw like a constructor.
  /// Returns the factory it replaced (empty when there was none), to put back later; an empty
  /// `factory` removes the class.
  static Factory RegisterClass(const std::string& className, Factory factory);
  static bool IsClassRegistered(const std::string& className);
  /// A new object of a registered class. Throws std::runtime_error when the class is unknown,
  /// and passes on whatever the factory throws.
  static std::shared_ptr<NativeObject> Construct(const std::string& className,
                                                 const std::vector<std::string>& args);

  /// Queues a message for the components of the active scene object `objectName`. Safe on any
  /// thread; delivered by the next frame, in arrival order.
  static void SendMessage(std::string objectName, std::string method, std::string payload);
  /// The engine loop, once a frame on the main thread: runs the frame hooks, then delivers
  /// what is queued to every enabled NativeMessageReceiver of the named object. A message
  /// for an object that is not there is dropped with a warning; a receiver that throws is
  /// logged and delivery goes on. Messages sent while delivering wait for the next frame.
  static void DeliverMessages();
  /// Messages waiting for delivery.
  static size_t pendingMessageCount();

  /// Main-thread hooks run at the start of DeliverMessages: the frame clock of an in-process
  /// native side (the desktop services' ad timers). The id removes the hook again.
  static int AddFrameHook(std::function<void()> hook);
  static void RemoveFrameHook(int id);
};

}  // namespace Platform
