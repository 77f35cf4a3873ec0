/*
 * Keeps one process-wide Runtime (VM, class loader, reflection method IDs) that Install fills and
 * the other Jni calls read. Install must succeed first: Env throws while no VM is stored, and
 * FindClass and NameOfClass call through IDs that Install resolved. Work on a game thread starts
 * with Env, which yields the JNIEnv that the other helpers take as a parameter. Failures on the
 * Java side pass through TakeException, which clears the pending exception and returns its text;
 * Check and FindClass turn that text into a C++ exception. In the other direction, Java's send
 * arrives in SendFromJava, which converts the strings and passes them to Native::SendMessage.
 */
#include "platform/native/android/JniRuntime.h"

#include <atomic>
#include <exception>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/native/Native.h"
#include "platform/native/android/JniStrings.h"

namespace Platform {
namespace {

constexpr jint kVersion = JNI_VERSION_1_6;

/// Written by Install before any other thread can reach the back end, then only read.
struct Runtime {
  // Doubles as the "installed" flag: Install stores it after loader and reflection, so on a first
  // Install a thread that sees it non-null also sees those two filled.
  std::atomic<JavaVM*> vm{nullptr};
  // Must be a global reference, because a local one would be valid only on the installing thread
  // and only until its frame ends.
  jobject loader = nullptr;  // global
  Jni::Reflection reflection;
};

Runtime& TheRuntime() {
  static Runtime runtime;
  return runtime;
}

/// Detaches, when the thread ends, a thread that Env attached.
struct Attachment {
  JavaVM* vm = nullptr;
  // vm stays null on threads that were already attached when Env met them, such as Java's own, so
  // those are left for their owner to detach.
  ~Attachment() {
    if (vm != nullptr)
      vm->DetachCurrentThread();
  }
};
thread_local Attachment t_attachment;

// Java -> game: never lets a C++ exception cross into the VM.
void JNICALL SendFromJava(JNIEnv* env, jclass, jstring objectName, jstring method,
                          jstring payload) {
  try {
    // Only the two names are required. A null payload is let through and ToUtf8 makes it an empty
    // string.
    if (objectName == nullptr || method == nullptr) {
      Log::Warning("[Native] A message from Java without an object or method name; dropped");
      return;
    }
    Native::SendMessage(Jni::ToUtf8(env, objectName), Jni::ToUtf8(env, method),
                        Jni::ToUtf8(env, payload));
  } catch (const std::exception& e) {
    Log::Error(std::string("[Native] A message from Java was lost: ") + e.what());
  } catch (...) {
    Log::Error("[Native] A message from Java was lost");
  }
}

jmethodID Method(JNIEnv* env, const char* className, const char* name, const char* signature,
                 std::string* error) {
  jclass cls = env->FindClass(className);
  // A failed FindClass leaves an exception pending, and GetMethodID must be called neither with
  // that pending nor on a null class, so it is skipped and both failures meet in the branch below.
  jmethodID id = cls != nullptr ? env->GetMethodID(cls, name, signature) : nullptr;
  if (id == nullptr) {
    const auto thrown = Jni::TakeException(env);
    *error = std::string("no ") + className + "." + name + (thrown ? " (" + *thrown + ")" : "");
  }
  if (cls != nullptr)
    env->DeleteLocalRef(cls);
  // The ID does not depend on the local class reference just deleted: a method ID holds for as
  // long as its class stays loaded.
  return id;
}

// Returns false so that Install can report and leave in one statement; error may be null, and the
// reason is logged either way.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr)
    *error = why;
  Log::Error("[Native] The JNI back end cannot start: " + why);
  return false;
}

}  // namespace

