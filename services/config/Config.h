// The services library's own configuration (Configs/Config, shared with the game's): update
// mode, advertising layout, the local notification plan, the promotion video limits, and the
// persisted debug mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/StaticConfig.h"

namespace Infrastructure {

/// The stored companion data of the services configuration has no fields.
struct InfrastructureConfig {
  KEL_NO_FIELDS
};

namespace Model {

struct Update {
  enum class Mode { Null = 0, Soft = 1, Force = 2 };
  Mode mode = Mode::Null;
  KEL_FIELDS(mode)
};

struct AdPlaces {
  /// A fraction of the screen height.
  float bannerHeight = 0.075f;
  KEL_FIELDS(bannerHeight)
};

struct Notifications {
  struct Item {
    enum class Mode { QuitDelay = 0, DailyDelay = 1 };
    Mode mode = Mode::QuitDelay;
    int delaySeconds = 86400;
    std::vector<std::string> texts;
    KEL_FIELDS(mode, delaySeconds, texts)
  };
  /// A remote plan replaces the configured one only when this is above 0.
  int notifications = 0;
  std::vector<Item> items;
  KEL_FIELDS(notifications, items)
};

struct CrossAds {
  /// A promotion video longer than this is cut off and counts as failed.
  int64_t maxVideoBytes = 50LL * 1024 * 1024;
  /// The promotion folder is pruned, oldest first, down to this.
  int64_t maxFolderBytes = 200LL * 1024 * 1024;
  KEL_FIELDS(maxVideoBytes, maxFolderBytes)
};

}  // namespace Model

class Config : public Corvix::StaticConfig<Config, InfrastructureConfig> {
 public:
  static constexpr const char* kTypeName = "Infrastructure.Config";
  static constexpr const char* kAssetName = "Config";
  static constexpr const char* Version = "19.5.4";

  Model::Update update;
  Model::AdPlaces adPlaces;
  Model::Notifications notifications;
  Model::CrossAds crossAds;
  KEL_FIELDS_DERIVED(StaticConfigBase, update, adPlaces, notifications, crossAds)

  void OnInitialize() override;

  static Model::Update& Update() { return Instance().update; }
  static Model::AdPlaces& AdPlaces() { return Instance().adPlaces; }
  static Model::Notifications& Notifications() { return Instance().notifications; }
  static Model::CrossAds& CrossAds() { return Instance().crossAds; }

  /// The preference "FoundationConfigs.DebugMode" above 0.
  static bool DebugMode();
  /// Stores 1 or 0 and tells the listeners (the console switches, the banner goes off).
  static void SetDebugMode(bool on);
  /// Called with the new value whenever debug mode is set; returns an id for removal.
  static int OnDebugModeChanged(std::function<void(bool)> listener);
  static void RemoveDebugModeListener(int id);
};

}  // namespace Infrastructure
