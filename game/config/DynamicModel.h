// The replaceable part of the game configuration: gameplay physics, daily-reward timing, social
// links, rewards, shop and the first-session presets. A copy saved in local storage wins over
// the asset's values; the whole part can be replaced at run time.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "game/config/RewardConfig.h"
#include "platform/serialize/Json.h"

namespace Kel::Model {

/// The daily reward's gift itself comes from the reward lists; this has no fields.
struct RewardData {
  KEL_NO_FIELDS
};

/// Timing of the daily reward.
struct DailyReward {
  /// A remote "dailyreward" record replaces this whole record only when this is above 0.
  int dailyreward = 0;
  /// Id of the persistent timer counting down to the next daily reward.
  int timerId = 1;
  /// Seconds between daily rewards.
  int interval = 86400;
  /// Text of the local notification that announces the next reward.
  std::string notificationText;
  RewardData reward;
  KEL_FIELDS(dailyreward, timerId, interval, notificationText, reward)
};

struct Socials {
  /// Carried; nothing reads it.
  int rateUsLevel = 2;
  /// Carried; nothing reads it.
  std::string privacyPolicyUrl = "https://www.example.com/privacy";
  /// Opened by the main menu's social button.
  std::string instagramUrlGlobal = "https://www.instagram.com/example";
  /// Carried; nothing reads it.
  std::string instagramUrlIran = "https://www.instagram.com/example.ir";
  KEL_FIELDS(rateUsLevel, privacyPolicyUrl, instagramUrlGlobal, instagramUrlIran)
};

/// The core physics of play.
struct Gameplay {
  /// Angular speed of the hop phase in radians per second: x bouncing in place, y flying to the
  /// next segment.
  glm::vec2 speed{1.0f, 1.0f};
  /// x: standing height above a trampoline; y: hop height in place; z: hop height to the next
  /// segment.
  glm::vec3 jump{1.0f, 3.0f, 7.0f};
  /// A thrown ball's body: x mass, y linear drag.
  glm::vec2 ballRogid{1.0f, 0.0f};
  /// A ball's launch velocity in units per second: x forward along the track, y upward.
  glm::vec2 ballVelocity{4.5f, 5.5f};
  /// Blast radius of a dynamite obstacle.
  float dynamite = 2.0f;
  /// x: consecutive levels sharing one theme; y: number of theme folders.
  glm::ivec2 themes{5, 3};
  /// Balls in hand at the start of a challenge.
  int challengeStartingBalls = 5;
  /// A basket's net takes this colour when the human player scores in it.
  Platform::Color goalColor{0.0f, 1.0f, 0.0f, 1.0f};
  KEL_FIELDS(speed, jump, ballRogid, ballVelocity, dynamite, themes, challengeStartingBalls,
             goalColor)

  /// Theme of campaign level n (from 1): every themes.x levels share one; 0 when themes.x is 0.
  int CampaignTheme(int level) const { return themes.x == 0 ? 0 : (level - 1) / themes.x; }
  /// Theme of challenge i (from 0), by the same blocks.
  int ChallengeTheme(int index) const { return themes.x == 0 ? 0 : index / themes.x; }
};

struct Shop {
  KEL_NO_FIELDS
};

/// Values granted or stored once at the first session, and the defaults of two A/B variants.
struct ProfilePreset {
  int gems = 0;
  /// First level at which the lucky spin is offered.
  int luckyLevelInitial = 10;
  /// Default of the lucky-spin interval variant.
  int luckyLevelInterval = 5;
  /// Default of the challenge-unlock level variant.
  int challengeLevelInitial = 5;
  KEL_FIELDS(gems, luckyLevelInitial, luckyLevelInterval, challengeLevelInitial)
};

struct DynamicModel {
  DailyReward dailyReward;
  Socials socials;
  Gameplay gameplay;
  Reward reward;
  Shop shop;
  ProfilePreset profilePreset;
  KEL_FIELDS(dailyReward, socials, gameplay, reward, shop, profilePreset)
};

}  // namespace Kel::Model