bool Jni::Install(JavaVM* vm, jobject classLoader, std::string* error) {
  if (vm == nullptr)
    return Fail(error, "no Java VM");
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), kVersion) != JNI_OK)
    return Fail(error, "the installing thread is not attached to the Java VM");
  // Releases the class, loader and exception references on each return path below, including the
  // early failures.
  const JniLocalFrame frame(env, 16);

  // IDs are gathered in a local copy and published only once all of them are found, so a failed
  // lookup leaves an earlier installation as it was.
  Reflection r;
  std::string why;
  const struct {
    jmethodID* slot;
    const char* cls;
    const char* name;
    const char* signature;
  } lookups[] = {
      {&r.classGetName, "java/lang/Class", "getName", "()Ljava/lang/String;"},
      {&r.classGetMethods, "java/lang/Class", "getMethods", "()[Ljava/lang/reflect/Method;"},
      {&r.classGetConstructors, "java/lang/Class", "getConstructors",
       "()[Ljava/lang/reflect/Constructor;"},
      {&r.methodGetName, "java/lang/reflect/Method", "getName", "()Ljava/lang/String;"},
      {&r.methodGetParameterTypes, "java/lang/reflect/Method", "getParameterTypes",
       "()[Ljava/lang/Class;"},
      {&r.methodGetReturnType, "java/lang/reflect/Method", "getReturnType", "()Ljava/lang/Class;"},
      {&r.constructorGetParameterTypes, "java/lang/reflect/Constructor", "getParameterTypes",
       "()[Ljava/lang/Class;"},
      {&r.objectToString, "java/lang/Object", "toString", "()Ljava/lang/String;"},
      {&r.loadClass, "java/lang/ClassLoader", "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;"},
  };
  for (const auto& l : lookups) {
    *l.slot = Method(env, l.cls, l.name, l.signature, &why);
    if (*l.slot == nullptr)
      return Fail(error, why);
  }

  jobject loader = classLoader;
  if (loader == nullptr) {
    // JNI's own FindClass wants slashes in the name, whereas kMessagesClass is dotted for
    // ClassLoader.loadClass; the two spellings must name the same class.
    jclass messages = env->FindClass("io/kelvane/platform/NativeMessages");
    if (messages == nullptr) {
      const auto thrown = TakeException(env);
      return Fail(error, std::string("no class ") + kMessagesClass + " (" +
                             thrown.value_or("not found") + ")");
    }
    const jmethodID getLoader =
        Method(env, "java/lang/Class", "getClassLoader", "()Ljava/lang/ClassLoader;", &why);
    if (getLoader == nullptr)
      return Fail(error, why);
    loader = env->CallObjectMethod(messages, getLoader);
    if (const auto thrown = TakeException(env))
      return Fail(error, "no class loader: " + *thrown);
  }

  Runtime& runtime = TheRuntime();
  // The old global reference is deleted only after the new one has taken its place, so
  // runtime.loader does not name a deleted reference in between.
  jobject previous = runtime.loader;
  runtime.loader = env->NewGlobalRef(loader);
  runtime.reflection = r;
  runtime.vm.store(vm);
  if (previous != nullptr)
    env->DeleteGlobalRef(previous);

  try {
    // Goes through Jni::FindClass, which reads runtime.loader and runtime.reflection; that is why
    // both are published before this block. It also proves that the chosen loader can reach the
    // messages class.
    jclass messages = FindClass(env, kMessagesClass);
    const JNINativeMethod send{
        const_cast<char*>("send"),
        const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
        reinterpret_cast<void*>(&SendFromJava)};
    if (env->RegisterNatives(messages, &send, 1) != JNI_OK) {
      const auto thrown = TakeException(env);
      throw std::runtime_error(std::string("cannot bind ") + kMessagesClass + ".send" +
                               (thrown ? ": " + *thrown : ""));
    }
  } catch (const std::exception& e) {
    // Undoes the readiness flag, so Installed answers false and Env throws. The loader's global
    // reference stays in runtime and the next Install releases it as previous.
    runtime.vm.store(nullptr);
    return Fail(error, e.what());
  }
  Log::Info("[Native] The JNI back end is ready");
  return true;
}

bool Jni::Installed() {
  return TheRuntime().vm.load() != nullptr;
}

const Jni::Reflection& Jni::reflection() {
  return TheRuntime().reflection;
}

// GetEnv decides between three cases: an attached thread gets its environment at once, a detached
// one is attached here, and any other answer is an error. After attaching, later calls on the same
// thread take the first path.
JNIEnv* Jni::Env() {
  JavaVM* vm = TheRuntime().vm.load();
  if (vm == nullptr)
    throw std::runtime_error("the JNI back end is not installed");
  JNIEnv* env = nullptr;
  const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
  if (state == JNI_OK)
    return env;
  if (state != JNI_EDETACHED)
    throw std::runtime_error("the Java VM does not take JNI version 1.6");
  JavaVMAttachArgs args{kVersion, const_cast<char*>("kel native"), nullptr};
#ifdef __ANDROID__
  // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**, hence the
  // two spellings of one call.
  const jint attached = vm->AttachCurrentThread(&env, &args);
#else
  const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
  if (attached != JNI_OK)
    throw std::runtime_error("the Java VM refused to attach a thread (" + std::to_string(attached) +
                             ")");
  // Set only after this code attached the thread itself, which makes t_attachment detach it at
  // thread exit.
  t_attachment.vm = vm;
  return env;
}

