/*
 * Makes factories that build Java objects through JNI, starting the JNI back end on SDL's VM with
 * the activity's class loader when it is not installed yet. A failed start throws out of the
 * construction that needed it.
 */
#include "platform/native/android/AndroidBackend.h"

#ifdef __ANDROID__

#include <SDL2/SDL_system.h>

#include <stdexcept>

#include "platform/native/android/JniObject.h"
#include "platform/native/android/JniRuntime.h"

namespace Platform {
namespace {

/// The activity's class loader sees the app's classes from any thread; the VM is SDL's.
void InstallOnSdlsVm() {
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
  if (env == nullptr || activity == nullptr)
    throw std::runtime_error(std::string("no Java VM from SDL: ") + SDL_GetError());
  JavaVM* vm = nullptr;
  env->GetJavaVM(&vm);
  jclass activityClass = env->GetObjectClass(activity);
  const jmethodID getLoader =
      env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  // A failed method look-up leaves a Java exception pending, so the call is skipped and the
  // exception cleared below.
  jobject loader = getLoader != nullptr ? env->CallObjectMethod(activity, getLoader) : nullptr;
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    loader = nullptr;
  }
  std::string error;
  const bool installed = loader != nullptr && Jni::Install(vm, loader, &error);
  if (loader != nullptr)
    env->DeleteLocalRef(loader);
  // The local references are released before the throw, on success and failure alike.
  env->DeleteLocalRef(activityClass);
  env->DeleteLocalRef(activity);  // SDL hands out a local reference
  if (!installed)
    throw std::runtime_error("the JNI back end did not start: " +
                             (error.empty() ? std::string("no class loader") : error));
}

}  // namespace

Native::Factory AndroidBackend::FactoryFor(std::string className) {
  return [name = std::move(className)](const std::vector<std::string>& args) {
    // Checked per construction, so a factory can be registered before SDL has an activity.
    if (!Jni::Installed())
      InstallOnSdlsVm();
    return JniObject::Construct(name, args);
  };
}

}  // namespace Platform

#endif  // __ANDROID__
