// The game's tunable numbers (Configs/Config, section "Kel.Config"): server addresses, the
// dynamic part (gameplay, daily reward, socials, rewards, shop, profile presets) that a saved
// copy in local storage overrides and that can be replaced at run time, and the static part
// (camera, lane spacing, vibration, the
// testers' debug code) that only the asset supplies. Every reader goes through the
// static accessors, which load the asset on first use.
#pragma once

#include <string_view>

#include "framework/core/StaticConfig.h"
#include "game/config/DynamicModel.h"
#include "game/config/ServerUrls.h"
#include "game/config/StaticModel.h"
#include "services/config/Config.h"

namespace Kel {

class Config : public Corvix::StaticConfig<Config, Model::DynamicModel> {
 public:
  static constexpr const char* kTypeName = "Kel.Config";
  static constexpr const char* kAssetName = "Config";

  KEL_FIELDS_DERIVED(StaticConfigBase, serverUrls, dynamicModel, staticModel)

  /// Replaces the dynamic part with the copy saved in local storage, when there is one.
  void OnInitialize() override;

  /// Saves the dynamic part to local storage; false (logged) when it could not be written.
  static bool Save();
  /// Installs the dynamic part given as JSON and saves it. Text shorter than two characters is
  /// ignored; text that is not a readable model is logged and changes nothing. True when a new
  /// model was installed and saved.
  static bool Save(std::string_view json);

  static Model::DynamicModel& DynamicData() { return Instance().dynamicModel; }
  static const Model::StaticModel& StaticData() { return Instance().staticModel; }
  static const Model::ServerUrls& ServerUrls() { return Instance().serverUrls; }
  static Model::DailyReward& DailyReward() { return Instance().dynamicModel.dailyReward; }
  static Model::Socials& Socials() { return Instance().dynamicModel.socials; }
  static Model::Gameplay& Gameplay() { return Instance().dynamicModel.gameplay; }
  static Model::Reward& Rewards() { return Instance().dynamicModel.reward; }
  static Model::Shop& Shop() { return Instance().dynamicModel.shop; }
  static Model::ProfilePreset& ProfilePreset() { return Instance().dynamicModel.profilePreset; }
  /// The services configuration's advertising layout, passed through.
  static Infrastructure::Model::AdPlaces& AdPlaces() { return Infrastructure::Config::AdPlaces(); }

 private:
  Model::ServerUrls serverUrls;
  Model::DynamicModel dynamicModel;
  Model::StaticModel staticModel;
};

}  // namespace Kel
