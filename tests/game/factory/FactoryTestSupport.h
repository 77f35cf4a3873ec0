// Stand-ins for the gameplay components the factory hands back, registered under the names the
// fixture prefabs in tests/resources/FactoryFixtures use, and a log check for "none + error".
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "LogCapture.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace FactoryTest {

class Racer : public Platform::Component {};
class Brain : public Platform::Component {};
class Spring : public Platform::Component {};
class Label : public Platform::Component {};

/// Places itself when it wakes, as a track segment does.
class Road : public Platform::Component {
 public:
  static constexpr glm::vec3 kOwnPlace{0.0f, 0.0f, 5.0f};
  int basketId = -1;
  Road& Setup(int id) {
    basketId = id;
    return *this;
  }

 protected:
  void OnEnable() override { transform().localPosition = kOwnPlace; }
};

inline void RegisterComponents() {
  Platform::ComponentRegistry::Register<Racer>("FactoryTest.Racer");
  Platform::ComponentRegistry::Register<Spring>("FactoryTest.Spring");
  Platform::ComponentRegistry::Register<Label>("FactoryTest.Label");
  Platform::ComponentRegistry::Register<Road>("FactoryTest.Road");
}

/// True when exactly one problem was logged and it mentions every one of `words`.
inline bool OneProblemNaming(const KelTest::LogCapture& log,
                             const std::vector<std::string>& words) {
  const auto problems = log.Problems();
  if (problems.size() != 1)
    return false;
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return problems.front().find(word) != std::string::npos;
  });
}

}  // namespace FactoryTest
