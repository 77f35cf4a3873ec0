// Lines facing the camera, and the rendering components placed by prefabs.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "platform/prefab/Prefab.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/scene/GameObject.h"

namespace {

using Platform::GameObject;
using Platform::LineRenderer;

// Checks the ribbon geometry lines produce and the fields that components receive from JSON. The
// line tests read the BillboardBatch directly: a segment is one quad of four vertices, with 0 and
// 3 at its start and 1 and 2 at its end. The prefab test builds a small tree of objects, looks
// components up by path and then runs the particle system. Component types are registered in the
// fixture's constructor, ahead of any node that names them.
class RenderComponentsTest : public KelTest::SceneFixture {
 protected:
  // GoogleTest builds a new fixture for each test, so registration runs repeatedly in one process
  // and has to tolerate that.
  RenderComponentsTest() { Platform::RegisterRenderComponents(); }
};

TEST_F(RenderComponentsTest, LineRibbonsTurnTowardsTheCamera) {
  GameObject& o = GameObject::Create("Line");
  LineRenderer& line = o.AddComponent<LineRenderer>();
  line.SetPositions({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
  // Tapers from 0.4 to 0 over three evenly spaced points, so the middle one is 0.2 wide.
  line.startWidth = 0.4f;
  line.endWidth = 0.0f;
  line.startColor = {1, 0, 0, 1};
  line.endColor = {0, 0, 1, 1};

  // The ribbon spreads at right angles to both the line, which runs along x, and the view. For the
  // camera at (2, -3, 3), the view from the middle point is (0, -3, 3), and the axis perpendicular
  // to that and to x is (0, 1, 1).
  struct Case {
    glm::vec3 camera;
    glm::vec3 across;  // the axis the ribbon spreads along
  } cases[] = {{{2, 0, -10}, {0, 1, 0}}, {{2, 10, 0}, {0, 0, 1}}, {{2, -3, 3}, {0, 1, 1}}};
  for (const Case& c : cases) {
    Platform::BillboardBatch batch;
    line.AppendQuads(c.camera, batch);
    ASSERT_EQ(batch.vertices.size(), 8u);  // two quads of four
    ASSERT_EQ(batch.indices.size(), 12u);
    // Vertices 0 and 3 are the two edges of the ribbon at its first point, so their difference
    // gives both width and direction.
    const glm::vec3 first = batch.vertices[3].position - batch.vertices[0].position;
    // Full width at the start, across both the line and the view.
    EXPECT_NEAR(glm::length(first), 0.4f, 1e-4f);
    // The absolute value accepts either edge as the first; only the axis matters.
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(first), glm::normalize(c.across))), 1.0f, 1e-4f);
    // Half width in the middle, none at the end; colour halfway too.
    const glm::vec3 mid = batch.vertices[2].position - batch.vertices[1].position;
    EXPECT_NEAR(glm::length(mid), 0.2f, 1e-4f);
    // Halfway from red to blue, each channel is 127.5, which rounds to 128.
    EXPECT_EQ(batch.vertices[1].color, glm::u8vec4(128, 0, 128, 255));
    // Vertices 5 and 6 are the end of the second quad; at zero width they meet in one point.
    EXPECT_NEAR(glm::distance(batch.vertices[5].position, batch.vertices[6].position), 0.0f, 1e-5f);
  }
}

TEST_F(RenderComponentsTest, LocalLinesMoveWithTheirObjectAndLoopsClose) {
  GameObject& o = GameObject::Create("Line");
  o.transform().localPosition = {0, 0, 10};
  LineRenderer& line = o.AddComponent<LineRenderer>();
  // Positions now count from the object, so its z = 10 shows up in the corners expected below.
  line.useWorldSpace = false;
  line.loop = true;
  line.SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  Platform::BillboardBatch batch;
  line.AppendQuads({0, 0, 0}, batch);
  // Three points make two segments, and the loop adds a third back to the start: 3 * 4 = 12
  // vertices.
  ASSERT_EQ(batch.vertices.size(), 12u);  // three sides
  // The first point is repeated at the end so that corners[q + 1] also holds for the closing side.
  const glm::vec3 corners[] = {{0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 0, 10}};
  for (size_t q = 0; q < 3; ++q) {
    // Each quad's ends straddle its two points.
    const auto& v = batch.vertices;
    // The two edges lie equally far on either side of the line, so their average is the point
    // itself, whatever the width or the view.
    const glm::vec3 start = (v[q * 4].position + v[q * 4 + 3].position) * 0.5f;
    const glm::vec3 end = (v[q * 4 + 1].position + v[q * 4 + 2].position) * 0.5f;
    EXPECT_NEAR(glm::distance(start, corners[q]), 0.0f, 1e-4f) << q;
    EXPECT_NEAR(glm::distance(end, corners[q + 1]), 0.0f, 1e-4f) << q;
  }
}

