// A piece of track: anchors for the racers' trampolines, the basket(s) and the next segment, or
// on the finish segment the podium places. Segments attach end to end as they become active
// and furnish themselves (trampolines per lane, baskets, goals) on their first frame. The road
// index a racer uses is a segment's place in `all`.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/Animation.h"
#include "platform/object/Ref.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

/// A racer's trampoline; its player's default clip is the bounce.
class Trampoline : public Platform::Component {
 public:
  Platform::Ref<Platform::Animation> animator;
  KEL_FIELDS(animator)

  void PlayAnimation();
};

class Segment : public Platform::Component {
 public:
  Platform::Ref<Platform::Transform> trampoline;
  Platform::Ref<Platform::Transform> basket;
  Platform::Ref<Platform::Transform> next;
  Platform::Ref<Platform::ParticleSystem> gemParticle;
  bool isEnd = false;
  std::vector<Platform::Ref<Platform::Transform>> rankPlaces;
  KEL_FIELDS(trampoline, basket, next, gemParticle, isEnd, rankPlaces)

  int ExecutionOrder() const override { return -1; }

  Segment* Setup(int id) {
    basketId = id;
    return this;
  }

  /// The next free podium place.
  int rankId = 0;
  /// The factory's basket index for this segment.
  int basketId = 0;
  /// This segment's trampolines, by racer id.
  std::vector<Platform::Ref<Trampoline>> trampolines;

  /// Every active segment in the order they became active.
  static const std::vector<Platform::Ref<Segment>>& all();
  static bool IsEnd(int roadId);
  /// Where racer `playerId` stands on segment `roadId`: its trampoline raised by the level's
  /// jump height, or on the finish segment the next free podium place.
  static glm::vec3 GetTrampoline(int roadId, int playerId);
  static void PlayTrampoline(int roadId, int playerId);
  static void PlayGemParticle(int roadId);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void Furnish();
};
