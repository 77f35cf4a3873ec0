// The scripted person's skills: the shipped file, what a bad one is refused for, and the hand's
// taps (never before a reaction, spread as the skill says, the same for the same seed).
#include "game/gameplay/Skill.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Kel::Hand;
using Kel::ParseSkills;
using Kel::Skill;

TEST(Skill, TheShippedSkillsAreThreePlayersAndRivalsFromWeakestToStrongest) {
  const auto document = Platform::ReadJsonFile(KEL_RESOURCES "/Configs/Skills.json", "skills");
  ASSERT_TRUE(document);
  const Kel::SkillsResult parsed = ParseSkills(*document);
  ASSERT_EQ(parsed.error, "");
  // A prefix check, so further rivals can be added to the file after rival-1 without changing this
  // test.
  EXPECT_TRUE(Kel::SkillNames(parsed.skills).starts_with("perfect, regular, novice, rival-1"))
      << Kel::SkillNames(parsed.skills);
  // The rivals come weakest first: each lets fewer chances go by than the one before.
  float skips = 1.0f;
  // Names are looked up as rival-1, rival-2 and so on until FindSkill returns null, so a gap in
  // the numbering ends the check early. If rival-1 were absent, skips would stay at 1 and the
  // bound after the loop would fail.
  for (int i = 1; const Skill* rival = Kel::FindSkill(parsed.skills, "rival-" + std::to_string(i));
       ++i) {
    EXPECT_LT(rival->skipChance, skips) << rival->name;
    skips = rival->skipChance;
  }
  EXPECT_LT(skips, 0.1f);
  const Skill* perfect = Kel::FindSkill(parsed.skills, "perfect");
  const Skill* regular = Kel::FindSkill(parsed.skills, "regular");
  const Skill* novice = Kel::FindSkill(parsed.skills, "novice");
  ASSERT_TRUE(perfect && regular && novice);
  // The file's perfect player is the one a run without --skill gets.
  EXPECT_FLOAT_EQ(perfect->reactionMean, Skill{}.reactionMean);
  EXPECT_FLOAT_EQ(perfect->aimSpread, 0.0f);
  EXPECT_LT(regular->aimSpread, novice->aimSpread);
  EXPECT_LT(regular->reactionMean, novice->reactionMean);
  // Lookup is case-sensitive.
  EXPECT_EQ(Kel::FindSkill(parsed.skills, "Perfect"), nullptr);
}

TEST(Skill, ABadFileIsRefusedNamingTheSkillAtFault) {
  struct Case {
    const char* json;
    const char* mention;
  };
  // Every entry is valid JSON, so the refusal comes from ParseSkills and not from the parser.
  // Positions in messages count from 1. A record with a value of the wrong type is reported by
  // position even when it has a name, whereas an out-of-range value is reported by name. A skip
  // chance of exactly 1 is already out of range.
  const Case cases[] = {
      {R"({})", "no \"skills\" list"},
      {R"({"skills": []})", "no \"skills\" list"},
      {R"({"skills": [3]})", "skill 1 is not a skill record"},
      {R"({"skills": [{"aimSpread": 0.1}]})", "skill 1 has no name"},
      {R"({"skills": [{"name": "a"}, {"name": "a"}]})", "\"a\" is listed twice"},
      {R"({"skills": [{"name": "a", "aimSpread": -1}]})", "\"a\" needs times of 0 or more"},
      {R"({"skills": [{"name": "a", "reactionMin": 0.5, "reactionMax": 0.2}]})",
       "\"a\" needs times"},
      {R"({"skills": [{"name": "a", "aimPoint": 1.5}]})", "\"a\" needs an aim point"},
      {R"({"skills": [{"name": "a", "anticipation": "soon"}]})", "skill 1 is not a skill"},
      {R"({"skills": [{"name": "a", "skipChance": 1}]})", "\"a\" needs a skip chance"},
  };
  for (const Case& c : cases) {
    const Kel::SkillsResult parsed = ParseSkills(Platform::Json::parse(c.json));
    EXPECT_NE(parsed.error.find(c.mention), std::string::npos) << c.json << ": " << parsed.error;
    EXPECT_TRUE(parsed.skills.empty() || !parsed.error.empty()) << c.json;
  }
}

// The extremes start far outside any tap time used here, so the first sample replaces both.
struct Spread {
  double mean = 0.0;
  double deviation = 0.0;
  float earliest = 1e9f;
  float latest = -1e9f;
};

