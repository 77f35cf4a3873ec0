/*
 * Builds triangle meshes from code and keeps their vertex data, bounds and change count in step.
 * The shape functions fill a Builder with vertices and indices, and Finish passes those arrays
 * through the Mesh setters. A textual description enters at Procedural, which looks up the exact
 * spelling and otherwise asks Describe to parse it, clamp its counts and look up a normalised key.
 * Thus "sphere" and "Sphere:12x8" end at one shared mesh. ReadSpecial offers the same route to
 * JSON fields. Triangles a, b, c are wound so that cross(b - a, c - a) points out of the surface.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include <glm/gtc/constants.hpp>

#include "platform/log/Log.h"

namespace Platform {
namespace {

constexpr float kTau = glm::two_pi<float>();

// Gathers one mesh. The three vertex arrays grow together through Add, so an index means the same
// vertex in each of them.
struct Builder {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;

  // Returns the new vertex's index, for use in triangles.
  uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
  }

  // A rows x cols lattice of vertices from `at(i, j)`. Cells are wound for surfaces whose
  // cross(d/dj, d/di) points outwards (column j runs around, row i runs "down").
  template <class Fn>
  void Grid(int rows, int cols, Fn&& at) {
    // Taken before any vertex is added, so the lattice's indices stay right when the builder
    // already holds other vertices.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const auto [p, n, uv] = at(i, j);
        Add(p, n, uv);
      }
    }
    for (int i = 0; i + 1 < rows; ++i) {
      for (int j = 0; j + 1 < cols; ++j) {
        // With base 0 and 4 columns, the first cell has a = 0, b = 1, d = 4 and c = 5, giving
        // triangles 0,1,5 and 0,5,4. A lattice of R rows and C columns has (R - 1) * (C - 1) such
        // cells, so a closed surface must repeat its first column at the end.
        const uint32_t a = base + static_cast<uint32_t>(i * cols + j);
        const uint32_t b = a + 1;
        const uint32_t d = a + static_cast<uint32_t>(cols);
        const uint32_t c = d + 1;
        indices.insert(indices.end(), {a, b, c, a, c, d});
      }
    }
  }

  // Moves the arrays out, so a Builder makes one mesh. Positions go through their setter, which
  // also works out the bounds.
  std::shared_ptr<Mesh> Finish(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uvs));
    mesh->SetIndices(std::move(indices));
    return mesh;
  }
};

// What a lattice callback returns. Grid unpacks it by position, so the member order matters.
struct GridVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

// Flat disc of a cylinder's cap at height y, facing up (+y) or down.
void Cap(Builder& b, float radius, float y, int segments, bool up) {
  const glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  // The cap has its own centre and rim vertices: the wall's rim vertices sit at the same places
  // but carry sideways normals, and sharing them would round off the shading at the edge.
  const uint32_t center = b.Add({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
  const uint32_t first = static_cast<uint32_t>(b.positions.size());
  // Runs to segments inclusive, so the last rim vertex repeats the first and the final triangle
  // needs no wrap-around index.
  for (int j = 0; j <= segments; ++j) {
    const float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
    const float c = std::cos(phi), s = std::sin(phi);
    b.Add({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (int j = 0; j < segments; ++j) {
    const uint32_t r0 = first + static_cast<uint32_t>(j);
    const uint32_t r1 = r0 + 1;
    // The rim runs from +x towards +z, so centre, next, current faces up; the lower cap swaps the
    // two to face down.
    if (up) {
      b.indices.insert(b.indices.end(), {center, r1, r0});
    } else {
      b.indices.insert(b.indices.end(), {center, r0, r1});
    }
  }
}

// Limits a count read from a description and logs when that changes it: 200 sphere segments become
// 64.
int ClampCount(int value, int low, int high, const char* what) {
  const int clamped = std::clamp(value, low, high);
  if (clamped != value) {
    Log::Warning("[Render] " + std::string(what) + " " + std::to_string(value) +
                 " is out of range; using " + std::to_string(clamped));
  }
  return clamped;
}

}  // namespace

// Counts setter calls rather than compares contents, so assigning identical data also yields a new
// version. Finish raises it by four.
void Mesh::Changed() {
  ++version_;
}

// Keeps the bounds matched to the positions; no other setter touches them. Extents are half sizes:
// corners at -0.5 and 0.5 give centre 0 and extents 0.5. No positions give default bounds.
void Mesh::SetPositions(std::vector<glm::vec3> positions) {
  positions_ = std::move(positions);
  if (positions_.empty()) {
    bounds_ = {};
  } else {
    glm::vec3 lo = positions_.front(), hi = positions_.front();
    for (const auto& p : positions_) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
  }
  Changed();
}

// Sizes are not compared here, because the arrays are replaced one at a time and may disagree in
// between. Validate checks them together.
void Mesh::SetNormals(std::vector<glm::vec3> normals) {
  normals_ = std::move(normals);
  Changed();
}

void Mesh::SetUVs(std::vector<glm::vec2> uvs) {
  uvs_ = std::move(uvs);
  Changed();
}

void Mesh::SetColors(std::vector<glm::u8vec4> colors) {
  colors_ = std::move(colors);
  Changed();
}

void Mesh::SetIndices(std::vector<uint32_t> indices) {
  indices_ = std::move(indices);
  Changed();
}

std::vector<glm::vec3> Mesh::SmoothNormals(const std::vector<glm::vec3>& positions,
                                           const std::vector<uint32_t>& indices) {
  std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f));
  // Stops before an incomplete last triple, so one or two leftover indices are ignored.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
    // A triangle with an index beyond the positions is left out whole, before anything is read
    // through it.
    if (ia >= positions.size() || ib >= positions.size() || ic >= positions.size())
      continue;
    // Unnormalised: larger faces weigh more.
    const glm::vec3 face = glm::cross(positions[ib] - positions[ia], positions[ic] - positions[ia]);
    // Corners are summed by index, not by place. Vertices that share a position but have separate
    // indices keep separate normals, so a box with four vertices a face keeps its hard edges.
    normals[ia] += face;
    normals[ib] += face;
    normals[ic] += face;
  }
  for (auto& n : normals) {
    const float len = glm::length(n);
    // Vertices used by no triangle, or whose faces cancel out, have no direction to normalise and
    // get straight up instead of a division by zero.
    n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
  return normals;
}

// Replaces any existing normals, using the current positions and indices, so call it after both
// are set.
void Mesh::RecalculateNormals() {
  SetNormals(SmoothNormals(positions_, indices_));
}

void Mesh::Clear() {
  // Goes through the setter so that the bounds are reset too; the other arrays can be emptied
  // directly.
  SetPositions({});
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  Changed();
}

// Normals, uvs and colours may each be absent, but when present must match the positions in
// number. Just the first mismatch is reported, and `problem` is left untouched when the mesh
// passes. A wholly empty mesh passes.
bool Mesh::Validate(std::string* problem) const {
  std::string why;
  const size_t n = positions_.size();
  if (!normals_.empty() && normals_.size() != n) {
    why = "has " + std::to_string(normals_.size()) + " normals for " + std::to_string(n) +
          " positions";
  } else if (!uvs_.empty() && uvs_.size() != n) {
    why = "has " + std::to_string(uvs_.size()) + " uvs for " + std::to_string(n) + " positions";
  } else if (!colors_.empty() && colors_.size() != n) {
    why = "has " + std::to_string(colors_.size()) + " colours for " + std::to_string(n) +
          " positions";
  } else if (indices_.size() % 3 != 0) {
    why = "has " + std::to_string(indices_.size()) + " indices, not whole triangles";
  } else {
    // With no positions, even index 0 fails here.
    for (uint32_t i : indices_) {
      if (i >= n) {
        why = "indexes vertex " + std::to_string(i) + " of " + std::to_string(n);
        break;
      }
    }
  }
  if (why.empty())
    return true;
  if (problem != nullptr)
    *problem = "Mesh \"" + name + "\" " + why;
  return false;
}

// Uses 24 vertices, four a face, because each corner needs a different normal and uv on the three
// faces that meet there.
std::shared_ptr<Mesh> Mesh::Box(glm::vec3 size) {
  Builder b;
  const glm::vec3 h = size * 0.5f;
  struct Face {
    glm::vec3 n, u, v;  // outward normal, texture right and up as seen from outside
  };
  // Each row keeps cross(v, u) equal to n, which makes the shared index order below face outwards.
  // A new or edited row must do the same.
  static constexpr Face kFaces[] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Face& f : kFaces) {
    // The sums give corners of a cube from -1 to 1, scaled per axis by the half size. For size (1,
    // 2, 3), the first face starts at (-0.5, -1, -1.5).
    const uint32_t a = b.Add(h * (f.n - f.u - f.v), f.n, {0, 0});
    const uint32_t c1 = b.Add(h * (f.n - f.u + f.v), f.n, {0, 1});
    const uint32_t c2 = b.Add(h * (f.n + f.u + f.v), f.n, {1, 1});
    const uint32_t c3 = b.Add(h * (f.n + f.u - f.v), f.n, {1, 0});
    b.indices.insert(b.indices.end(), {a, c1, c2, a, c2, c3});
  }
  return b.Finish("box");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  // Fewer than three segments or two rings would enclose no volume.
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Builder b;
  // The extra column repeats the first position with u = 1, so the texture does not run backwards
  // across the seam. Twelve segments and eight rings make 9 * 13 = 117 vertices.
  b.Grid(rings + 1, segments + 1, [&](int i, int j) {
    // Goes from 0 at the top pole to pi at the bottom. Each pole is a full row of coincident
    // vertices with their own u, so one triangle of each cell touching a pole has no area.
    const float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    const float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
    const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi));
    return GridVertex{n * radius,
                      n,
                      {static_cast<float>(j) / static_cast<float>(segments),
                       1.0f - static_cast<float>(i) / static_cast<float>(rings)}};
  });
  return b.Finish("sphere");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  const float half = height * 0.5f;
  // Only the wall: row 0 is the top edge and row 1 the bottom, which keeps the downward row order
  // Grid expects. The flat ends are added afterwards.
  b.Grid(2, segments + 1, [&](int i, int j) {
    const float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
    const glm::vec3 n(std::cos(phi), 0.0f, std::sin(phi));
    return GridVertex{{radius * n.x, i == 0 ? half : -half, radius * n.z},
                      n,
                      {static_cast<float>(j) / static_cast<float>(segments), i == 0 ? 1.0f : 0.0f}};
  });
  Cap(b, radius, half, segments, true);
  Cap(b, radius, -half, segments, false);
  return b.Finish("cylinder");
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(1, rings);
  // `height` is the full height including both round ends. Radius 0.5 and height 2 leave 0.5 of
  // straight wall on each side of the middle; a height below twice the radius leaves none and
  // gives a sphere.
  const float straight = std::max(0.0f, height * 0.5f - radius);
  const float total = 2.0f * (straight + radius);
  Builder b;
  // Rows 0..rings are the top half-sphere, rings+1..2*rings+1 the bottom one; the cell between
  // the two equator rows is the straight part.
  b.Grid(2 * rings + 2, segments + 1, [&](int i, int j) {
    const bool top = i <= rings;
    // Repeats the equator angle for the first bottom row. With 4 rings, rows 4 and 5 both use k =
    // 4, a quarter turn from the pole, and differ just by the shift up or down.
    const int k = top ? i : i - 1;
    const float theta = glm::half_pi<float>() * static_cast<float>(k) / static_cast<float>(rings);
    const float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
    const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi));
    const glm::vec3 p = n * radius + glm::vec3(0.0f, top ? straight : -straight, 0.0f);
    // v follows height instead of row number, so the texture is not squeezed on the straight part.
    // In the 0.5 by 2 capsule the equators lie at v 0.75 and 0.25. A zero total falls back to 0.5.
    return GridVertex{p,
                      n,
                      {static_cast<float>(j) / static_cast<float>(segments),
                       total > 0.0f ? p.y / total + 0.5f : 0.5f}};
  });
  return b.Finish("capsule");
}

// `radius` reaches to the middle of the tube: 0.5 with a tube of 0.2 spans 0.3 to 0.7 from the
// axis.
std::shared_ptr<Mesh> Mesh::Torus(float radius, float tubeRadius, int segments, int sides) {
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  Builder b;
  b.Grid(sides + 1, segments + 1, [&](int i, int j) {
    // The tube angle runs downwards at the outer rim so that the lattice winds outwards.
    const float psi = -kTau * static_cast<float>(i) / static_cast<float>(sides);
    const float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
    const glm::vec3 around(std::cos(phi), 0.0f, std::sin(phi));
    const glm::vec3 n = around * std::cos(psi) + glm::vec3(0.0f, std::sin(psi), 0.0f);
    return GridVertex{around * radius + n * tubeRadius,
                      n,
                      {static_cast<float>(j) / static_cast<float>(segments),
                       static_cast<float>(i) / static_cast<float>(sides)}};
  });
  return b.Finish("torus");
}

// Lies in the XY plane and faces -Z, with u growing along +X and v along +Y; its winding agrees
// with that normal.
std::shared_ptr<Mesh> Mesh::Quad(glm::vec2 size) {
  Builder b;
  const glm::vec2 h = size * 0.5f;
  const glm::vec3 n(0.0f, 0.0f, -1.0f);
  const uint32_t a = b.Add({-h.x, -h.y, 0.0f}, n, {0, 0});
  const uint32_t c1 = b.Add({-h.x, h.y, 0.0f}, n, {0, 1});
  const uint32_t c2 = b.Add({h.x, h.y, 0.0f}, n, {1, 1});
  const uint32_t c3 = b.Add({h.x, -h.y, 0.0f}, n, {1, 0});
  b.indices = {a, c1, c2, a, c2, c3};
  return b.Finish("quad");
}

std::shared_ptr<const Mesh> Mesh::Procedural(std::string_view description) {
  // Prefabs name their meshes each time they are copied: a description seen before is found
  // without taking it apart again. Main thread only, like every scene call.
  static std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> described;
  // The map's transparent comparison lets the string_view be looked up without building a string.
  if (auto it = described.find(description); it != described.end())
    return it->second;
  auto mesh = Describe(description);
  // Failures are not remembered, so a bad description is parsed and logged again on each request.
  // A clamping warning, by contrast, appears once per spelling.
  if (mesh)
    described.emplace(std::string(description), mesh);
  return mesh;
}

// Takes "shape", "shape:N" or "shape:NxM" in any letter case. Returns null after logging when the
// shape is unknown or the counts cannot be read.
std::shared_ptr<const Mesh> Mesh::Describe(std::string_view description) {
  std::string text(description);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto colon = text.find(':');
  const std::string shape = text.substr(0, colon);
  std::vector<int> counts;
  if (colon != std::string::npos) {
    const char* p = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    while (true) {
      int v = 0;
      auto [next, ec] = std::from_chars(p, end, v);
      // Catches a missing number ("sphere:", "sphere:16x"), one too large for int, and a third
      // count. A negative number does parse and is clamped later.
      if (ec != std::errc() || counts.size() == 2) {
        Log::Error("[Render] Mesh \"" + std::string(description) +
                   "\": expected a shape with up to two counts, like \"sphere:16x8\"");
        return nullptr;
      }
      counts.push_back(v);
      p = next;
      if (p == end)
        break;
      if (*p != 'x') {
        Log::Error("[Render] Mesh \"" + std::string(description) +
                   "\": expected a shape with up to two counts, like \"sphere:16x8\"");
        return nullptr;
      }
      ++p;
    }
  }
  // Fallbacks skip the clamp, so each one given below has to lie within its own range already.
  auto count = [&](size_t i, int fallback, int low, int high, const char* what) {
    return i < counts.size() ? ClampCount(counts[i], low, high, what) : fallback;
  };

  std::string key;
  // Building is put off until the key is known to be new, so another spelling of a cached mesh
  // costs no geometry.
  std::function<std::shared_ptr<Mesh>()> make;
  if (shape == "box" || shape == "cube") {
    key = "box";
    make = [] { return Box(); };
  } else if (shape == "quad") {
    key = "quad";
    make = [] { return Quad(); };
  } else if (shape == "sphere") {
    const int s = count(0, 12, 3, 64, "sphere segments");
    // Rings follow the segments unless given: 12 segments get 8 rings, 3 get 2 and 64 get 42.
    const int r = count(1, std::max(2, s * 2 / 3), 2, 48, "sphere rings");
    // Made from the final counts, so an out-of-range request shares the mesh of the limit it was
    // clamped to.
    key = "sphere:" + std::to_string(s) + "x" + std::to_string(r);
    make = [s, r] { return Sphere(0.5f, s, r); };
  } else if (shape == "cylinder") {
    const int s = count(0, 12, 3, 64, "cylinder segments");
    key = "cylinder:" + std::to_string(s);
    make = [s] { return Cylinder(0.5f, 2.0f, s); };
  } else if (shape == "capsule") {
    const int s = count(0, 12, 3, 64, "capsule segments");
    const int r = count(1, 4, 1, 24, "capsule rings");
    key = "capsule:" + std::to_string(s) + "x" + std::to_string(r);
    make = [s, r] { return Capsule(0.5f, 2.0f, s, r); };
  } else if (shape == "torus") {
    const int s = count(0, 16, 3, 96, "torus segments");
    const int d = count(1, 8, 3, 48, "torus sides");
    key = "torus:" + std::to_string(s) + "x" + std::to_string(d);
    make = [s, d] { return Torus(0.5f, 0.2f, s, d); };
  } else {
    Log::Error("[Render] No procedural mesh \"" + std::string(description) +
               "\" (box, sphere, cylinder, capsule, torus, quad)");
    return nullptr;
  }
  // The counts are dropped, not refused: "cube:4" still gives the shared box.
  if (colon != std::string::npos && (key == "box" || key == "quad")) {
    Log::Warning("[Render] Mesh \"" + std::string(description) + "\": " + key + " takes no counts");
  }

  // Main thread only, like every scene call; the meshes live for the process.
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  auto& slot = cache[key];
  if (!slot) {
    auto mesh = make();
    // Replaces the plain shape name from Finish with the key, so a message naming the mesh shows
    // its counts. Done while the pointer is still non-const.
    mesh->name = key;
    slot = std::move(mesh);
  }
  return slot;
}

// JSON null clears the value and counts as success. On failure the value keeps what it held, and
// the warning adds the field's path, which the mesh code does not know.
bool ReadSpecial(JsonReader&, const Json& json, std::shared_ptr<const Mesh>& value,
                 const std::string& path) {
  if (json.is_null()) {
    value.reset();
    return true;
  }
  if (!json.is_string()) {
    Log::Warning("[Prefab] " + path + ": expected a mesh name like \"box\" or \"sphere:16\"");
    return false;
  }
  auto mesh = Mesh::Procedural(json.get_ref<const std::string&>());
  if (!mesh) {
    Log::Warning("[Prefab] " + path + ": no mesh \"" + json.get<std::string>() + "\"");
    return false;
  }
  value = std::move(mesh);
  return true;
}

}  // namespace Platform
