// Font files by family name, through fontconfig, so font assets name families ("DejaVu Sans",
// style "Bold") and not where a distribution keeps the files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

struct FontMatch {
  std::filesystem::path file;
  /// The family fontconfig chose; another one than asked when that is not installed.
  std::string family;
  /// Whether `family` is the one asked for (letter case aside).
  bool exact = false;
};

/// The installed file that best matches `family` and `style` (empty: regular); none only when
/// fontconfig knows no font at all.
std::optional<FontMatch> FindFont(const std::string& family, const std::string& style);

}  // namespace Platform
