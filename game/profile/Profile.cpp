/*
 * Holds the game's own part of the player profile as a record type derived from the base record,
 * with static accessors over it. The accessors go through one helper that looks up the live record
 * on each call, so no pointer to it is kept here. Initialize installs the record type and hooks
 * the new-player set-up; owned items form a list whose entries are identified by a text built from
 * reward type and value.
 */
#include "game/profile/Profile.h"

#include "framework/console/ConsoleCommand.h"
#include "platform/serialize/Snapshot.h"

#include "framework/storage/Timer.h"
#include "game/config/Config.h"
#include "platform/log/Log.h"

namespace Kel {

namespace {

constexpr const char* kLevelWonKey = "level_won";

Model::ProfileModel& Game() {
  if (Model::ProfileModel* data = Profile::Data())
    return *data;
  // Before the game record is installed the accessors read and write a record of their own.
  static Model::ProfileModel standIn;
  Platform::Log::Warning("[Profile] the game record is not installed");
  return standIn;
}

}  // namespace

Platform::Json Model::ProfileModel::ToJson() {
  return Platform::ToJson(*this);
}

void Model::ProfileModel::Snapshot(std::string& out) {
  Platform::WriteSnapshot(*this, out);
}

bool Model::ProfileModel::FromJson(const Platform::Json& json) {
  // Anything but a JSON object is refused before a field is touched, so the current record stays
  // as it was.
  if (!json.is_object())
    return false;
  Platform::FromJson(json, *this, Infrastructure::Profile::kStorageKey);
  // The qualified name is needed: plain `items` means the derived list, which hides the base one.
  // Clearing it keeps the base list empty even if reading the base fields filled it.
  Database::items.clear();
  return true;
}

bool Profile::LevelWon() {
  // A record without the key reads as 0, so "never won" needs no stored entry.
  return GetInt(kLevelWonKey, 0) != 0;
}
void Profile::SetLevelWon() {
  SetInt(kLevelWonKey, 1);
}

int Profile::Challenge() {
  return Game().challenge;
}
void Profile::SetChallenge(int value) {
  Game().challenge = value;
}
int Profile::CampaignAwardIndex() {
  return Game().campaignAwardIndex;
}
void Profile::SetCampaignAwardIndex(int value) {
  Game().campaignAwardIndex = value;
}
int Profile::DailyAwardIndex() {
  return Game().dailyAwardIndex;
}
void Profile::SetDailyAwardIndex(int value) {
  Game().dailyAwardIndex = value;
}
int Profile::LuckySpinAwardIndex() {
  return Game().luckySpinAwardIndex;
}
void Profile::SetLuckySpinAwardIndex(int value) {
  Game().luckySpinAwardIndex = value;
}
bool Profile::Insta() {
  return Game().insta == 1;
}
void Profile::SetInsta(bool value) {
  Game().insta = value ? 1 : 0;
}
bool Profile::CampaignRewardCollected() {
  return Game().campaignRewardCollected;
}
void Profile::SetCampaignRewardCollected(bool value) {
  Game().campaignRewardCollected = value;
}
int Profile::BallId() {
  return Game().ballId;
}
void Profile::SetBallId(int value) {
  Game().ballId = value;
}
int Profile::CharacterId() {
  return Game().characterId;
}
void Profile::SetCharacterId(int value) {
  Game().characterId = value;
}
int Profile::TrampolineId() {
  return Game().trampolineId;
}
void Profile::SetTrampolineId(int value) {
  Game().trampolineId = value;
}
int Profile::LuckyLevel() {
  return Game().luckyLevel;
}
void Profile::SetLuckyLevel(int value) {
  Game().luckyLevel = value;
}

void Profile::StartFirstSession() {
  SetLevel(1);
  // Value 0 is the starting item of each type. Add skips one that is already owned, so running
  // this again adds no duplicates.
  for (const auto type :
       {CustomRewardModel::RewardType::Character, CustomRewardModel::RewardType::Ball,
        CustomRewardModel::RewardType::Trampoline}) {
    CustomRewardModel reward;
    reward.rewardType = type;
    reward.cost = 0;
    reward.value = 0;
    Items::Add(reward);
  }
  const auto& preset = Config::ProfilePreset();
  SetLuckyLevel(preset.luckyLevelInitial);
  EarnGems(preset.gems, "init", "gems");
  Corvix::Timer::Set(Config::DailyReward().timerId, 60.0f, 0);
}

void Profile::Initialize() {
  SetDataType<Model::ProfileModel>();
  if (IsFirstSession())
    StartFirstSession();
  // The stored record arrives later, at the loader's profile step; a first session is known
  // only then.
  OnFirstSession().Subscribe([] { StartFirstSession(); });
}

void Profile::Display() {
  if (Model::ProfileModel* data = Data())
    Platform::Log::Info(data->ToJson().dump(2));
}
KEL_CONSOLE_COMMAND(&Profile::Display, "profile", "display", " : Display all profile Data");

std::string Profile::Items::GenerateSku(const CustomRewardModel& reward) {
  // Cost takes no part, so two rewards of the same type and value count as one item whatever their
  // prices.
  return CustomRewardModel::TypeName(reward.rewardType) + std::to_string(reward.value);
}

bool Profile::Items::Exist(const std::string& sku) {
  for (const auto& item : Game().items) {
    if (item.sku == sku)
      return true;
  }
  return false;
}

bool Profile::Items::Add(const CustomRewardModel& reward) {
  const std::string sku = GenerateSku(reward);
  if (Exist(sku))
    return false;
  // Reached only after the Exist check, which keeps each sku in the list once; the entry also
  // records when the item was gained.
  Game().items.push_back({sku, Corvix::Timer::CurrentSeconds()});
  return true;
}

}  // namespace Kel