TEST_F(RenderComponentsTest, PrefabsPlaceEveryRenderComponentWithItsFields) {
  const auto node = Platform::Json::parse(R"({
    "name": "Stage",
    "children": [
      {"name": "Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 7, "clearFlags": 2,
         "backgroundColor": {"r": 0, "g": 0.5, "b": 1, "a": 1}, "depth": 3}]},
      {"name": "Ball", "components": [
        {"type": "MeshRenderer", "mesh": "sphere:16",
         "material": {"color": {"r": 1, "g": 0.5, "b": 0, "a": 1}, "lit": false,
                      "textureScale": {"x": 2, "y": 3}}}]},
      {"name": "Sun", "components": [
        {"type": "Light", "intensity": 0.8, "color": {"r": 1, "g": 1, "b": 0.9, "a": 1}}]},
      {"name": "Trail", "components": [
        {"type": "LineRenderer", "positions": [{"x": 0, "y": 0, "z": 0}, {"x": 0, "y": 1, "z": 0}],
         "startWidth": 0.3, "useWorldSpace": false}]},
      {"name": "Confetti", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "startSpeed": {"x": 1, "y": 3},
         "bursts": [{"time": 0, "count": 30}], "simulationSpace": 1, "maxParticles": 64}]},
      {"name": "Broken", "components": [{"type": "MeshRenderer", "mesh": "dodecahedron"}]}
    ]})");
  GameObject* stage = Platform::InstantiateNode(node, nullptr, "test");
  ASSERT_NE(stage, nullptr);
  // The result of Find is dereferenced directly, so a path must name a child that the JSON above
  // defines.
  auto find = [&](const char* path) -> GameObject& {
    return stage->transform().Find(path)->gameObject();
  };

  auto* camera = find("Camera").GetComponent<Platform::Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_EQ(camera->orthographicSize, 7.0f);
  // The JSON holds the number 2. Enum fields are stored by value, so renumbering the enumerators
  // would change what existing prefabs mean.
  EXPECT_EQ(camera->clearFlags, Platform::CameraClearFlags::SolidColor);
  EXPECT_EQ(camera->backgroundColor, (Platform::Color{0, 0.5f, 1, 1}));
  // This is the only camera in the tree, and its object carries the MainCamera tag.
  EXPECT_EQ(Platform::Camera::main(), camera);

  auto* ball = find("Ball").GetComponent<Platform::MeshRenderer>();
  ASSERT_NE(ball, nullptr);
  // Compares pointers: the renderer must hold the shared mesh that Procedural returns, not an
  // equal copy.
  EXPECT_EQ(ball->mesh, Platform::Mesh::Procedural("sphere:16"));
  EXPECT_FALSE(ball->material.lit);
  EXPECT_EQ(ball->material.color, (Platform::Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(ball->material.textureScale, glm::vec2(2, 3));

  auto* sun = find("Sun").GetComponent<Platform::Light>();
  ASSERT_NE(sun, nullptr);
  // 0.8 has no exact binary form, so this allows for rounding; the orthographic size of 7 is exact
  // and can be compared with EXPECT_EQ.
  EXPECT_FLOAT_EQ(sun->intensity, 0.8f);
  EXPECT_EQ(Platform::Light::sun(), sun);

  auto* trail = find("Trail").GetComponent<LineRenderer>();
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->positions.size(), 2u);
  EXPECT_FALSE(trail->useWorldSpace);
  EXPECT_FLOAT_EQ(trail->startWidth, 0.3f);

  auto* confetti = find("Confetti").GetComponent<Platform::ParticleSystem>();
  ASSERT_NE(confetti, nullptr);
  // Ranges are written as x and y, the lower and upper bound, so speeds here run from 1 to 3.
  EXPECT_EQ(confetti->startSpeed, glm::vec2(1, 3));
  ASSERT_EQ(confetti->bursts.size(), 1u);
  EXPECT_EQ(confetti->bursts[0].count, 30);
  // Stored as 1 in the JSON, by value like clearFlags.
  EXPECT_EQ(confetti->simulationSpace, Platform::ParticleSimulationSpace::World);
  // Gives a system that had started by itself time to fire its burst at time 0.
  Step(3);
  EXPECT_EQ(confetti->particleCount(), 0);  // not played on awake
  // The cycle's time starts at Play, not when the object is created, so the burst at 0 is still to
  // come and fires in the next step. Its 30 particles fit under the cap of 64.
  confetti->Play();
  Step();
  EXPECT_EQ(confetti->particleCount(), 30);

  // A mesh name that names nothing leaves the renderer without a mesh.
  auto* broken = find("Broken").GetComponent<Platform::MeshRenderer>();
  // The component is still created, and the rest of the prefab loads, despite the unknown mesh
  // name.
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->mesh, nullptr);
}

}  // namespace
