/*
 * Builds a level as children of one scene object and keeps the racers it made in engine state,
 * which the static accessors read. Load removes the previous level, then makes the track, the
 * finish and the racers in that order, and returns whether there is a human racer to start with.
 * Play starts the racers of the last Load; before any Load the list is empty and it does nothing.
 */
#include "game/gameplay/Playground.h"

#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/Obstacles.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Segment.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {

struct PlaygroundState {
  Platform::Ref<Playground> instance;
  Platform::Ref<Player> player;
  std::vector<Platform::Ref<Player>> players;
};

PlaygroundState& State() {
  return Platform::EngineState<PlaygroundState>();
}

/// How long a teardown keeps scoring effects from spawning.
constexpr float kQuietSeconds = 0.1f;

}  // namespace

Playground& Playground::Instance() {
  auto& state = State();
  if (state.instance)
    return *state.instance;
  if (Platform::World* world = Platform::World::Current()) {
    for (Platform::GameObject* root : world->RootObjects()) {
      if (auto* found = root->GetComponentInChildren<Playground>(true)) {
        state.instance = found;
        return *found;
      }
    }
  }
  auto& made = Platform::GameObject::Create("Playground").AddComponent<Playground>();
  state.instance = &made;
  return made;
}

Player* Playground::player() {
  return State().player.get();
}

const std::vector<Platform::Ref<Player>>& Playground::players() {
  return State().players;
}

void Playground::Play() {
  for (const auto& racer : State().players) {
    if (racer)
      racer->Play();
  }
}

void Playground::Awake() {
  // The first playground to wake stays the held one; a later one does not replace it.
  if (!State().instance)
    State().instance = this;
  transform().setPosition(glm::vec3(0.0f));
}

void Playground::OnDestroy() {
  if (State().instance.get() == this)
    State().instance = nullptr;
}

bool Playground::Load() {
  EffectOnDestroy::SetDisabled(true);
  auto& state = State();
  state.players.clear();
  state.player = nullptr;
  // Children go at once: deactivating them takes the old segments off the road before the new
  // ones attach.
  const std::vector<Platform::Transform*> children = transform().children();
  // The loop walks a copy because SetParent(nullptr) takes each child out of the parent's own
  // list.
  for (Platform::Transform* child : children) {
    Platform::GameObject& object = child->gameObject();
    child->SetParent(nullptr, true);
    object.SetActive(false);
    Platform::Destroy(&object);
  }
  DelayCall(kQuietSeconds, [] { EffectOnDestroy::SetDisabled(false); });

  auto& level = Kel::PlayInfo::level();
  // Creation order is track order: a segment attaches to the last active one and its place in that
  // list is its road index, so the finish has to be made last.
  for (const glm::ivec2& s : level.segments)
    Kel::Factory::Segments::Create<Segment>(&transform(), level.theme, s.x, s.y);
  if (Kel::Factory::Segments::CreateEnd<Segment>(&transform(), level.theme) == nullptr) {
    Platform::Log::Error("[Playground] theme " + std::to_string(level.theme) +
                         " has no finish segment: the racers will run past the last segment");
  }
  // The new segments refill this as they furnish, each subtracting the sum of the counts before
  // it, so leftovers from the previous level would spoil the goals.
  level.BasketCounts.clear();

  auto& records = Kel::PlayInfo::players();
  for (size_t i = 0; i < records.size(); ++i) {
    const bool human = records[i].IsHuman();
    Player* racer =
        Kel::Factory::Players::Create<Player, Bot>(records[i].characterId, &transform(), !human);
    // A racer that cannot be made is skipped, so a place in the list need not equal the record's
    // index: if record 1 of 0, 1, 2 fails, place 1 holds the racer of record 2.
    if (racer == nullptr) {
      Platform::Log::Error("[Playground] racer " + std::to_string(i) + " has no character");
      continue;
    }
    racer->Setup(records[i]);
    state.players.emplace_back(racer);
    if (human && !state.player)
      state.player = racer;
  }
  if (!state.player) {
    Platform::Log::Error("[Playground] the level has no human racer: it cannot start");
    return false;
  }
  return true;
}
