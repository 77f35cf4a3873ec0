/*
 * Keeps a racer's hand, state and clips in step with its movement, and drives computer racers.
 * Movement reports landings, which refill the hand, and state changes, which are translated into
 * racer states, goals and clips. A throw or a drop passes the ball to a Ball component and empties
 * the hand, which is what allows the next one to be spawned. The bot only decides when to throw;
 * the same ShootBall checks apply to it.
 */
#include "game/gameplay/Player.h"

#include <vector>

#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/Ball.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/Hud.h"
#include "platform/random/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace {

// Clip ids and groups of a character's clip list.
constexpr int kTakeBallClip = 1;
constexpr int kThrowClip = 2;
constexpr int kBounceGroup = 1;
constexpr int kFlyGroup = 2;
constexpr int kFinishGroup = 3;
constexpr int kWinGroup = 4;
constexpr int kLoseGroup = 5;

}  // namespace

// Binding comes first because Model() reads through the record. Each call subscribes to the
// movement's events again, so a racer should be set up once.
Player* Player::Setup(Kel::Info::Player& model) {
  model_.Bind(model);
  Model().scores = 0;
  SpawnBall();  // still Ready: no ball yet
  if (movement) {
    movement->Setup(model);
    movement->OnTouchGround.Subscribe([this] { SpawnBall(); });
    movement->OnStateChanged.Subscribe(
        [this](PlayerMovement::StateMode state) { OnMovementState(state); });
  }
  // Created directly because SpawnBall refuses while the racer is Ready; this way it already holds
  // a ball when play starts.
  ball_ = Kel::Factory::Balls::Create(Model().ballId, ballSpawnPoint.get());
  if (animator)
    animator->PlayById(kTakeBallClip);
  if (Hud* label = Kel::Factory::HUD::Create<Hud>(&transform()))
    label->Setup(Model().id);
  return this;
}

void Player::Finished() {
  if (movement)
    movement->Finished();
}

// The state is stored before the event goes out, so listeners that ask State() see the new one.
// Setting the same state again still raises the event.
void Player::SetState(StateMode state) {
  state_ = state;
  OnStateChanged.SafeInvoke(state);
}

void Player::PlayRandom(int group) {
  if (animator)
    animator->PlayRandom(group, Corvix::SimpleAnimation::Mode::StopPrevious);
}

void Player::OnMovementState(PlayerMovement::StateMode state) {
  auto& model = Model();
  switch (state) {
    case PlayerMovement::StateMode::Jumping:
      PlayRandom(kBounceGroup);
      SetState(StateMode::Playing);
      break;
    case PlayerMovement::StateMode::Flying: {
      // A new segment starts from zero scores, with its goal taken by road index: index 2 reads
      // the third count. An index outside the list leaves the old goal in place.
      model.scores = 0;
      const auto& counts = Kel::PlayInfo::level().BasketCounts;
      const int road = movement ? movement->RoadIndex() : 0;
      if (road >= 0 && road < static_cast<int>(counts.size())) {
        model.goals = counts[static_cast<size_t>(road)];
      } else {
        Platform::Log::Error("[Player] no goal for segment " + std::to_string(road) + " of " +
                             std::to_string(counts.size()) + "; the racer keeps its goal");
      }
      PlayRandom(kFlyGroup);
      SetState(StateMode::Flying);
      break;
    }
    case PlayerMovement::StateMode::Finishing:
      PlayRandom(kFinishGroup);
      SetState(StateMode::Finishing);
      // By now the state is Finishing, in which SpawnBall refuses, so the hand stays empty after
      // the drop.
      ReleaseBall();
      break;
    case PlayerMovement::StateMode::Finished: {
      auto& stats = Kel::PlayInfo::stats();
      int group = kLoseGroup;
      // A negative id means nobody has won yet, so the first racer to get here wins and later ones
      // play the losing clip. The id must be set before ReleaseRandomBall below, which checks it.
      if (stats.winnerId < 0) {
        stats.winnerId = model.id;
        group = kWinGroup;
      }
      PlayRandom(group);
      SetState(StateMode::Finished);
      const int a = Platform::Random::Range(-3, 2);
      const int b = Platform::Random::Range(-9, -5);
      ReleaseRandomBall(glm::vec3(1.0f, static_cast<float>(a), static_cast<float>(b)));
      break;
    }
  }
}

void Player::SpawnBall() {
  if (ball_ || (state_ != StateMode::Playing && state_ != StateMode::Flying))
    return;
  if (animator)
    animator->PlayById(kTakeBallClip);
  // The order matters: the first check can end the game, the second only withholds a ball. In a
  // challenge with 0 balls left and 1 in the air the racer stays in play with an empty hand, since
  // that ball may still score; with 0 and 0 it goes to Losing.
  if (CheckForLoseInChallenge() || CheckForEmptyBall())
    return;
  ball_ = Kel::Factory::Balls::Create(Model().ballId, ballSpawnPoint.get());
}

