// The JNI back end of the native interface: a Java object behind NativeObject, made by class
// name and called by method name with string arguments. A public constructor or method is
// picked by its name and its count of String parameters; what it returns decides the answer
// (void: nothing, boolean, String, any other object: another JniObject; null: nothing, or a
// null handle for an object). Every failure, a Java exception included, is the interface's
// std::runtime_error; the VM goes on.
#pragma once

#include <jni.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/native/Native.h"

namespace Platform {

class JniObject final : public NativeObject {
 public:
  /// A new object of `dottedName` (needs Jni::Install); throws as the interface does.
  static std::shared_ptr<NativeObject> Construct(const std::string& dottedName,
                                                 const std::vector<std::string>& args);
  /// For Native::RegisterClass: builds `dottedName` through JNI.
  static Native::Factory FactoryFor(std::string dottedName);

  /// Holds `object` (a reference of the calling thread) by a global reference.
  JniObject(JNIEnv* env, jobject object);
  /// Drops the global reference, on whichever thread lets the handle go.
  ~JniObject() override;
  JniObject(const JniObject&) = delete;
  JniObject& operator=(const JniObject&) = delete;

  /// Safe on any thread.
  NativeValue Call(const std::string& method, const std::vector<std::string>& args) override;
  std::string ToString() const override;
  const std::string& className() const { return className_; }

 private:
  enum class Answer { Void, Bool, String, Object };
  struct Resolved {
    jmethodID id = nullptr;
    Answer answer = Answer::Void;
  };
  Resolved Resolve(JNIEnv* env, const std::string& method, size_t argumentCount);

  jobject object_;  // global
  std::string className_;
  uint64_t id_;
  std::mutex mutex_;
  std::map<std::pair<std::string, size_t>, Resolved> methods_;
};

}  // namespace Platform
