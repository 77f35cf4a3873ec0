/*
 * Joins segments into a road and fills each with trampolines and baskets. OnEnable places a
 * segment at the last active one's next anchor and appends it to a shared list, whose positions
 * are the road indices the static functions take. Start then furnishes it: lanes and scoring goals
 * on the track, the path length on the finish. Activation order therefore sets both layout and
 * indices, and lane positions can be looked up only once the segment has furnished itself.
 */
#include "game/gameplay/Segment.h"

#include <algorithm>
#include <numeric>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "game/config/Config.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace {

// Each flag, once set, mutes its message for as long as this state lives, so a racer asking again
// and again does not flood the log.
struct SegmentState {
  std::vector<Platform::Ref<Segment>> all;
  bool reportedRoad = false;
  bool reportedPodium = false;
};

SegmentState& State() {
  return Platform::EngineState<SegmentState>();
}

/// The segment at a road index; outside the track it is logged once and there is none.
Segment* At(int roadId) {
  const auto& all = State().all;
  if (roadId >= 0 && roadId < static_cast<int>(all.size()))
    return all[static_cast<size_t>(roadId)].get();
  if (!State().reportedRoad) {
    State().reportedRoad = true;
    Platform::Log::Error("[Segment] road index " + std::to_string(roadId) +
                         " is outside the track of " + std::to_string(all.size()) + " segments");
  }
  return nullptr;
}

}  // namespace

void Trampoline::PlayAnimation() {
  if (animator)
    animator->Play();
}

const std::vector<Platform::Ref<Segment>>& Segment::all() {
  return State().all;
}

void Segment::OnEnable() {
  auto& all = State().all;
  // Dead entries go first, so that the last entry can be dereferenced and the new segment attaches
  // to a living one.
  std::erase_if(all, [](const auto& s) { return s == nullptr; });
  if (!all.empty()) {
    const Segment& last = *all.back();
    if (last.next) {
      transform().setPosition(last.next->position());
      // Look along the anchor's forward axis with its up axis as up (+z is forward here).
      transform().setRotation(
          glm::quatLookAtLH(glm::normalize(last.next->forward()), glm::normalize(last.next->up())));
    }
  }
  // Added only after placing; earlier, the segment would find itself as the last one and attach to
  // its own anchor.
  all.emplace_back(this);
}

void Segment::OnDisable() {
  // Removal shifts the road index of the segments behind: with 0, 1 and 2 active, disabling 1
  // turns 2 into 1.
  std::erase_if(State().all, [this](const auto& s) { return s == nullptr || s == this; });
}

void Segment::Start() {
  Furnish();
}

void Segment::Furnish() {
  if (isEnd) {
    if (!rankPlaces.empty() && rankPlaces[0]) {
      // Measured along world z, as is the pathPassed that Dunk records, so the two can be
      // compared.
      Kel::PlayInfo::stats().pathLength = rankPlaces[0]->position().z;
    } else {
      Platform::Log::Error("[Segment] the finish segment has no podium places");
    }
    return;
  }
  auto& players = Kel::PlayInfo::players();
  const int count = static_cast<int>(players.size());
  const float distance = Kel::Config::StaticData().playersDistance;
  const bool interactive = Kel::Factory::Baskets::Interactive(basketId);
  for (int i = 0; i < count; ++i) {
    // Lanes are centred on the anchor, with racer 0 at the largest x: three racers at distance 2
    // stand at x = 2, 0 and -2.
    const glm::vec3 lane(distance * (count - 1) * 0.5f - distance * i, 0.0f, 0.0f);
    Trampoline* made = Kel::Factory::Trampolines::Create<Trampoline>(
        players[static_cast<size_t>(i)].trampolineId, trampoline.get());
    if (made != nullptr)
      made->transform().localPosition = lane;
    // A trampoline that could not be made still takes its slot, because the list is indexed by
    // racer id; GetTrampoline then falls back to the segment's own position.
    trampolines.emplace_back(made);
    // An interactive basket is made once, at the centre, for all racers; otherwise each lane gets
    // its own.
    if (i == 0 || !interactive) {
      if (Platform::Transform* b = Kel::Factory::Baskets::Create(basketId, basket.get())) {
        b->localPosition = interactive ? glm::vec3(0.0f) : lane;
      }
    }
  }
  // Leaving here also keeps the division by count below from dividing by zero.
  if (count == 0)
    return;  // no racers: nothing scores here
  auto& counts = Kel::PlayInfo::level().BasketCounts;
  const int triggers = static_cast<int>(Platform::Physics::ActiveTriggerBoxes().size());
  const int before = std::accumulate(counts.begin(), counts.end(), 0);
  // The trigger total covers the whole scene, so the share of earlier segments is subtracted. With
  // 4 racers and 8 triggers the first segment stores 2; when the second raises the total to 12, it
  // stores 12 / 4 - 2 = 1. This relies on segments furnishing in road order.
  counts.push_back(triggers / count - before);
  // The goal is the first segment's count, whichever segment is furnishing.
  for (auto& player : players)
    player.goals = counts.front();
}

bool Segment::IsEnd(int roadId) {
  const Segment* s = At(roadId);
  return s != nullptr && s->isEnd;
}

// Not a plain lookup: on a finish segment with places, each call moves rankId on to the next one.
// Outside the track the result is the origin.
glm::vec3 Segment::GetTrampoline(int roadId, int playerId) {
  Segment* s = At(roadId);
  if (s == nullptr)
    return glm::vec3(0.0f);
  if (s->isEnd) {
    if (s->rankPlaces.empty())
      return s->transform().position();
    // More arrivals than places share the last one (reported once).
    if (s->rankId >= static_cast<int>(s->rankPlaces.size()) && !State().reportedPodium) {
      State().reportedPodium = true;
      Platform::Log::Error("[Segment] more arrivals than the " +
                           std::to_string(s->rankPlaces.size()) + " podium places");
    }
    // With 3 places, arrivals 0, 1 and 2 get their own and arrival 3 is held to place 2.
    const size_t place =
        std::min(static_cast<size_t>(std::max(s->rankId, 0)), s->rankPlaces.size() - 1);
    ++s->rankId;
    return s->rankPlaces[place] ? s->rankPlaces[place]->position() : s->transform().position();
  }
  if (playerId < 0 || playerId >= static_cast<int>(s->trampolines.size()) ||
      !s->trampolines[static_cast<size_t>(playerId)]) {
    return s->transform().position();
  }
  return s->trampolines[static_cast<size_t>(playerId)]->transform().position() +
         glm::vec3(0.0f, Kel::PlayInfo::level().Jump.x, 0.0f);
}

void Segment::PlayTrampoline(int roadId, int playerId) {
  Segment* s = At(roadId);
  if (s == nullptr || playerId < 0 || s->isEnd ||
      playerId >= static_cast<int>(s->trampolines.size())) {
    return;
  }
  if (Trampoline* t = s->trampolines[static_cast<size_t>(playerId)].get())
    t->PlayAnimation();
}

void Segment::PlayGemParticle(int roadId) {
  Segment* s = At(roadId);
  if (s != nullptr && s->gemParticle)
    s->gemParticle->Play();
}
