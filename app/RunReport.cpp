/*
 * Writes the scripted player's levels to a text file, one JSON object a line in the order given,
 * replacing the file's earlier content.
 */
#include "app/RunReport.h"

#include <fstream>

#include "platform/log/Log.h"

namespace App {

Platform::Json ReportLine(const AutoPlayer::Level& level, const std::string& skill, uint32_t seed) {
  Platform::Json line = Platform::Json::object();
  line["mode"] = level.challenge ? "challenge" : "campaign";
  // Challenges are counted from 0 in the level's record, so number 0 is written as 1; campaign
  // numbers go out unchanged.
  line["level"] = level.challenge ? level.number + 1 : level.number;
  line["skill"] = skill;
  line["seed"] = seed;
  line["result"] = !level.finished ? "unfinished" : level.won ? "won" : "lost";
  line["seconds"] = level.seconds;
  line["throws"] = level.throws;
  line["hits"] = level.hits;
  line["gems"] = level.gemsEarned;
  line["coins"] = level.coinsEarned;
  line["chests"] = level.chests;
  line["ads"] = level.ads;
  line["segments"] = level.segments;
  line["segmentThrows"] = level.segmentThrows;
  return line;
}

bool WriteReport(const std::filesystem::path& file, const std::vector<AutoPlayer::Level>& levels,
                 const std::string& skill, uint32_t seed) {
  std::ofstream out(file, std::ios::trunc);
  for (const AutoPlayer::Level& level : levels)
    out << ReportLine(level, skill, seed).dump() << '\n';
  // Buffered text may fail to reach the disk only now, so the flush comes before the check. A file
  // that did not open fails the same check.
  out.flush();
  if (!out) {
    Platform::Log::Error("[AutoPlay] could not write the report " + file.filename().string());
    return false;
  }
  return true;
}

}  // namespace App
