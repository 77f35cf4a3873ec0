#include "HostJvm.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/native/android/JniRuntime.h"

// The VM keeps what it allocates for the life of the process in memory of its own (metaspace,
// code cache) that LeakSanitizer does not scan, so all of it looks lost at exit. Only the VM's
// own allocation functions are named: what the game's code leaks is still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:os::malloc\n"
         "leak:os::strdup\n"
         "leak:Unsafe_AllocateMemory0\n";
}

namespace KelTest {
namespace {

std::mutex g_outputMutex;
std::string g_output;

jint JNICALL KeepOutput(FILE* stream, const char* format, va_list args) {
  char text[2048];
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  {
    std::lock_guard lock(g_outputMutex);
    g_output += text;
  }
  std::fputs(text, stream);  // still shown in the test's output
  return length;
}

struct Started {
  JavaVM* vm = nullptr;
  std::string error;
};

Started Start() {
  Started started;
  std::string classPath = std::string("-Djava.class.path=") + KEL_TEST_CLASS_PATH;
  std::vector<JavaVMOption> options = {
      {const_cast<char*>(classPath.c_str()), nullptr},
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      // The VM leaves the process's signals alone, so a stuck test still dies of SIGTERM.
      {const_cast<char*>("-Xrs"), nullptr},
      {const_cast<char*>("-Xmx64m"), nullptr},
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
      {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&KeepOutput)},
  };
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  const jint created = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
  if (created != JNI_OK) {
    started.error = "JNI_CreateJavaVM failed (" + std::to_string(created) + ")";
    return started;
  }
  if (!Platform::Jni::Install(vm, nullptr, &started.error))
    return started;
  started.vm = vm;
  return started;
}

}  // namespace

JavaVM* HostJvm(std::string* error) {
  static const Started started = Start();
  if (started.vm == nullptr && error != nullptr)
    *error = started.error;
  return started.vm;
}

std::string HostJvmOutput() {
  std::lock_guard lock(g_outputMutex);
  return g_output;
}

}  // namespace KelTest
