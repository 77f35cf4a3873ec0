#include "game/gameplay/GemIndicator.h"

#include <string>

#include "game/profile/Profile.h"

void GemIndicator::Start() {
  StartCoroutine(Poll());
}

Platform::Task<> GemIndicator::Poll() {
  while (true) {
    // The text is rebuilt only when the count changed.
    const int gems = Kel::Profile::Gems();
    if (gemAmount && gems != shown_) {
      shown_ = gems;
      gemAmount->text = std::to_string(gems);
      gemAmount->SetVerticesDirty();
    }
    co_await Platform::WaitForSeconds(kPeriod);
  }
}
