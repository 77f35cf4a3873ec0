/*
 * Feeds resource counters with their values and plays the claim sequence. The Value methods read
 * the profile or the running level's stats, as their source setting says. Claim requests travel
 * through one shared event, so the caller of PlayParticles needs no reference to the presenter
 * that plays them.
 */
#include "game/ui/ResourcePresenters.h"

#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "platform/engine/Engine.h"
#include "platform/random/Random.h"
#include "services/profile/Profile.h"

namespace {

using Source = Infrastructure::ResourceSource;

/// The value of `source`: the profile's, or one of the running level's counters.
float Pick(Source source, int profile, int total, int grabbed, int available) {
  switch (source) {
    case Source::Profile:
      return static_cast<float>(profile);
    case Source::PlayingTotal:
      return static_cast<float>(total);
    case Source::PlayingGrabbed:
      return static_cast<float>(grabbed);
    case Source::PlayingAvailable:
      return static_cast<float>(available);
  }
  // Reached when source holds none of the listed values; the counter then reads zero.
  return 0.0f;
}

const Kel::Info::Stats& Stats() {
  return Kel::PlayInfo::stats();
}

struct ClaimState {
  Platform::Event<int, std::function<void()>> onPlayParticle;
};

// Callers and presenters must both come through here to meet on the same event.
ClaimState& Claims() {
  return Platform::EngineState<ClaimState>();
}

}  // namespace

float UiGemsPresenter::Value() const {
  return Pick(source, Infrastructure::Profile::Gems(), Stats().TotalGems(), Stats().grabbedGems,
              Stats().availableGems);
}

float UiCoinsPresenter::Value() const {
  return Pick(source, Infrastructure::Profile::Coins(), Stats().TotalCoins(), Stats().grabbedCoins,
              Stats().availableCoins);
}

float UiKeysPresenter::Value() const {
  return Pick(source, Infrastructure::Profile::Keys(), Stats().TotalKeys(), Stats().grabbedKeys,
              Stats().availableKeys);
}

float UiScoresPresenter::Value() const {
  return Pick(source, Infrastructure::Profile::Score(), Stats().TotalScore(), Stats().grabbedScore,
              Stats().availableScore);
}

// The callback is run by a presenter's Sequence, so with no presenter enabled it does not run, and
// with several it can run more than once.
void UiParticleResourcePresenter::PlayParticles(int particleCount,
                                                std::function<void()> onComplete) {
  Claims().onPlayParticle.SafeInvoke(particleCount, std::move(onComplete));
}

void UiParticleResourcePresenter::OnEnable() {
  subscription_ =
      Claims().onPlayParticle.Subscribe([this](int count, std::function<void()> onComplete) {
        StartCoroutine(Sequence(count, std::move(onComplete)));
      });
}

// The subscribed lambda holds a raw this, so it must not stay subscribed once the presenter is
// disabled.
void UiParticleResourcePresenter::OnDisable() {
  Claims().onPlayParticle.Unsubscribe(subscription_);
}

// Raises the shared event, so other enabled presenters play as well.
void UiParticleResourcePresenter::Start() {
  if (playOnAwake)
    PlayParticles(particleAmount, [] {});
}

// With a count of 10, 0.05 s between particles and 1 s after, the callback comes after about 0.1 +
// 0.5 + 1 = 1.6 s. A count of zero skips the loop but still waits and calls back.
Platform::Task<> UiParticleResourcePresenter::Sequence(int count,
                                                       std::function<void()> onComplete) {
  co_await Platform::WaitForSeconds(0.1f);
  for (int i = 0; i < count; ++i) {
    if (waitBetweenParticles > 0.0f)
      co_await Platform::WaitForSeconds(waitBetweenParticles);
    if (Platform::Random::Range(1, 100) < 50)
      Kel::GameSounds::Play(Kel::Factory::Sounds().claimGems);
  }
  co_await Platform::WaitForSeconds(waitAfterParticlesPlay);
  if (onComplete)
    onComplete();
  co_await Platform::NextFrame();
}
