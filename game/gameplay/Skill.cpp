/*
 * Reads and checks the skill list, and turns one skill into tap times. Skills() loads the document
 * and passes it through ParseSkills, which uses FindSkill to refuse repeated names. A Hand copies
 * its skill and draws from its own generator state, so its results depend on the seed and on the
 * order of the calls made to it. Adding, removing or reordering a draw changes the later times for
 * the same seed.
 */
#include "game/gameplay/Skill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/resources/Resources.h"

namespace Kel {

// Stops at the first bad entry. The skills accepted before it stay in the result, so a caller has
// to look at `error` and not just at whether the list is empty.
SkillsResult ParseSkills(const Platform::Json& document) {
  SkillsResult result;
  const auto list = document.is_object() ? document.find("skills") : document.end();
  if (list == document.end() || !list->is_array() || list->empty()) {
    result.error = "no \"skills\" list";
    return result;
  }
  for (const Platform::Json& entry : *list) {
    Skill skill;
    // Counts from 1, and matches the entry's place in the list because no bad entry is ever passed
    // over.
    const std::string at = "skill " + std::to_string(result.skills.size() + 1);
    if (!entry.is_object() || !Platform::FromJson(entry, skill, at)) {
      result.error = at + " is not a skill record";
      return result;
    }
    // A fresh Skill is already named "perfect", so an empty name alone would not reveal an entry
    // that left the name out.
    if (skill.name.empty() || !entry.contains("name")) {
      result.error = at + " has no name";
      return result;
    }
    if (FindSkill(result.skills, skill.name) != nullptr) {
      result.error = "skill \"" + skill.name + "\" is listed twice";
      return result;
    }
    const float times[] = {skill.anticipation, skill.reactionMean, skill.reactionSpread,
                           skill.reactionMin,  skill.reactionMax,  skill.aimSpread};
    const bool finite = std::all_of(std::begin(times), std::end(times),
                                    [](float t) { return std::isfinite(t) && t >= 0.0f; });
    // Equal minimum and maximum are allowed and give a fixed reaction. The order matters because
    // TapTime hands both to std::clamp, which is undefined when they are inverted.
    if (!finite || skill.reactionMin > skill.reactionMax) {
      result.error = "skill \"" + skill.name +
                     "\" needs times of 0 or more and a reaction minimum under its maximum";
      return result;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(skill.aimPoint >= 0.0f && skill.aimPoint <= 1.0f)) {
      result.error = "skill \"" + skill.name + "\" needs an aim point from 0 to 1";
      return result;
    }
    if (!(skill.skipChance >= 0.0f && skill.skipChance < 1.0f)) {
      result.error = "skill \"" + skill.name + "\" needs a skip chance from 0 to under 1";
      return result;
    }
    result.skills.push_back(skill);
  }
  return result;
}

const SkillsResult& Skills() {
  struct Book {
    bool read = false;
    SkillsResult skills;
  };
  Book& book = Platform::EngineState<Book>();
  if (!book.read) {
    // Set before loading, so a missing or bad file is not tried again and its error stays in the
    // book.
    book.read = true;
    const auto asset = Platform::Resources::Load<Platform::JsonAsset>("Configs/Skills");
    book.skills = asset ? ParseSkills(asset->document) : SkillsResult{{}, "there is no file"};
  }
  return book.skills;
}

// The pointer leads into the caller's vector and dangles once that vector reallocates or is
// destroyed.
const Skill* FindSkill(const std::vector<Skill>& skills, std::string_view name) {
  const auto at =
      std::find_if(skills.begin(), skills.end(), [name](const Skill& s) { return s.name == name; });
  return at == skills.end() ? nullptr : &*at;
}

std::string SkillNames(const std::vector<Skill>& skills) {
  std::string names;
  for (const Skill& skill : skills)
    names += (names.empty() ? "" : ", ") + skill.name;
  return names;
}

Hand::Hand(const Skill& skill, uint32_t seed) : skill_(skill), state_(seed) {}

double Hand::Uniform() {
  // splitmix64: a fixed sequence per seed on every compiler and library.
  state_ += 0x9e3779b97f4a7c15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // The top 53 bits fill a double's precision. The added half keeps the result above zero (at
  // least 2 to the power -54), which Normal needs for its logarithm.
  return (static_cast<double>(z >> 11) + 0.5) * 0x1.0p-53;
}

// Box-Muller transform: two uniform draws make one normal value. With no spread nothing is drawn,
// so the sequence does not advance.
float Hand::Normal(float mean, float spread) {
  if (spread <= 0.0f)
    return mean;
  const double u = Uniform();
  const double v = Uniform();
  const double n = std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
  return mean + spread * static_cast<float>(n);
}

bool Hand::Skips() {
  // No draw for a person who never skips, so the times drawn stay the same.
  return skill_.skipChance > 0.0f && Uniform() < skill_.skipChance;
}

// Reaction is drawn before aim. For a window from 2.0 to 2.4 with aim point 0.5 and no spread the
// aim is 2.2; seen at 1.9 with a reaction of 0.15, the tap could land from 2.05, so 2.2 stands.
// Seen at 2.1, it lands at 2.25.
float Hand::TapTime(float seenAt, float opens, float closes) {
  const float reaction = std::clamp(Normal(skill_.reactionMean, skill_.reactionSpread),
                                    skill_.reactionMin, skill_.reactionMax);
  const float aimed = opens + skill_.aimPoint * std::max(0.0f, closes - opens);
  return std::max(seenAt + reaction, Normal(aimed, skill_.aimSpread));
}

}  // namespace Kel
