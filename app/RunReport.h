// `kel --report FILE`: what each level the scripted person played came to, one JSON object a
// line, for the balance lab and other tools that read runs. The keys are listed in
// docs/balance.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "platform/serialize/Json.h"

namespace App {

/// One level's line: its mode and number (challenges from 1, as on their cards), the skill and
/// seed, "won", "lost" or "unfinished", and its counts.
Platform::Json ReportLine(const AutoPlayer::Level& level, const std::string& skill, uint32_t seed);

/// Writes every level's line; false (logged) when the file could not be written whole.
bool WriteReport(const std::filesystem::path& file, const std::vector<AutoPlayer::Level>& levels,
                 const std::string& skill, uint32_t seed);

}  // namespace App
