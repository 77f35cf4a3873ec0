/*
 * Switches and cycles the language by index into kAll, whose entry also supplies the writing
 * direction.
 */
#include "game/config/Languages.h"

#include <string>

#include "framework/localization/LocalKit.h"
#include "platform/log/Log.h"

namespace Kel::Languages {

bool Choose(int index) {
  if (index < 0 || static_cast<size_t>(index) >= kAll.size()) {
    Platform::Log::Warning("[Languages] there is no language " + std::to_string(index));
    return false;
  }
  Corvix::LocalKit::SetLanguageIndex(index, kAll[static_cast<size_t>(index)].rtl);
  return true;
}

int Next() {
  const int current = Corvix::LocalKit::LanguageIndex();
  const int count = static_cast<int>(kAll.size());
  // With two languages 0 gives 1 and 1 gives 0; a current index outside the table restarts at 0.
  return current >= 0 && current < count ? (current + 1) % count : 0;
}

}  // namespace Kel::Languages
