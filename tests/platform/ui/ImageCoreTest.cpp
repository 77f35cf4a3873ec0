// Image meshes: simple quads with sprite uvs, nine-slicing, tiling, bar and radial fills, and
// raw images.
#include <cmath>

#include "UiCoreFixture.h"
#include "platform/ui/Image.h"

using KelTest::ExpectNear;
using Platform::Image;
using Platform::RectTransform;
using Platform::UiMeshBuilder;

namespace {

class ImageCoreTest : public KelTest::UiCoreFixture {
 protected:
  ImageCoreTest() : canvas_(MakeCanvas()) {}

  /// An image of `size` with its pivot at the bottom-left, so local space is 0..size.
  Image& MakeImage(glm::vec2 size, glm::vec2 pivot = {0, 0}) {
    RectTransform& rt =
        Element(canvas_.transform(), "Image", {0.5f, 0.5f}, {0.5f, 0.5f}, pivot, size);
    canvas_.UpdateLayout();
    return rt.gameObject().AddComponent<Image>();
  }

  /// A sprite of `rect` in a texture of `textureSize` with `border`.
  static std::shared_ptr<Platform::Sprite> MakeSprite(glm::ivec2 textureSize, glm::vec4 rect,
                                                      glm::vec4 border = glm::vec4(0.0f)) {
    auto sprite = std::make_shared<Platform::Sprite>();
    sprite->texture = std::make_shared<Platform::Texture2D>(textureSize.x, textureSize.y);
    sprite->rect = rect;
    sprite->border = border;
    return sprite;
  }

