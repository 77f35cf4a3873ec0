// A Java VM on this machine for the JNI back end's tests, started once per test process (a
// process can hold only one) with the test doubles on its class path and JNI checking on, and
// the back end installed on it. What the VM prints is kept, so a test can see its warnings.
#pragma once

#include <jni.h>

#include <string>

namespace KelTest {

/// The VM, or nullptr with the reason in `error`.
JavaVM* HostJvm(std::string* error);
/// Everything the VM has printed so far.
std::string HostJvmOutput();

}  // namespace KelTest
