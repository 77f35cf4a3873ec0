// The benchmarks that draw take --gles: they then draw on an OpenGL ES 3.0 context, as phones
// have, instead of desktop OpenGL 3.3.
#pragma once

#include <string_view>

namespace KelBench {

/// True when --gles is among the arguments; it is taken out, so the benchmark library's own
/// parsing never sees it.
inline bool TakeGlesFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::string_view(argv[i]) == "--gles") {
      found = true;
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  return found;
}

}  // namespace KelBench
