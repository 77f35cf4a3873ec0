// The JNI back end's hold on the Java VM: the VM and the class loader it was installed with,
// each thread's environment (a thread that is not attached is attached on first use and
// detached when it ends), classes by name from any thread, Java exceptions turned into the
// native interface's failure (std::runtime_error), and the bound native method that carries
// messages from Java to the scene (io.kelvane.platform.NativeMessages.send). Objects and calls
// are JniObject's; which classes are looked up here is the caller's choice.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class Jni {
 public:
  static constexpr const char* kMessagesClass = "io.kelvane.platform.NativeMessages";

  /// Starts the back end on `vm`, from a thread attached to it. Classes are looked up through
  /// `classLoader` (on Android, the activity's: a thread the game attached itself sees only the
  /// system's classes); null takes the loader of the messages class as this thread finds it.
  /// False, with the reason, when the messages class is missing or its method cannot be bound.
  /// Installing again replaces the loader.
  static bool Install(JavaVM* vm, jobject classLoader, std::string* error);
  static bool Installed();

  /// The calling thread's environment, attaching the thread on first use; throws
  /// std::runtime_error before Install or when the VM refuses the thread.
  static JNIEnv* Env();

  /// A class by its dotted name, as a local reference; throws std::runtime_error naming it
  /// when the loader does not find it.
  static jclass FindClass(JNIEnv* env, const std::string& dottedName);

  /// Throws std::runtime_error with `where` and the Java exception's text when one is pending
  /// (and clears it, so the VM goes on).
  static void Check(JNIEnv* env, const std::string& where);
  /// The pending exception's text ("java.lang.IllegalStateException: why"), cleared; none
  /// when nothing is pending.
  static std::optional<std::string> TakeException(JNIEnv* env);

  /// A Java string of UTF-8 text (malformed bytes become U+FFFD); throws when Java is out of
  /// memory. A local reference.
  static jstring NewString(JNIEnv* env, std::string_view utf8);
  /// A Java string's text as UTF-8; empty for null.
  static std::string ToUtf8(JNIEnv* env, jstring text);
  /// `Class.getName()` of a class object ("java.lang.String", "boolean", "void").
  static std::string NameOfClass(JNIEnv* env, jobject cls);
  /// The name of an object's class.
  static std::string ClassNameOf(JNIEnv* env, jobject object);

  /// The reflection calls JniObject needs, resolved once at Install.
  struct Reflection {
    jmethodID classGetName = nullptr;
    jmethodID classGetMethods = nullptr;
    jmethodID classGetConstructors = nullptr;
    jmethodID methodGetName = nullptr;
    jmethodID methodGetParameterTypes = nullptr;
    jmethodID methodGetReturnType = nullptr;
    jmethodID constructorGetParameterTypes = nullptr;
    jmethodID objectToString = nullptr;
    jmethodID loadClass = nullptr;
  };
  static const Reflection& reflection();
};

/// Frees every local reference made inside it: the game's threads never return to Java, so
/// nothing else would.
class JniLocalFrame {
 public:
  JniLocalFrame(JNIEnv* env, jint capacity);
  ~JniLocalFrame();
  JniLocalFrame(const JniLocalFrame&) = delete;
  JniLocalFrame& operator=(const JniLocalFrame&) = delete;

 private:
  JNIEnv* env_;
  bool pushed_;
};

}  // namespace Platform
