/*
 * Numbers presets that have no id and looks presets up by id in the shared list.
 */
#include "framework/screens/UiShowHideConfig.h"

#include <algorithm>

namespace Corvix {

void UiShowHideConfig::OnInitialize() {
  int largest = 0;
  for (const State& s : configs)
    largest = std::max(largest, s.id);
  // Counting goes on from the largest id, so 3, 0, 5 becomes 3, 6, 5.
  for (State& s : configs) {
    if (s.id <= 0)
      s.id = ++largest;
  }
}

const UiShowHideConfig::State* UiShowHideConfig::GetStateById(int id, const State* defaultState) {
  if (id <= 0)
    return defaultState;
  for (const State& s : Instance().configs) {
    if (s.id == id)
      return &s;
  }
  return defaultState;
}

}  // namespace Corvix