// Draws n taps from the caller's hand, which moves its random sequence on, and summarises them. n
// must be above 0 because the sums are divided by it. The deviation is the root of the mean square
// minus the squared mean, summed in double to limit rounding over thousands of samples.
Spread Taps(Hand& hand, float seenAt, float opens, float closes, int n) {
  Spread s;
  double sum = 0.0;
  double squares = 0.0;
  for (int i = 0; i < n; ++i) {
    const float t = hand.TapTime(seenAt, opens, closes);
    sum += t;
    squares += static_cast<double>(t) * t;
    s.earliest = std::min(s.earliest, t);
    s.latest = std::max(s.latest, t);
  }
  s.mean = sum / n;
  // With nearly equal taps, rounding can push the difference slightly below zero, and the square
  // root would then be NaN.
  s.deviation = std::sqrt(std::max(0.0, squares / n - s.mean * s.mean));
  return s;
}

TEST(Skill, ThePerfectHandTapsAReactionAfterTheWindowOpensWithinItsBounds) {
  Hand hand(Skill{}, 7);
  // The window is seen at the moment it opens, so a tap's distance from 10 is the reaction alone;
  // the mean of 10.06 stands for 0.06 seconds.
  const Spread s = Taps(hand, 10.0f, 10.0f, 10.4f, 20000);
  EXPECT_GE(s.earliest, 10.0f);
  EXPECT_LE(s.latest, 10.0f + Skill{}.reactionMax + 1e-5f);
  EXPECT_NEAR(s.mean, 10.06, 0.005);
}

TEST(Skill, AnAimingHandSpreadsItsTapsAroundTheAimedMomentButNeverBeforeAReaction) {
  Skill aiming;
  aiming.name = "aiming";
  aiming.anticipation = 0.6f;
  aiming.reactionMean = 0.25f;
  // With no spread the reaction is exactly 0.25, which gives the late case below a fixed earliest
  // tap.
  aiming.reactionSpread = 0.0f;
  aiming.reactionMin = 0.0f;
  aiming.reactionMax = 1.0f;
  aiming.aimPoint = 0.5f;
  aiming.aimSpread = 0.1f;
  Hand hand(aiming, 3);
  // Seen well ahead: the taps centre on the window's middle with the skill's spread, early
  // ones included.
  const Spread ahead = Taps(hand, 0.0f, 1.0f, 1.4f, 20000);
  // The aimed moment is 1.0 + 0.5 * 0.4 = 1.2. Over 20000 taps the standard error of the mean is
  // about 0.0007, so the tolerance of 0.005 leaves ample room.
  EXPECT_NEAR(ahead.mean, 1.2, 0.005);
  EXPECT_NEAR(ahead.deviation, 0.1, 0.005);
  // The opening lies two deviations before the aimed moment, so some of the taps fall ahead of it.
  EXPECT_LT(ahead.earliest, 1.0f);
  // Seen late: no tap lands sooner than the reaction allows.
  const Spread late = Taps(hand, 1.1f, 1.0f, 1.4f, 2000);
  // Seen at 1.1 plus the 0.25 reaction gives 1.35, already past the aimed 1.2, so the reaction
  // decides the earliest tap.
  EXPECT_GE(late.earliest, 1.35f - 1e-5f);
}

TEST(Skill, AHandRepeatsItsTapsForTheSameSeedAndNotForAnother) {
  Skill novice;
  novice.reactionSpread = 0.08f;
  novice.aimPoint = 0.5f;
  novice.aimSpread = 0.13f;
  // Each call makes a new hand, so the sequence restarts from the seed; sharing one hand would
  // continue it and break the equality below.
  auto taps = [&novice](uint32_t seed) {
    Hand hand(novice, seed);
    std::vector<float> times;
    for (int i = 0; i < 50; ++i)
      times.push_back(hand.TapTime(0.0f, 0.5f, 1.0f));
    return times;
  };
  // Times are compared exactly, with no tolerance, so the whole run of 50 must match value for
  // value.
  EXPECT_EQ(taps(11), taps(11));
  EXPECT_NE(taps(11), taps(12));
}

TEST(Skill, AHandSkipsScoringMomentsAsOftenAsItsSkillSays) {
  Skill hesitant;
  hesitant.skipChance = 0.3f;
  Hand hand(hesitant, 5);
  int skipped = 0;
  for (int i = 0; i < 10000; ++i)
    skipped += hand.Skips() ? 1 : 0;
  // For 10000 draws at 0.3 the standard deviation of the share is about 0.0046, so 0.02 allows
  // more than four of them.
  EXPECT_NEAR(skipped / 10000.0, 0.3, 0.02);
  // A default skill has to take every chance, so a single skip fails the test.
  Hand steady(Skill{}, 5);
  for (int i = 0; i < 100; ++i)
    ASSERT_FALSE(steady.Skips());
}

}  // namespace
