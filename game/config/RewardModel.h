// The typed reward given as text (`RewardModel`) and the type-and-value pair (`TypeValue`) that
// the reward section of the game configuration is written in.
#pragma once

#include <string>

#include "platform/serialize/Json.h"

/// A reward named by type ("Gem", "Key", "Coin", "Score") with its amount as text.
struct RewardModel {
  std::string type;
  /// A number in text form.
  std::string value;
  /// Carried; nothing reads it.
  int life = 0;
  KEL_FIELDS(type, value, life)

  // Exact, case-sensitive names: "gem" is none of them.
  bool IsGem() const { return type == "Gem"; }
  bool IsKey() const { return type == "Key"; }
  bool IsCoin() const { return type == "Coin"; }
  bool IsScore() const { return type == "Score"; }
};

struct TypeValue {
  std::string type;
  std::string value;
  KEL_FIELDS(type, value)
};