jclass Jni::FindClass(JNIEnv* env, const std::string& dottedName) {
  Runtime& runtime = TheRuntime();
  jstring name = NewString(env, dottedName);
  auto cls = static_cast<jclass>(
      env->CallObjectMethod(runtime.loader, runtime.reflection.loadClass, name));
  // DeleteLocalRef is among the few JNI calls permitted while an exception is pending, so the name
  // can be released before the result is checked.
  env->DeleteLocalRef(name);
  if (const auto thrown = TakeException(env))
    throw std::runtime_error("no native class \"" + dottedName + "\" (" + *thrown + ")");
  if (cls == nullptr)
    throw std::runtime_error("no native class \"" + dottedName + "\"");
  return cls;
}

void Jni::Check(JNIEnv* env, const std::string& where) {
  if (const auto thrown = TakeException(env))
    throw std::runtime_error(where + " threw " + *thrown);
}

std::optional<std::string> Jni::TakeException(JNIEnv* env) {
  if (!env->ExceptionCheck())
    return std::nullopt;
  jthrowable thrown = env->ExceptionOccurred();
  // Clearing has to precede the toString call below, because Java methods must not be called while
  // an exception is pending. The local reference in thrown keeps the exception object usable.
  env->ExceptionClear();
  std::string text = "a Java exception";
  // Still null until a first Install has published its IDs; failures during those lookups are
  // reported with the plain words.
  const jmethodID toString = TheRuntime().reflection.objectToString;
  if (thrown != nullptr && toString != nullptr) {
    auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();  // its toString threw as well: the plain words stand
    } else if (described != nullptr) {
      // ToUtf8 runs Check, which re-enters TakeException; with nothing pending by now, that inner
      // call returns at once.
      text = ToUtf8(env, described);
    }
    if (described != nullptr)
      env->DeleteLocalRef(described);
  }
  if (thrown != nullptr)
    env->DeleteLocalRef(thrown);
  return text;
}

// The length passed to Java counts UTF-16 units, not bytes: an emoji such as U+1F600 is 4 bytes of
// UTF-8 and 2 units here. Because the length is explicit, an embedded NUL does not cut the text
// short.
jstring Jni::NewString(JNIEnv* env, std::string_view utf8) {
  const std::u16string utf16 = Utf16FromUtf8(utf8);
  static_assert(sizeof(jchar) == sizeof(char16_t));
  jstring text = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                static_cast<jsize>(utf16.size()));
  if (text == nullptr) {
    const auto thrown = TakeException(env);
    throw std::runtime_error("no Java string of " + std::to_string(utf8.size()) + " bytes (" +
                             thrown.value_or("out of memory") + ")");
  }
  return text;
}

std::string Jni::ToUtf8(JNIEnv* env, jstring text) {
  if (text == nullptr)
    return {};
  const jsize length = env->GetStringLength(text);
  std::u16string utf16(static_cast<size_t>(length), u'\0');
  // Copies into our own buffer, so unlike GetStringChars there is nothing to release if a later
  // step throws.
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
  Check(env, "reading a Java string");
  return Utf8FromUtf16(utf16);
}

// Needs the IDs from Install. Arrays come back in the VM's notation, for example
// "[Ljava.lang.String;" for String[].
std::string Jni::NameOfClass(JNIEnv* env, jobject cls) {
  auto name = static_cast<jstring>(env->CallObjectMethod(cls, reflection().classGetName));
  Check(env, "Class.getName");
  std::string text = ToUtf8(env, name);
  env->DeleteLocalRef(name);
  return text;
}

// Names the object's runtime class, which may be a subclass of the type a Java method declares as
// its result.
std::string Jni::ClassNameOf(JNIEnv* env, jobject object) {
  jclass cls = env->GetObjectClass(object);
  std::string text = NameOfClass(env, cls);
  env->DeleteLocalRef(cls);
  return text;
}

JniLocalFrame::JniLocalFrame(JNIEnv* env, jint capacity)
    : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {
  if (!pushed_)
    env_->ExceptionClear();  // out of memory: the references stay in the caller's frame
}

JniLocalFrame::~JniLocalFrame() {
  // Popping without a successful push would release the caller's frame instead. The null argument
  // carries no reference out, so a result needed afterwards must already be a C++ value or a
  // global reference.
  if (pushed_)
    env_->PopLocalFrame(nullptr);
}

}  // namespace Platform
