#include "game/config/PlayInfo.h"

#include "platform/engine/Engine.h"

namespace Kel {

PlayInfo::Data& PlayInfo::State() {
  return Platform::EngineState<Data>();
}

void PlayInfo::Reset() {
  Data& data = State();
  data.stats = {};
  data.level = {};
  data.player = {};
  // Emptied, not replaced: holders of the list keep seeing the live one.
  data.players.clear();
  data.earnedReward = {};
  data.rivalSkill.clear();
  data.onLeave = nullptr;
  data.onLosing = nullptr;
  data.onLosed = nullptr;
  data.onWin = nullptr;
}

}  // namespace Kel
