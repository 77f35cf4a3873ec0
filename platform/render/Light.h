// The scene's sun: a directional light shining along its transform's forward. The renderer
// uses the first enabled one; further lights are ignored. Ambient light, fog and the sky
// colour live in RenderSettings, one set per engine run.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/serialize/Json.h"

namespace Platform {

class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.84f, 1.0f};
  float intensity = 1.0f;
  KEL_FIELDS(color, intensity)

  std::string TypeName() const override { return "Light"; }
  /// The way the light travels (unit length).
  glm::vec3 direction() const;
  /// The light the renderer uses: the first enabled one on an active object, or none.
  static Light* sun();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

struct RenderSettings {
  Color ambientLight{0.35f, 0.37f, 0.42f, 1.0f};
  /// Linear fog by distance from the camera, from start (clear) to end (all fog colour).
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;
  /// What cameras that clear to the skybox clear to.
  Color skyColor{0.53f, 0.74f, 0.92f, 1.0f};
  KEL_FIELDS(ambientLight, fog, fogColor, fogStartDistance, fogEndDistance, skyColor)

  /// The running engine's settings (defaults at every start).
  static RenderSettings& Get();
};

}  // namespace Platform
