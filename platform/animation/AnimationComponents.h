// Registers the animation components with the component registry so prefabs can carry them:
// "Animation" (legacy clip player) and "Animator" (state machine).
#pragma once

namespace Platform {

void RegisterAnimationComponents();

}  // namespace Platform
