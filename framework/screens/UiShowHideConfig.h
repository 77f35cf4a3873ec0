// Shared show/hide presets (Configs/UiShowHideConfig), picked by id from the elements' own
// settings. Entries without an id get the next free one when the asset loads.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "framework/core/StaticConfig.h"
#include "platform/animation/AnimationCurve.h"

namespace Corvix {

class UiShowHideConfig : public StaticConfig<UiShowHideConfig> {
 public:
  static constexpr const char* kTypeName = "Corvix.UiShowHideConfig";
  static constexpr const char* kAssetName = "UiShowHideConfig";

  struct State {
    std::string name;
    float delay = 0.0f;
    Platform::AnimationCurve curve = Platform::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    glm::vec3 direction{0.0f};
    glm::vec3 scale{1.0f};
    float alpha = 0.0f;
    int id = 0;
    KEL_FIELDS(name, delay, curve, direction, scale, alpha, id)
  };

  std::vector<State> configs;
  KEL_FIELDS_DERIVED(StaticConfigBase, configs)

  void OnInitialize() override;

  /// The first entry with that id; `defaultState` when the id is 0 or less or unknown.
  static const State* GetStateById(int id, const State* defaultState = nullptr);
};

}  // namespace Corvix
