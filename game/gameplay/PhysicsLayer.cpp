/*
 * Turns layer names into numbers and keeps them in per-engine state, so that callers compare
 * integers instead of looking up strings. The accessors return layer numbers, which must be
 * shifted, as in 1 << Block(), before they serve as a query mask.
 */
#include "game/gameplay/PhysicsLayer.h"

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

namespace {

/// The numbers of one engine run (the layer file belongs to its resources).
struct Layers {
  // The lookups are member initialisers, so they run when a Layers is constructed. The strings
  // must match the names in the layer file.
  int defaultLayer = Platform::LayerMask::NameToLayer("Default");
  int ball = Platform::LayerMask::NameToLayer("Ball");
  int basket = Platform::LayerMask::NameToLayer("Basket");
  int block = Platform::LayerMask::NameToLayer("Block");
  int dynamite = Platform::LayerMask::NameToLayer("Dynamite");
  int glass = Platform::LayerMask::NameToLayer("Glass");
  int deathZone = Platform::LayerMask::NameToLayer("DeathZone");
  int ground = Platform::LayerMask::NameToLayer("Ground");
  int reward = Platform::LayerMask::NameToLayer("Reward");
  int gem = Platform::LayerMask::NameToLayer("Gem");
};

// The reference belongs to the current engine's state, so it should not be kept beyond that
// engine's run.
const Layers& Get() {
  return Platform::EngineState<Layers>();
}

}  // namespace

int PhysicsLayer::Default() {
  return Get().defaultLayer;
}
int PhysicsLayer::Ball() {
  return Get().ball;
}
int PhysicsLayer::Basket() {
  return Get().basket;
}
int PhysicsLayer::Block() {
  return Get().block;
}
int PhysicsLayer::Dynamite() {
  return Get().dynamite;
}
int PhysicsLayer::Glass() {
  return Get().glass;
}
int PhysicsLayer::DeathZone() {
  return Get().deathZone;
}
int PhysicsLayer::Ground() {
  return Get().ground;
}
int PhysicsLayer::Reward() {
  return Get().reward;
}
int PhysicsLayer::Gem() {
  return Get().gem;
}
