// Procedural meshes: the shapes they claim, normals that point out, and faces wound so the
// renderer's back-face culling keeps the outside.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

namespace {

using Platform::Mesh;

// Checks procedural meshes against the geometry of their surfaces rather than against stored
// vertex data. Shapes() pairs a generated mesh with a distance function, a test for outward
// normals and an expected size, and the first test runs its vertices and triangles through them.
// The other tests cover normals recomputed for a box, the text descriptions Mesh::Procedural
// accepts and how it shares results, and the messages Validate gives when a mesh's arrays
// disagree.
struct Shape {
  std::string name;
  std::shared_ptr<const Mesh> mesh;
  // Distance of a point from the surface (0 on it).
  std::function<float(glm::vec3)> offSurface;
  // Whether `n` is the outward normal at `p` (at an edge, that of either side).
  std::function<bool(glm::vec3 p, glm::vec3 n)> pointsOut;
  glm::vec3 size;
};

// Folds both signs together, so one call measures the distance to the nearer of the planes at
// +half and -half: v = -0.9 with half = 1 gives 0.1.
float Along(float v, float half) {
  return std::abs(std::abs(v) - half);
}

// Compares directions by their cosine, so both arguments must be unit length; 0.999 allows about
// 2.6 degrees between them.
bool Same(glm::vec3 a, glm::vec3 b) {
  return glm::dot(a, b) > 0.999f;
}

std::vector<Shape> Shapes() {
  const float r = 0.5f;
  return {
      {"box",
       Mesh::Box({2, 1, 0.5f}),
       [](glm::vec3 p) {
         // On a face: one coordinate at its half-size.
         return std::min({Along(p.x, 1.0f), Along(p.y, 0.5f), Along(p.z, 0.25f)});
       },
       [](glm::vec3 p, glm::vec3 n) {
         // Half of the size given to Mesh::Box above; the two must change together.
         const glm::vec3 half(1.0f, 0.5f, 0.25f);
         for (int axis = 0; axis < 3; ++axis) {
           glm::vec3 face(0.0f);
           face[axis] = p[axis] > 0 ? 1.0f : -1.0f;
           // A corner lies on three faces, so its position alone does not settle the normal. Any
           // face that contains p and agrees with n will do.
           if (Along(p[axis], half[axis]) < 1e-5f && Same(n, face))
             return true;
         }
         return false;
       },
       {2, 1, 0.5f}},
      {"sphere", Mesh::Sphere(r, 12, 6), [=](glm::vec3 p) { return std::abs(glm::length(p) - r); },
       [](glm::vec3 p, glm::vec3 n) { return Same(n, glm::normalize(p)); }, glm::vec3(2 * r)},
      {"cylinder",
       Mesh::Cylinder(r, 2.0f, 8),
       [=](glm::vec3 p) {
         // A vertex needs to lie on the side or on a cap, not both: a cap's centre is 0.5 from the
         // side but 0 from the cap plane, so the minimum is 0.
         const float side = std::abs(glm::length(glm::vec2(p.x, p.z)) - r);
         return std::min(side, Along(p.y, 1.0f));
       },
       [=](glm::vec3 p, glm::vec3 n) {
         // Points on the rim satisfy both conditions and may carry either normal. Testing onSide
         // first also keeps normalize away from a cap's centre, where x and z are both 0.
         const bool onSide = std::abs(glm::length(glm::vec2(p.x, p.z)) - r) < 1e-5f;
         const bool onCap = Along(p.y, 1.0f) < 1e-5f;
         return (onSide && Same(n, glm::normalize(glm::vec3(p.x, 0, p.z)))) ||
                (onCap && Same(n, {0, p.y > 0 ? 1.0f : -1.0f, 0}));
       },
       {1, 2, 1}},
      {"capsule",
       Mesh::Capsule(r, 3.0f, 8, 3),
       [=](glm::vec3 p) {
         // The nearest point on the capsule's core segment. Height 3 less two radii of 0.5 leaves
         // a segment from -1 to 1, so p.y = 1.3 is measured from the upper cap's centre at 1.
         const float core = std::clamp(p.y, -1.0f, 1.0f);
         return std::abs(glm::length(p - glm::vec3(0, core, 0)) - r);
       },
       [=](glm::vec3 p, glm::vec3 n) {
         const float core = std::clamp(p.y, -1.0f, 1.0f);
         return Same(n, glm::normalize(p - glm::vec3(0, core, 0)));
       },
       {1, 3, 1}},
      {"torus",
       Mesh::Torus(1.0f, 0.25f, 12, 8),
       [](glm::vec3 p) {
         // The nearest point on the circle at the middle of the tube. Normalizing is enough
         // because that circle has radius 1: (1.25, 0, 0) gives (1, 0, 0), at distance 0.25.
         const glm::vec3 ring = glm::normalize(glm::vec3(p.x, 0, p.z));
         return std::abs(glm::length(p - ring) - 0.25f);
       },
       [](glm::vec3 p, glm::vec3 n) {
         const glm::vec3 ring = glm::normalize(glm::vec3(p.x, 0, p.z));
         return Same(n, glm::normalize(p - ring));
       },
       {2.5f, 0.5f, 2.5f}},
      {"quad",
       Mesh::Quad({3, 2}),
       [](glm::vec3 p) { return std::abs(p.z) + Along(p.x, 1.5f) * Along(p.y, 1.0f); },
       [](glm::vec3, glm::vec3 n) {
         // The quad is flat and faces -z, so one normal holds wherever the vertex is.
         return Same(n, {0, 0, -1});
       },
       {3, 2, 0}},
  };
}

TEST(MeshTest, ProceduralShapesLieOnTheirSurfacesWithOutwardNormalsAndOutwardWinding) {
  for (const Shape& s : Shapes()) {
    const Mesh& m = *s.mesh;
    std::string problem;
    // Has to pass before the triangle loop, which reads positions and normals through the indices.
    ASSERT_TRUE(m.Validate(&problem)) << s.name << ": " << problem;
    // Validate accepts a mesh with no normals or uvs, as the last test shows, so their counts are
    // asserted here before the loop indexes them by vertex.
    ASSERT_EQ(m.normals().size(), m.vertexCount()) << s.name;
    ASSERT_EQ(m.uvs().size(), m.vertexCount()) << s.name;
    ASSERT_GT(m.triangleCount(), 0u) << s.name;
    for (size_t i = 0; i < m.vertexCount(); ++i) {
      const glm::vec3 p = m.positions()[i];
      const glm::vec3 n = m.normals()[i];
      EXPECT_NEAR(s.offSurface(p), 0.0f, 1e-4f) << s.name << " vertex " << i;
      EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << s.name << " normal " << i;
      EXPECT_TRUE(s.pointsOut(p, n))
          << s.name << " normal " << i << " at " << p.x << "," << p.y << "," << p.z;
      EXPECT_GE(m.uvs()[i].x, -1e-6f);
      EXPECT_LE(m.uvs()[i].x, 1.0f + 1e-6f);
    }
    // Front faces: cross(b - a, c - a) points the way the surface faces. Triangles that
    // collapse at a pole have no direction and are skipped.
    int degenerate = 0;
    for (size_t t = 0; t < m.indices().size(); t += 3) {
      const glm::vec3 a = m.positions()[m.indices()[t]];
      const glm::vec3 b = m.positions()[m.indices()[t + 1]];
      const glm::vec3 c = m.positions()[m.indices()[t + 2]];
      const glm::vec3 face = glm::cross(b - a, c - a);
      // The cross product's length is twice the triangle's area, so it is near 0 when two corners
      // coincide.
      if (glm::length(face) < 1e-7f) {
        ++degenerate;
        continue;
      }
      const glm::vec3 mid = (a + b + c) / 3.0f;
      // Left unnormalized, since only the sign of the dot product below matters.
      const glm::vec3 n = m.normals()[m.indices()[t]] + m.normals()[m.indices()[t + 1]] +
                          m.normals()[m.indices()[t + 2]];
      EXPECT_GT(glm::dot(face, n), 0.0f)
          << s.name << " triangle " << t / 3 << " at " << mid.x << "," << mid.y << "," << mid.z;
    }
    // At most a quarter may collapse: 25 of 100 pass, 26 fail. Without this limit, a mesh whose
    // triangles had all collapsed would skip the winding check and still pass.
    EXPECT_LE(degenerate * 4, static_cast<int>(m.triangleCount())) << s.name;
    // Extents are half-sizes, while Shape::size is the full size.
    const glm::vec3 size = m.bounds().extents * 2.0f;
    EXPECT_NEAR(size.x, s.size.x, 1e-3f) << s.name;
    EXPECT_NEAR(size.y, s.size.y, 1e-3f) << s.name;
    EXPECT_NEAR(size.z, s.size.z, 1e-3f) << s.name;
  }
}

TEST(MeshTest, RecalculatedNormalsOfTheBoxAreItsFaceNormals) {
  auto box = Mesh::Box();
  const auto made = box->normals();
  const uint64_t before = box->version();
  box->RecalculateNormals();
  // The version must rise even though the recomputed values match the old ones.
  EXPECT_GT(box->version(), before);
  for (size_t i = 0; i < made.size(); ++i) {
    // Holds because the box's 24 vertices give each face four of its own; corners shared between
    // faces would get averaged, tilted normals.
    EXPECT_NEAR(glm::distance(box->normals()[i], made[i]), 0.0f, 1e-5f) << i;
  }
}

TEST(MeshTest, ProceduralTextNamesAShapeAndItsCounts) {
  // Grid counts have one more column than segments and one more row than rings, so 12 by 8 gives
  // 13 * 9 = 117. Where rings are not given, the expected counts fit two thirds of the segments,
  // rounded down: 16 gives 10 and 64 gives 42.
  struct Case {
    std::string description;
    size_t vertices;  // 0: no mesh
  } cases[] = {
      {"box", 24},
      {"Cube", 24},
      {"quad", 4},
      {"sphere", 13 * 9},      // 12 segments, 8 rings
      {"sphere:16", 17 * 11},  // rings follow the segments
      {"sphere:16x4", 17 * 5},
      {"cylinder:6", 2 * 7 + 2 * 8},
      {"capsule:8x2", 6 * 9},
      {"torus:24x8", 25 * 9},
      {"sphere:1000", 65 * 43},  // clamped to 64 segments
      {"pyramid", 0},
      {"sphere:abc", 0},
      {"sphere:8x", 0},
      {"torus:8x4x2", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    auto mesh = Mesh::Procedural(c.description);
    if (c.vertices == 0) {
      // Unknown names and malformed counts give null, not a fallback shape.
      EXPECT_EQ(mesh, nullptr) << c.description;
    } else {
      ASSERT_NE(mesh, nullptr) << c.description;
      EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.description;
    }
  }
  // One shared mesh per shape, however it is spelt.
  EXPECT_EQ(Mesh::Procedural("sphere:16"), Mesh::Procedural("SPHERE:16x10"));
  // Ring count is part of a shape's identity: 16 alone means 16x10, so 16x4 is another mesh.
  EXPECT_NE(Mesh::Procedural("sphere:16"), Mesh::Procedural("sphere:16x4"));
}

TEST(MeshTest, ValidateNamesWhatIsWrong) {
  Mesh m;
  m.name = "broken";
  m.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.SetIndices({0, 1, 2});
  // The unspoilt mesh has to pass, or the cases below could fail for a reason other than their
  // own.
  EXPECT_TRUE(m.Validate());
  struct Case {
    std::function<void(Mesh&)> spoil;
    std::string says;
  } cases[] = {
      {[](Mesh& x) {
         x.SetIndices({0, 1, 3});
       },
       "indexes vertex 3 of 3"},
      {[](Mesh& x) {
         x.SetIndices({0, 1});
       },
       "not whole triangles"},
      {[](Mesh& x) {
         x.SetNormals({{0, 0, 1}});
       },
       "1 normals for 3 positions"},
      {[](Mesh& x) {
         x.SetUVs({{0, 0}, {1, 1}});
       },
       "2 uvs for 3 positions"},
      {[](Mesh& x) {
         x.SetColors({{255, 0, 0, 255}});
       },
       "1 colours for 3 positions"},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so no fault carries over into the next.
    Mesh copy = m;
    const uint64_t before = copy.version();
    c.spoil(copy);
    // The setters take mismatched data and still raise the version; the mismatch is reported by
    // Validate.
    EXPECT_GT(copy.version(), before) << c.says;
    std::string problem;
    EXPECT_FALSE(copy.Validate(&problem)) << c.says;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_NE(problem.find("broken"), std::string::npos) << problem;
  }
}

}  // namespace
