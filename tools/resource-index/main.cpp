// Build step: writes the resource catalogue of a resource folder into the generated folder.
#include <cstdio>

#include "platform/resources/ResourceIndex.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kel-resource-index RESOURCES_DIR OUTPUT_DIR\n");
    return 2;
  }
  return Platform::WriteResourceIndex(argv[1], argv[2]) ? 0 : 1;
}