  Platform::Canvas& canvas_;
};

/// The area the triangles cover (they never overlap in these meshes).
float Area(const UiMeshBuilder& mesh) {
  float area = 0.0f;
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const glm::vec2 a(v[idx[i]].position), b(v[idx[i + 1]].position), c(v[idx[i + 2]].position);
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

/// Sorted distinct x (axis 0) or y (axis 1) positions of the mesh.
std::vector<float> Stops(const UiMeshBuilder& mesh, int axis) {
  std::vector<float> stops;
  for (const auto& v : mesh.vertices()) {
    const float p = v.position[axis];
    if (std::none_of(stops.begin(), stops.end(), [&](float s) { return std::abs(s - p) < 1e-4f; }))
      stops.push_back(p);
  }
  std::sort(stops.begin(), stops.end());
  return stops;
}

std::vector<float> UvStops(const UiMeshBuilder& mesh, int axis) {
  std::vector<float> stops;
  for (const auto& v : mesh.vertices()) {
    const float p = v.uv[axis];
    if (std::none_of(stops.begin(), stops.end(), [&](float s) { return std::abs(s - p) < 1e-5f; }))
      stops.push_back(p);
  }
  std::sort(stops.begin(), stops.end());
  return stops;
}

void ExpectStops(const std::vector<float>& actual, const std::vector<float>& expected,
                 const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " [" << i << "]";
}

}  // namespace

TEST_F(ImageCoreTest, SimpleImagesCoverTheirRectangleWithTheSpritesUvs) {
  Image& image = MakeImage({100, 60});
  image.color = {1, 0.5f, 0, 1};
  image.sprite = MakeSprite({64, 32}, {16, 8, 32, 16});
  const UiMeshBuilder& mesh = image.Rebuild();
  ASSERT_EQ(mesh.vertexCount(), 4);
  ASSERT_EQ(mesh.indices().size(), 6u);
  ExpectStops(Stops(mesh, 0), {0, 100}, "x");
  ExpectStops(Stops(mesh, 1), {0, 60}, "y");
  ExpectStops(UvStops(mesh, 0), {0.25f, 0.75f}, "u");
  ExpectStops(UvStops(mesh, 1), {0.25f, 0.75f}, "v");
  for (const auto& v : mesh.vertices()) {
    EXPECT_EQ(v.color, (glm::u8vec4{255, 128, 0, 255}));
    // Each corner carries its own corner of the sprite.
    EXPECT_NEAR(v.uv.x, 0.25f + 0.5f * v.position.x / 100.0f, 1e-5f);
    EXPECT_NEAR(v.uv.y, 0.25f + 0.5f * v.position.y / 60.0f, 1e-5f);
  }
  EXPECT_EQ(image.mainTexture(), image.sprite->texture);

  // Keeping the 2:1 aspect in a 100 × 60 box centred on the pivot: 100 × 50, 5 units up.
  image.rectTransform()->pivot = {0.5f, 0.5f};
  canvas_.UpdateLayout();
  image.preserveAspect = true;
  const UiMeshBuilder& kept = image.Rebuild();
  ExpectStops(Stops(kept, 0), {-50, 50}, "aspect x");
  ExpectStops(Stops(kept, 1), {-25, 25}, "aspect y");

  image.sprite.reset();
  EXPECT_EQ(image.mainTexture(), Platform::UiWhiteTexture());
  ExpectStops(UvStops(image.Rebuild(), 0), {0, 1}, "plain u");
}

TEST_F(ImageCoreTest, SlicedImagesKeepTheirBordersAndStretchTheMiddle) {
  Image& image = MakeImage({100, 60});
  image.type = Image::Type::Sliced;
  image.sprite = MakeSprite({30, 30}, {0, 0, 30, 30}, {10, 10, 10, 10});
  const UiMeshBuilder& mesh = image.Rebuild();
  EXPECT_EQ(mesh.vertexCount(), 36) << "nine quads";
  ExpectStops(Stops(mesh, 0), {0, 10, 90, 100}, "x");
  ExpectStops(Stops(mesh, 1), {0, 10, 50, 60}, "y");
  ExpectStops(UvStops(mesh, 0), {0, 1.0f / 3, 2.0f / 3, 1}, "u");
  ExpectStops(UvStops(mesh, 1), {0, 1.0f / 3, 2.0f / 3, 1}, "v");
  EXPECT_NEAR(Area(mesh), 6000.0f, 1e-2f);

  image.fillCenter = false;
  const UiMeshBuilder& hollow = image.Rebuild();
  EXPECT_EQ(hollow.vertexCount(), 32);
  EXPECT_NEAR(Area(hollow), 6000.0f - 80.0f * 40.0f, 1e-2f);
  image.fillCenter = true;

  image.pixelsPerUnitMultiplier = 2.0f;
  ExpectStops(Stops(image.Rebuild(), 0), {0, 5, 95, 100}, "thinner borders");
  image.pixelsPerUnitMultiplier = 1.0f;

  // Narrower than both borders: they shrink to share the width and the middle column goes.
  image.rectTransform()->sizeDelta = {10, 60};
  canvas_.UpdateLayout();
  const UiMeshBuilder& narrow = image.Rebuild();
  ExpectStops(Stops(narrow, 0), {0, 5, 10}, "narrow x");
  EXPECT_EQ(narrow.vertexCount(), 24) << "six quads";
  EXPECT_NEAR(Area(narrow), 600.0f, 1e-2f);

  // Uneven borders on a sprite that is part of a bigger texture.
  image.rectTransform()->sizeDelta = {100, 60};
  canvas_.UpdateLayout();
  image.sprite = MakeSprite({64, 64}, {32, 0, 32, 32}, {4, 8, 12, 16});
  const UiMeshBuilder& uneven = image.Rebuild();
  ExpectStops(Stops(uneven, 0), {0, 4, 88, 100}, "uneven x");
  ExpectStops(Stops(uneven, 1), {0, 8, 44, 60}, "uneven y");
  ExpectStops(UvStops(uneven, 0), {0.5f, 36.0f / 64, 52.0f / 64, 1}, "uneven u");
  ExpectStops(UvStops(uneven, 1), {0, 8.0f / 64, 16.0f / 64, 0.5f}, "uneven v");
}

TEST_F(ImageCoreTest, TiledImagesRepeatTheSpriteAndCutTheLastTiles) {
  Image& image = MakeImage({50, 20});
  image.type = Image::Type::Tiled;
  image.sprite = MakeSprite({20, 20}, {0, 0, 20, 20});
  const UiMeshBuilder& mesh = image.Rebuild();
  EXPECT_EQ(mesh.vertexCount(), 12) << "two whole tiles and a half one";
  ExpectStops(Stops(mesh, 0), {0, 20, 40, 50}, "x");
  ExpectStops(UvStops(mesh, 0), {0, 0.5f, 1}, "u");
  EXPECT_NEAR(Area(mesh), 1000.0f, 1e-2f);
}

TEST_F(ImageCoreTest, BarFillsCutTheQuadAndItsUvsFromTheirOrigin) {
  Image& image = MakeImage({100, 40});
  image.type = Image::Type::Filled;
  struct Case {
    Image::FillMethod method;
    int origin;
    std::vector<float> x, y, u, v;
  };
  using M = Image::FillMethod;
  const Case cases[] = {
      {M::Horizontal, 0, {0, 25}, {0, 40}, {0, 0.25f}, {0, 1}},
      {M::Horizontal, 1, {75, 100}, {0, 40}, {0.75f, 1}, {0, 1}},
      {M::Vertical, 0, {0, 100}, {0, 10}, {0, 1}, {0, 0.25f}},
      {M::Vertical, 1, {0, 100}, {30, 40}, {0, 1}, {0.75f, 1}},
  };
  image.fillAmount = 0.25f;
  for (const Case& c : cases) {
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    const UiMeshBuilder& mesh = image.Rebuild();
    const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                             std::to_string(c.origin);
    ExpectStops(Stops(mesh, 0), c.x, what + " x");
    ExpectStops(Stops(mesh, 1), c.y, what + " y");
    ExpectStops(UvStops(mesh, 0), c.u, what + " u");
    ExpectStops(UvStops(mesh, 1), c.v, what + " v");
  }
  image.fillAmount = 0.0f;
  EXPECT_EQ(image.Rebuild().vertexCount(), 0);
}

TEST_F(ImageCoreTest, RadialFillsSweepFromTheirOriginInEitherDirection) {
  Image& image = MakeImage({200, 100}, {0.5f, 0.5f});
  image.type = Image::Type::Filled;
  image.fillMethod = Image::FillMethod::Radial360;
  image.sprite = MakeSprite({64, 64}, {0, 0, 64, 64});
  const float total = 200.0f * 100.0f;

  struct Case {
    int origin;
    bool clockwise;
    float amount;
    glm::vec2 inside;  // a point the fill must cover (on the first side it sweeps)
  };
  // Angles are measured in the rectangle's own square space, so an eighth reaches a corner
  // whatever the aspect and every eighth covers an eighth of the area.
  const Case cases[] = {
      {2, true, 0.25f, {50, 25}},    // from the top, clockwise: the top-right quarter
      {2, false, 0.25f, {-50, 25}},  // anticlockwise: the top-left quarter
      {0, true, 0.25f, {-50, -25}},  // from the bottom, clockwise: bottom-left
      {1, true, 0.125f, {90, -10}},  // from the right, clockwise: down to the corner
      {3, false, 0.5f, {-50, -25}},  // from the left, anticlockwise: the bottom half
      {2, true, 0.375f, {50, -10}}, {2, true, 1.0f, {-99, 49}},
  };
  for (const Case& c : cases) {
    image.fillOrigin = c.origin;
    image.fillClockwise = c.clockwise;
    image.fillAmount = c.amount;
    const UiMeshBuilder& mesh = image.Rebuild();
    const std::string what = "origin " + std::to_string(c.origin) +
                             (c.clockwise ? " cw " : " ccw ") + std::to_string(c.amount);
    EXPECT_NEAR(Area(mesh), total * c.amount, 1e-1f) << what;
    // The covered point lies in one of the triangles.
    bool covered = false;
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const glm::vec2 a(v[idx[i]].position), b(v[idx[i + 1]].position), d(v[idx[i + 2]].position);
      auto side = [&](glm::vec2 p, glm::vec2 q) {
        return (q.x - p.x) * (c.inside.y - p.y) - (q.y - p.y) * (c.inside.x - p.x);
      };
      const float s1 = side(a, b), s2 = side(b, d), s3 = side(d, a);
      if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
        covered = true;
    }
    EXPECT_TRUE(covered) << what;
    for (const auto& vertex : v) {
      // Uvs follow positions over the whole sprite.
      EXPECT_NEAR(vertex.uv.x, (vertex.position.x + 100.0f) / 200.0f, 1e-5f) << what;
      EXPECT_NEAR(vertex.uv.y, (vertex.position.y + 50.0f) / 100.0f, 1e-5f) << what;
    }
  }

