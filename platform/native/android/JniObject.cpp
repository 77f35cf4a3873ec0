/*
 * Wraps a Java object so that it can be built and called with string arguments alone. Construct
 * and Resolve search the class by reflection for a public constructor or method that takes the
 * right number of Strings, and Call turns the result into a NativeValue by the declared return
 * type. Found methods are cached in each wrapper under a mutex. A global reference keeps the Java
 * object alive between calls, while the temporary references of a call belong to its local frame.
 */
#include "platform/native/android/JniObject.h"

#include <atomic>
#include <stdexcept>

#include "platform/native/android/JniRuntime.h"

namespace Platform {
namespace {

std::atomic<uint64_t> g_nextId{1};

/// Local frames hold the reflection objects and the arguments of one call.
constexpr jint kFrameCapacity = 32;

/// Whether every entry of a Class[] is java.lang.String.
bool AllStrings(JNIEnv* env, jobjectArray types) {
  // An empty list passes, which is how constructors and methods without parameters fit.
  const jsize count = env->GetArrayLength(types);
  for (jsize i = 0; i < count; ++i) {
    jobject type = env->GetObjectArrayElement(types, i);
    const bool text = Jni::NameOfClass(env, type) == "java.lang.String";
    env->DeleteLocalRef(type);
    if (!text)
      return false;
  }
  return true;
}

// Void and boolean are not listed: Resolve has dealt with both before it asks.
bool IsPrimitive(const std::string& typeName) {
  for (const char* primitive : {"byte", "char", "short", "int", "long", "float", "double"}) {
    if (typeName == primitive)
      return true;
  }
  return false;
}

/// The arguments as Java strings (local references of the current frame).
std::vector<jvalue> ToJava(JNIEnv* env, const std::vector<std::string>& args) {
  // A jvalue is a union; the object member is the right one because the chosen parameters are all
  // Strings.
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i)
    values[i].l = Jni::NewString(env, args[i]);
  return values;
}

// For error texts: "open" gives "open(1 String)" with one argument and "open(2 Strings)" with two.
std::string Signature(const std::string& name, size_t argumentCount) {
  return name + "(" + std::to_string(argumentCount) + " String" + (argumentCount == 1 ? "" : "s") +
         ")";
}

}  // namespace

std::shared_ptr<NativeObject> JniObject::Construct(const std::string& dottedName,
                                                   const std::vector<std::string>& args) {
  JNIEnv* env = Jni::Env();
  const JniLocalFrame frame(env, kFrameCapacity);
  jclass cls = Jni::FindClass(env, dottedName);
  const Jni::Reflection& r = Jni::reflection();
  auto constructors = static_cast<jobjectArray>(env->CallObjectMethod(cls, r.classGetConstructors));
  Jni::Check(env, dottedName + ".getConstructors");
  jmethodID chosen = nullptr;
  const jsize count = env->GetArrayLength(constructors);
  // Java allows one constructor per parameter list, so the first fit is the sole one and the order
  // does not matter.
  for (jsize i = 0; i < count && chosen == nullptr; ++i) {
    jobject constructor = env->GetObjectArrayElement(constructors, i);
    auto types = static_cast<jobjectArray>(
        env->CallObjectMethod(constructor, r.constructorGetParameterTypes));
    // JNI permits hardly any calls while a Java exception is pending, so the check comes before
    // the result is used.
    Jni::Check(env, dottedName + " constructor");
    if (static_cast<size_t>(env->GetArrayLength(types)) == args.size() && AllStrings(env, types))
      chosen = env->FromReflectedMethod(constructor);
    env->DeleteLocalRef(types);
    env->DeleteLocalRef(constructor);
  }
  if (chosen == nullptr) {
    throw std::runtime_error(dottedName + " has no public constructor taking " +
                             std::to_string(args.size()) + " String(s)");
  }
  const std::vector<jvalue> values = ToJava(env, args);
  jobject made = env->NewObjectA(cls, chosen, values.data());
  Jni::Check(env, "new " + dottedName);
  if (made == nullptr)
    throw std::runtime_error("new " + dottedName + " made no object");
  // The wrapper takes its own global reference; the local one goes with the frame.
  return std::make_shared<JniObject>(env, made);
}

Native::Factory JniObject::FactoryFor(std::string dottedName) {
  return [name = std::move(dottedName)](const std::vector<std::string>& args) {
    return Construct(name, args);
  };
}

JniObject::JniObject(JNIEnv* env, jobject object)
    : object_(env->NewGlobalRef(object)), id_(g_nextId.fetch_add(1)) {
  if (object_ == nullptr)
    throw std::runtime_error("no global reference to a Java object (out of memory)");
  try {
    // The object's runtime class, which may be a subclass of what a method declares to return.
    className_ = Jni::ClassNameOf(env, object_);
  } catch (...) {
    env->DeleteGlobalRef(object_);  // no destructor runs for a half-built object
    throw;
  }
}

JniObject::~JniObject() {
  try {
    // A JNIEnv belongs to one thread, and the last owner may let go on another one than the
    // maker's, so it is asked for here and not stored.
    Jni::Env()->DeleteGlobalRef(object_);
  } catch (const std::exception&) {
    // No VM to attach to any more: the reference went with it.
  }
}

