// Localised texts by key. The language tables arrive with the localisation kit; until then a
// key reads as itself, which is the kit's own answer for a key it does not know.
#pragma once

#include <string>

namespace Corvix {

class LocalKit {
 public:
  static std::string Get(const std::string& key) { return key; }
};

}  // namespace Corvix
