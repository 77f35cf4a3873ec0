// The game's resource counters: gems, coins, keys and score, each read from the player profile
// or from the running level's counters; and the claim-sound sequence of a reward.
#pragma once

#include <functional>

#include "platform/events/Event.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "services/ui/UiResourcePresenter.h"

class UiGemsPresenter : public Infrastructure::UiResourcePresenter<UiGemsPresenter> {
 public:
  float Value() const override;
};

class UiCoinsPresenter : public Infrastructure::UiResourcePresenter<UiCoinsPresenter> {
 public:
  float Value() const override;
};

class UiKeysPresenter : public Infrastructure::UiResourcePresenter<UiKeysPresenter> {
 public:
  float Value() const override;
};

class UiScoresPresenter : public Infrastructure::UiResourcePresenter<UiScoresPresenter> {
 public:
  float Value() const override;
};

/// Plays a run of claim sounds when shown, or whenever PlayParticles asks every shown one to.
class UiParticleResourcePresenter : public Platform::Component {
 public:
  float waitBetweenParticles = 0.1f;
  float waitAfterParticlesPlay = 0.5f;
  bool playOnAwake = false;
  int particleAmount = 12;
  glm::vec2 particleSource{0.0f};
  KEL_FIELDS(waitBetweenParticles, waitAfterParticlesPlay, playOnAwake, particleAmount,
             particleSource)

  static void PlayParticles(int particleCount, std::function<void()> onComplete);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  Platform::Task<> Sequence(int count, std::function<void()> onComplete);
  int subscription_ = 0;
};