JniObject::Resolved JniObject::Resolve(JNIEnv* env, const std::string& method,
                                       size_t argumentCount) {
  // The argument count is part of the key, so overloads such as show(String) and show(String,
  // String) are cached apart.
  const auto key = std::make_pair(method, argumentCount);
  {
    // The lock is not held during the search below: two threads may resolve the same method at
    // once, and both store an equal result.
    std::lock_guard lock(mutex_);
    if (auto it = methods_.find(key); it != methods_.end())
      return it->second;
  }
  const Jni::Reflection& r = Jni::reflection();
  jclass cls = env->GetObjectClass(object_);
  auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, r.classGetMethods));
  Jni::Check(env, className_ + ".getMethods");
  // Tells the two failures at the end apart: no method of that name, or none of that name with
  // fitting parameters.
  bool named = false;
  const jsize count = env->GetArrayLength(methods);
  for (jsize i = 0; i < count; ++i) {
    jobject candidate = env->GetObjectArrayElement(methods, i);
    auto name = static_cast<jstring>(env->CallObjectMethod(candidate, r.methodGetName));
    Jni::Check(env, className_ + " method name");
    const bool sameName = Jni::ToUtf8(env, name) == method;
    // Freed in each pass, since a class can have far more methods than the frame has room for.
    env->DeleteLocalRef(name);
    named = named || sameName;
    if (sameName) {
      auto types =
          static_cast<jobjectArray>(env->CallObjectMethod(candidate, r.methodGetParameterTypes));
      Jni::Check(env, className_ + "." + method + " parameters");
      const bool fits = static_cast<size_t>(env->GetArrayLength(types)) == argumentCount &&
                        AllStrings(env, types);
      env->DeleteLocalRef(types);
      if (fits) {
        jobject returns = env->CallObjectMethod(candidate, r.methodGetReturnType);
        Jni::Check(env, className_ + "." + method + " return type");
        const std::string type = Jni::NameOfClass(env, returns);
        env->DeleteLocalRef(returns);
        Resolved resolved;
        // The id stays valid while the class is loaded, and the global reference keeps it loaded,
        // so it can be cached.
        resolved.id = env->FromReflectedMethod(candidate);
        if (type == "void") {
          resolved.answer = Answer::Void;
        } else if (type == "boolean") {
          resolved.answer = Answer::Bool;
        } else if (type == "java.lang.String") {
          resolved.answer = Answer::String;
        } else if (!IsPrimitive(type)) {
          resolved.answer = Answer::Object;
        } else {
          // The numeric types and char end here, before anything is called or cached.
          throw std::runtime_error(className_ + "." + Signature(method, argumentCount) +
                                   " returns " + type +
                                   "; the bridge takes void, boolean, String or an object");
        }
        env->DeleteLocalRef(candidate);
        std::lock_guard lock(mutex_);
        methods_[key] = resolved;
        return resolved;
      }
    }
    env->DeleteLocalRef(candidate);
  }
  if (!named)
    throw std::runtime_error(className_ + " has no method \"" + method + "\"");
  throw std::runtime_error(className_ + " has no public " + Signature(method, argumentCount));
}

NativeValue JniObject::Call(const std::string& method, const std::vector<std::string>& args) {
  JNIEnv* env = Jni::Env();
  const JniLocalFrame frame(env, kFrameCapacity);
  const Resolved resolved = Resolve(env, method, args.size());
  const std::vector<jvalue> values = ToJava(env, args);
  const std::string where = className_ + "." + method;
  // JNI has a separate call function for each kind of return type, and the one used must match the
  // method.
  switch (resolved.answer) {
    case Answer::Void:
      env->CallVoidMethodA(object_, resolved.id, values.data());
      Jni::Check(env, where);
      return {};
    case Answer::Bool: {
      const jboolean answer = env->CallBooleanMethodA(object_, resolved.id, values.data());
      Jni::Check(env, where);
      return NativeValue(answer == JNI_TRUE);
    }
    case Answer::String: {
      auto answer =
          static_cast<jstring>(env->CallObjectMethodA(object_, resolved.id, values.data()));
      Jni::Check(env, where);
      // A null String comes back as the empty alternative, which a caller can tell from an empty
      // string.
      if (answer == nullptr)
        return {};
      return NativeValue(Jni::ToUtf8(env, answer));
    }
    case Answer::Object: {
      jobject answer = env->CallObjectMethodA(object_, resolved.id, values.data());
      Jni::Check(env, where);
      // A null object keeps the object alternative with an empty pointer, so callers have to test
      // the pointer too.
      if (answer == nullptr)
        return NativeValue(std::shared_ptr<NativeObject>());
      // A new wrapper with its own id and method cache, even when Java returns the same object
      // again.
      return NativeValue(std::shared_ptr<NativeObject>(std::make_shared<JniObject>(env, answer)));
    }
  }
  return {};
}

std::string JniObject::ToString() const {
  // The id belongs to the wrapper and is not Java's hash code: two wrappers of one Java object
  // print differently.
  return className_ + "@" + std::to_string(id_);
}

}  // namespace Platform
