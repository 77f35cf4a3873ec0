#include "services/ui/UiResourcePresenter.h"

#include <cmath>

namespace Infrastructure {

std::string RoundedText(float value) {
  // The default rounding mode rounds halves to the even neighbour: 12.5 shows 12, 13.5 shows 14.
  return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

}  // namespace Infrastructure
