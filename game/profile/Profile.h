// The game's progress inside the player profile: its own record type with the campaign and
// challenge positions, the reward indices, the selected ball, character and trampoline, and
// the owned unlockable items, keyed by the reward that grants them ("Ball3").
#pragma once

#include <string>
#include <vector>

#include "framework/storage/CryptoInt.h"
#include "game/config/CustomRewardModel.h"
#include "services/profile/Profile.h"

namespace Kel {

namespace Model {

struct ProfileModel : Infrastructure::Profile::Database {
  Corvix::CryptoInt challenge = 0;
  Corvix::CryptoInt campaignAwardIndex = 0;
  Corvix::CryptoInt dailyAwardIndex = 0;
  Corvix::CryptoInt luckySpinAwardIndex = 0;
  Corvix::CryptoInt insta = 0;
  Corvix::CryptoInt ballId = 0;
  Corvix::CryptoInt characterId = 0;
  Corvix::CryptoInt trampolineId = 0;
  Corvix::CryptoInt luckyLevel = 10;
  bool campaignRewardCollected = true;
  /// The game's owned items. The base record's list of the same name stays empty: the stored
  /// record has one "items" member, and it holds this list.
  std::vector<Infrastructure::Profile::Item> items;
  KEL_FIELDS_DERIVED(Infrastructure::Profile::Database, challenge, campaignAwardIndex,
                     dailyAwardIndex, luckySpinAwardIndex, insta, ballId, characterId, trampolineId,
                     luckyLevel, campaignRewardCollected, items)

  Platform::Json ToJson() override;
  void Snapshot(std::string& out) override;
  bool FromJson(const Platform::Json& json) override;
  std::string TypeName() const override { return "ProfileModel"; }
};

}  // namespace Model

class Profile : public Infrastructure::Profile {
 public:
  /// The live game record, or none when another record type is installed.
  static Model::ProfileModel* Data() { return GetData<Model::ProfileModel>(); }

  static int BestScore() { return Score(); }
  static void SetBestScore(int value) { SetScore(value); }
  static int Challenge();
  static void SetChallenge(int value);
  static int CampaignAwardIndex();
  static void SetCampaignAwardIndex(int value);
  static int DailyAwardIndex();
  static void SetDailyAwardIndex(int value);
  static int LuckySpinAwardIndex();
  static void SetLuckySpinAwardIndex(int value);
  static bool Insta();
  static void SetInsta(bool value);
  static bool CampaignRewardCollected();
  static void SetCampaignRewardCollected(bool value);
  static int BallId();
  static void SetBallId(int value);
  static int CharacterId();
  static void SetCharacterId(int value);
  static int TrampolineId();
  static void SetTrampolineId(int value);
  static int LuckyLevel();
  static void SetLuckyLevel(int value);

  static void ResetLevels() { SetLevel(1); }
  /// The player has won a level at some time (kept in the record's key-value list, so a
  /// stored record of an older game still reads).
  static bool LevelWon();
  static void SetLevelWon();
  /// A new player's start: level 1, the first character, ball and trampoline, the preset gems
  /// and the first daily reward a minute away.
  static void StartFirstSession();
  /// The start-up hook: installs the game record and the new-player set-up.
  static void Initialize();
  static void Display();

  struct Items {
    static std::string GenerateSku(const CustomRewardModel& reward);
    static bool Exist(const std::string& sku);
    static bool Exist(const CustomRewardModel& reward) { return Exist(GenerateSku(reward)); }
    /// False, and nothing changes, when the item is owned already.
    static bool Add(const CustomRewardModel& reward);
  };
};

}  // namespace Kel
