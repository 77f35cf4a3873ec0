// The languages the game is played in, by language index of the string files: each with the
// name the settings show for it, in its own script, and its writing direction.
#pragma once

#include <array>
#include <string_view>

namespace Kel::Languages {

struct Language {
  std::string_view name;
  bool rtl = false;
};

inline constexpr std::array<Language, 2> kAll{{{"English", false}, {"فارسی", true}}};

/// Plays the game in language `index` from now on, remembered for the next start; false (and
/// nothing changes) for an index with no language.
bool Choose(int index);
/// The language after the current one, wrapping round: what the settings' button switches to.
int Next();

}  // namespace Kel::Languages
