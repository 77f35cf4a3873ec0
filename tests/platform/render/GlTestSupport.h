// For tests that open GL windows: keeps Mesa's libraries mapped for the life of the process.
// SDL unloads the GL driver when its last window closes; the driver's globals go with it, and
// LeakSanitizer then reports everything they still pointed to as leaked, from a module it can
// no longer name. Kept mapped, those blocks stay reachable and nothing needs suppressing.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace KelTest {

inline void KeepGlDriverLoaded() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        for (const char* part : {"/dri/", "gallium", "EGL_mesa", "GLX_mesa", "glapi", "LLVM"}) {
          if (name.find(part) != std::string::npos) {
            static_cast<std::vector<std::string>*>(out)->push_back(name);
            break;
          }
        }
        return 0;
      },
      &names);
  // The extra reference is never dropped, on purpose.
  for (const auto& name : names)
    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

}  // namespace KelTest
