// How a person times a throw: the skills of Configs/Skills.json (how far ahead the person reads
// the bounce, how long a tap takes to land, where in a scoring moment they aim and how widely
// they miss it), for the scripted players of tests and balance runs and for the rivals a level
// names, and the hand that draws those times from its own generator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serialize/Json.h"

namespace Kel {

/// One skill; the defaults are the perfect player's.
struct Skill {
  std::string name = "perfect";
  /// Seconds ahead the person reads the bounce: a scoring moment is seen this long before it.
  float anticipation = 0.0f;
  /// Seconds from seeing a scoring moment to the earliest tap landing (normal, clamped).
  float reactionMean = 0.06f;
  float reactionSpread = 0.03f;
  float reactionMin = 0.0f;
  float reactionMax = 0.15f;
  /// Where in the scoring window the person aims: 0 its first moment, 0.5 its middle.
  float aimPoint = 0.0f;
  /// Spread in seconds of the tap around the aimed moment (normal): it can land early or late.
  float aimSpread = 0.0f;
  /// Chance of letting a scoring moment go by untried (a glance away, a hesitation).
  float skipChance = 0.0f;
  KEL_FIELDS(name, anticipation, reactionMean, reactionSpread, reactionMin, reactionMax, aimPoint,
             aimSpread, skipChance)
};

struct SkillsResult {
  std::vector<Skill> skills;
  std::string error;  // empty when the document was good
};

/// Reads {"skills": [...]}; an error names the first bad skill (no name, a name twice, negative
/// or inverted times, an aim point outside 0..1).
SkillsResult ParseSkills(const Platform::Json& document);

/// Configs/Skills, read once per engine run; the error says why when it is missing or bad.
const SkillsResult& Skills();

/// The skill called `name` (case as written), or none.
const Skill* FindSkill(const std::vector<Skill>& skills, std::string_view name);

/// "perfect, regular, novice"
std::string SkillNames(const std::vector<Skill>& skills);

/// The person's hand: when each tap lands.
class Hand {
 public:
  Hand() : Hand(Skill{}, 0) {}
  Hand(const Skill& skill, uint32_t seed);

  const Skill& skill() const { return skill_; }
  /// When the tap lands for a scoring window from `opens` to `closes`, seen at `seenAt`: the
  /// aimed moment with its error, but never sooner than a reaction after it was seen.
  float TapTime(float seenAt, float opens, float closes);
  /// Whether the person lets this scoring moment go by.
  bool Skips();

 private:
  float Normal(float mean, float spread);
  /// Uniform in (0, 1), the same on every standard library.
  double Uniform();

  Skill skill_;
  uint64_t state_ = 0;
};

}  // namespace Kel