// More than a test: when it returns true it has already moved the racer to Losing.
bool Player::CheckForLoseInChallenge() {
  const auto& stats = Kel::PlayInfo::stats();
  if (!Kel::PlayInfo::level().IsChallenging() || stats.currentBalls > 0 || stats.midAirBalls > 0)
    return false;
  SetState(StateMode::Losing);
  return true;
}

bool Player::CheckForEmptyBall() const {
  return Kel::PlayInfo::level().IsChallenging() && Kel::PlayInfo::stats().currentBalls <= 0;
}

void Player::ShootBall() {
  if (!ball_ || (state_ != StateMode::Playing && state_ != StateMode::Flying))
    return;
  Platform::Transform* thrown = ball_.get();
  // The ball moves up to the racer's own parent, so it no longer follows the hand.
  thrown->SetParent(transform().parent(), true);
  Kel::PlayInfo::RemoveBall();
  thrown->gameObject().AddComponent<Ball>().Shoot(*this);
  // While this is set SpawnBall does nothing, so clearing it lets the next landing hand out a
  // ball.
  ball_ = nullptr;
  if (animator)
    animator->PlayById(kThrowClip);
}

// Unlike a throw, a drop does not call RemoveBall, and it works in any racer state.
void Player::ReleaseBall() {
  if (!ball_)
    return;
  Platform::Transform* dropped = ball_.get();
  dropped->SetParent(transform().parent(), true);
  ball_ = nullptr;
  dropped->gameObject().AddComponent<Ball>().Release();
}

void Player::ReleaseRandomBall(const glm::vec3& spawnPointOffset) {
  if (!IsHuman() || Kel::PlayInfo::stats().winnerId != Model().id)
    return;
  if (Platform::Random::value() < 0.4f)
    return;
  if (!ballSpawnPoint)
    return;
  ballSpawnPoint->setPosition(ballSpawnPoint->position() + spawnPointOffset);
  ball_ = Kel::Factory::Balls::Create(Model().ballId, ballSpawnPoint.get());
  if (!ball_)
    return;
  const auto effects = ball_->gameObject().GetComponentsInChildren<Platform::ParticleSystem>(true);
  if (!effects.empty()) {
    // The list's size is the upper bound, so this relies on Range leaving that bound out.
    const int pick = Platform::Random::Range(0, static_cast<int>(effects.size()));
    effects[static_cast<size_t>(pick)]->gameObject().SetActive(true);
  }
  ReleaseBall();
}

void Player::Dunk() {
  // The ball is given back before SpawnBall, whose challenge checks read the stock and could
  // otherwise declare the game lost on a scoring throw.
  Kel::PlayInfo::AddBall(1);
  if (Kel::PlayInfo::level().IsChallenging())
    SpawnBall();
  if (movement)
    movement->Dunk();
  if (IsHuman())
    Kel::GameSounds::Play(Kel::Factory::Sounds().goal);
}

// ---- Bot -------------------------------------------------------------------------------------

void Bot::Start() {
  player_ = gameObject().GetComponent<Player>();
  if (const std::string& name = Kel::PlayInfo::rivalSkill(); !name.empty()) {
    if (const Kel::Skill* skill = Kel::FindSkill(Kel::Skills().skills, name)) {
      // Seeded from the game's source, so a seed replays the same rival.
      planner_.Setup(*skill, static_cast<uint32_t>(Platform::Random::engine()()));
      aiming_ = true;
      // Returning here keeps the random coroutine from starting, so a bot throws in one way only.
      // An unknown skill name is logged and falls through to random throws.
      return;
    }
    Platform::Log::Warning("[Player] no rival skill \"" + name +
                           "\" in Configs/Skills: the rival throws at random");
  }
  StartCoroutine(Drive());
}

// The planner is asked only while a ball is in hand and the racer is Playing or Flying, the states
// in which ShootBall would accept the throw.
void Bot::Update() {
  Player* racer = player_.get();
  if (!aiming_ || racer == nullptr || racer->ball() == nullptr)
    return;
  if (racer->State() != Player::StateMode::Playing && racer->State() != Player::StateMode::Flying)
    return;
  if (planner_.Update(*racer, Platform::Time::time()))
    racer->ShootBall();
}

Platform::Task<> Bot::Drive() {
  co_await Platform::WaitForSeconds(kStep);
  while (true) {
    // Each of the five waits happens nine times in ten, and one more always follows the throw. The
    // gap is thus 0.5 to 3 seconds, on average 5 x 0.9 x 0.5 + 0.5 = 2.75.
    for (int i = 0; i < 5; ++i) {
      if (Platform::Random::Range(0, 100) < 90)
        co_await Platform::WaitForSeconds(kStep);
    }
    // With an empty hand or in another state ShootBall does nothing, and the bot simply tries
    // again next round.
    if (player_)
      player_->ShootBall();
    co_await Platform::WaitForSeconds(kStep);
  }
}