  // A 90 fill from the bottom-left corner: half of it reaches the opposite corner.
  image.fillMethod = Image::FillMethod::Radial90;
  image.fillOrigin = 0;
  image.fillAmount = 0.5f;
  EXPECT_NEAR(Area(image.Rebuild()), total * 0.5f, 1e-1f);
  image.fillMethod = Image::FillMethod::Radial180;
  image.fillAmount = 0.25f;
  EXPECT_NEAR(Area(image.Rebuild()), total * 0.25f, 1e-1f);
}

TEST_F(ImageCoreTest, RawImagesDrawTheirTextureRectangle) {
  RectTransform& rt = Element(canvas_.transform(), "Raw", {0, 0}, {0, 0}, {0, 0}, {40, 20});
  auto& raw = rt.gameObject().AddComponent<Platform::RawImage>();
  raw.texture = Platform::Texture2D::Solid({1, 2, 3, 255});
  raw.uvRect = {0.5f, 0.25f, 0.5f, 0.5f};
  const Platform::UiDrawList& list = canvas_.BuildDrawList();
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].texture, raw.texture);
  ASSERT_EQ(list.vertices.size(), 4u);
  for (const auto& v : list.vertices) {
    EXPECT_NEAR(v.uv.x, 0.5f + 0.5f * v.position.x / 40.0f, 1e-5f);
    EXPECT_NEAR(v.uv.y, 0.25f + 0.5f * v.position.y / 20.0f, 1e-5f);
  }
}
