/*
 * Generates the meshes of sprite images and raw textures. PopulateMesh works out the rectangle,
 * outer uvs and colour once, then passes them to the builder for the image type: one quad, nine
 * slices, repeated tiles or a partial fill. Radial fills all end in RadialFan, which works in a
 * [-1, 1] square and maps its points back to the rectangle. Positions and uvs are cut by the same
 * fractions, so a partial fill reveals the picture without squeezing it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace Platform {

namespace {

/// Outer uvs of the sprite (u0, v0, u1, v1); the whole texture without one.
glm::vec4 OuterUv(const Sprite* sprite) {
  // The sprite rectangle is x, y, width, height in texture pixels. In a 256 x 256 texture, a rect
  // of (64, 0, 64, 128) gives u from 0.25 to 0.5 and v from 0 to 0.5.
  if (sprite == nullptr || !sprite->texture || sprite->texture->width() <= 0 ||
      sprite->texture->height() <= 0)
    return {0.0f, 0.0f, 1.0f, 1.0f};
  const glm::vec2 size(sprite->texture->width(), sprite->texture->height());
  return {sprite->rect.x / size.x, sprite->rect.y / size.y,
          (sprite->rect.x + sprite->rect.z) / size.x, (sprite->rect.y + sprite->rect.w) / size.y};
}

/// Shrinks `r` to the sprite's aspect, keeping it at the pivot's proportions.
Rect PreserveAspect(Rect r, glm::vec2 spriteSize, glm::vec2 pivot) {
  // A 200 x 100 sprite in a 100 x 100 rectangle has ratio 2 against 1, so the height drops to 50.
  // The spare 50 is shared by the pivot: y moves up by 25 at pivot 0.5, by 0 at pivot 0 and by 50
  // at pivot 1. Empty sizes return early because they would divide by zero.
  if (spriteSize.x <= 0.0f || spriteSize.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f)
    return r;
  const float spriteRatio = spriteSize.x / spriteSize.y;
  const float rectRatio = r.width / r.height;
  if (spriteRatio > rectRatio) {
    const float old = r.height;
    r.height = r.width / spriteRatio;
    r.y += (old - r.height) * pivot.y;
  } else {
    const float old = r.width;
    r.width = r.height * spriteRatio;
    r.x += (old - r.width) * pivot.x;
  }
  return r;
}

/// Where a ray from `from` in direction `angle` leaves the square [-1, 1]².
glm::vec2 SquareExit(glm::vec2 from, float angle) {
  // Tiny components are zeroed because the cosine of 90 degrees in float is not exactly 0. From
  // the corner (-1, -1), a slightly negative x would reach the left edge at distance 0 and return
  // the corner itself instead of (-1, 1).
  glm::vec2 d(std::cos(angle), std::sin(angle));
  for (int i = 0; i < 2; ++i) {
    if (std::abs(d[i]) < 1e-5f)
      d[i] = 0.0f;
  }
  float t = std::numeric_limits<float>::max();
  for (int i = 0; i < 2; ++i) {
    if (d[i] == 0.0f)
      continue;
    t = std::min(t, ((d[i] > 0.0f ? 1.0f : -1.0f) - from[i]) / d[i]);
  }
  // The nearest edge crossing wins; the clamp only removes rounding beyond the square. `from` has
  // to lie inside the square or on its edge.
  return glm::clamp(from + d * t, glm::vec2(-1.0f), glm::vec2(1.0f));
}

}  // namespace

// ---- Image -----------------------------------------------------------------------------------

std::shared_ptr<const Texture2D> Image::mainTexture() const {
  if (sprite && sprite->texture)
    return sprite->texture;
  return UiWhiteTexture();
}

// A sprite with 200 pixels per unit on a canvas whose reference is 100 gives 0.5 units per pixel,
// so 64 pixels measure 32 units. A missing canvas or sprite, or a sprite density that is not
// positive, counts as 100.
float Image::UnitsPerSpritePixel() const {
  const Canvas* c = canvas();
  const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
  const float spritePpu = sprite && sprite->pixelsPerUnit > 0.0f ? sprite->pixelsPerUnit : 100.0f;
  return reference / spritePpu;
}

glm::vec2 Image::NativeSize() const {
  if (!sprite)
    return glm::vec2(0.0f);
  return glm::vec2(sprite->rect.z, sprite->rect.w) * UnitsPerSpritePixel();
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (rt == nullptr || !sprite)
    return;
  const glm::vec2 size = NativeSize();
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = size;
  SetVerticesDirty();
}

void Image::PopulateMesh(UiMeshBuilder& mesh) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr)
    return;
  Rect r = rt->rect();
  const glm::vec4 uv = OuterUv(sprite.get());
  const glm::u8vec4 c = ToBytes(color);
  const bool hasBorder = sprite && (sprite->border.x > 0 || sprite->border.y > 0 ||
                                    sprite->border.z > 0 || sprite->border.w > 0);
  if (preserveAspect && sprite && (type == Type::Simple || type == Type::Filled))
    r = PreserveAspect(r, glm::vec2(sprite->rect.z, sprite->rect.w), rt->pivot);
  switch (type) {
    case Type::Simple:
      Simple(mesh, r, uv, c);
      break;
    case Type::Sliced:
      // Sliced dereferences the sprite without a check; hasBorder is false without a sprite, so
      // this test also guards that.
      if (hasBorder)
        Sliced(mesh, r, uv, c);
      else
        Simple(mesh, r, uv, c);
      break;
    case Type::Tiled:
      Tiled(mesh, r, uv, c);
      break;
    case Type::Filled:
      Filled(mesh, r, uv, c);
      break;
  }
}

void Image::Simple(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const {
  mesh.AddQuad(r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w}, c);
}

void Image::Sliced(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const {
  const Sprite& s = *sprite;
  const float multiplier = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
  // Borders in canvas units: left, bottom, right, top.
  glm::vec4 border = s.border * (UnitsPerSpritePixel() / multiplier);
  // A rectangle smaller than its borders shrinks them in proportion.
  for (int axis = 0; axis < 2; ++axis) {
    // Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 each, leaving a middle
    // column of no width. A negative size gives a factor of 0. Each axis shrinks independently.
    const float size = axis == 0 ? r.width : r.height;
    const float sum = border[axis] + border[axis + 2];
    if (sum > size && sum > 0.0f) {
      const float k = std::max(size, 0.0f) / sum;
      border[axis] *= k;
      border[axis + 2] *= k;
    }
  }
  const glm::vec2 texSize(s.texture ? s.texture->width() : 1, s.texture ? s.texture->height() : 1);
  const float xs[4] = {r.x, r.x + border.x, r.x + r.width - border.z, r.x + r.width};
  const float ys[4] = {r.y, r.y + border.y, r.y + r.height - border.w, r.y + r.height};
  // The uv cuts use the sprite's original border pixels, not the scaled ones, so a shrunken corner
  // still shows its whole picture.
  const float us[4] = {uv.x, (s.rect.x + s.border.x) / texSize.x,
                       (s.rect.x + s.rect.z - s.border.z) / texSize.x, uv.z};
  const float vs[4] = {uv.y, (s.rect.y + s.border.y) / texSize.y,
                       (s.rect.y + s.rect.w - s.border.w) / texSize.y, uv.w};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter)
        continue;
      // Collapsed or inverted cells are left out, for example the middle column when the borders
      // fill the rectangle.
      if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y])
        continue;
      mesh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]},
                   c);
    }
  }
}

void Image::Tiled(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const {
  // The whole sprite repeats from the bottom-left corner; the last row and column are cut.
  const float multiplier = pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f;
  const glm::vec2 tile =
      sprite ? glm::vec2(sprite->rect.z, sprite->rect.w) * (UnitsPerSpritePixel() / multiplier)
             : glm::vec2(0.0f);
  constexpr float kMaxTiles = 4096.0f;
  // Too many tiles fall back to one stretched quad: 10 x 10 tiles over 1000 x 1000 would need
  // 10000 quads, above the limit of 4096. The count stays in float, so huge ratios cannot overflow
  // an integer. An image without a sprite has tile size 0 and also ends here, which keeps the
  // loops below from running forever.
  if (tile.x <= 0.0f || tile.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f ||
      std::ceil(r.width / tile.x) * std::ceil(r.height / tile.y) > kMaxTiles) {
    Simple(mesh, r, uv, c);
    return;
  }
  // The small margin stops accumulated rounding in y from adding a sliver row at the top edge; the
  // x loop does the same at the right.
  for (float y = r.y; y < r.y + r.height - 1e-4f; y += tile.y) {
    const float y1 = std::min(y + tile.y, r.y + r.height);
    const float v1 = uv.y + (uv.w - uv.y) * ((y1 - y) / tile.y);
    for (float x = r.x; x < r.x + r.width - 1e-4f; x += tile.x) {
      const float x1 = std::min(x + tile.x, r.x + r.width);
      // With a width of 250 and tiles of 100, the third tile spans 200 to 250 and its u stops
      // halfway through the sprite.
      const float u1 = uv.x + (uv.z - uv.x) * ((x1 - x) / tile.x);
      mesh.AddQuad({x, y}, {x1, y1}, {uv.x, uv.y}, {u1, v1}, c);
    }
  }
}

void Image::Filled(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c) const {
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (amount <= 0.0f)
    return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    glm::vec2 lo = r.min(), hi = r.max();
    glm::vec2 uvLo(uv.x, uv.y), uvHi(uv.z, uv.w);
    // Every origin other than 1 fills from the left or bottom. With a width of 200 starting at 0,
    // amount 0.25 and origin 1, the quad spans 150 to 200 and shows the last quarter of the
    // sprite.
    if (fillOrigin == 1) {  // from the right / top
      lo[axis] = hi[axis] - (hi[axis] - lo[axis]) * amount;
      uvLo[axis] = uvHi[axis] - (uvHi[axis] - uvLo[axis]) * amount;
    } else {
      hi[axis] = lo[axis] + (hi[axis] - lo[axis]) * amount;
      uvHi[axis] = uvLo[axis] + (uvHi[axis] - uvLo[axis]) * amount;
    }
    mesh.AddQuad(lo, hi, uvLo, uvHi, c);
    return;
  }

  // Radial fills: 360 sweeps around the centre, 90 around a corner, and 180 around the middle
  // of an edge as two 90 sweeps, one over each half, so every fill measures its angles in a
  // square space and an eighth of a 360 fill always reaches a corner whatever the aspect.
  const int origin = std::clamp(fillOrigin, 0, 3);
  const glm::vec2 whole(-1.0f), wholeHi(1.0f);
  if (fillMethod == FillMethod::Radial360) {
    static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    // RadialFan begins a clockwise sweep at lo + range, so taking off 360 makes both directions
    // begin at kStart. For bottom, lo is -450 and the clockwise start is -90.
    const float lo = fillClockwise ? kStart[origin] - 360.0f : kStart[origin];
    RadialFan(mesh, r, uv, c, whole, wholeHi, glm::vec2(0.0f), lo, 360.0f, amount);
  } else if (fillMethod == FillMethod::Radial90) {
    RadialCorner(mesh, r, uv, c, whole, wholeHi, origin, amount);
  } else {
    struct Half {
      glm::vec2 lo, hi;
      int corner;
    };
    // For each edge, the halves in clockwise order with the corner of each at the pivot.
    static constexpr Half kHalves[4][2] = {
        {{{-1, -1}, {0, 1}, 3}, {{0, -1}, {1, 1}, 0}},  // bottom: left half, then right
        {{{-1, 0}, {1, 1}, 0}, {{-1, -1}, {1, 0}, 1}},  // left: top, then bottom
        {{{0, -1}, {1, 1}, 1}, {{-1, -1}, {0, 1}, 2}},  // top: right, then left
        {{{-1, -1}, {1, 0}, 2}, {{-1, 0}, {1, 1}, 3}},  // right: bottom, then top
    };
    // Counter-clockwise fills take the same halves in reverse order. Origins here run bottom,
    // left, top, right, so 1 and 3 mean the opposite sides from the 360 fill above.
    const Half& first = kHalves[origin][fillClockwise ? 0 : 1];
    const Half& second = kHalves[origin][fillClockwise ? 1 : 0];
    // Each half covers 0.5 of the amount: at 0.75 the first half is full and the second is filled
    // to 0.5.
    RadialCorner(mesh, r, uv, c, first.lo, first.hi, first.corner, std::min(amount * 2.0f, 1.0f));
    if (amount > 0.5f)
      RadialCorner(mesh, r, uv, c, second.lo, second.hi, second.corner, amount * 2.0f - 1.0f);
  }
}

void Image::RadialCorner(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c,
                         glm::vec2 partLo, glm::vec2 partHi, int corner, float amount) const {
  // Corners 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right, each with its quarter.
  static constexpr glm::vec2 kPivot[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  // Each quarter points from its corner into the square. For the bottom-left corner it spans 0 to
  // 90 degrees, so a clockwise fill begins along the left edge and ends along the bottom one.
  static constexpr float kLo[] = {0.0f, -90.0f, -180.0f, 90.0f};
  RadialFan(mesh, r, uv, c, partLo, partHi, kPivot[corner], kLo[corner], 90.0f, amount);
}

// Collects the outline points where the sweep starts, passes a corner and ends, then joins them to
// the pivot as a fan. A clockwise 360 fill from the bottom at amount 0.25 starts at (0, -1),
// passes the corner (-1, -1) after 45 degrees and ends at (-1, 0), which makes two triangles.
// Without the corner point the fan would cut straight across it.
void Image::RadialFan(UiMeshBuilder& mesh, const Rect& r, glm::vec4 uv, glm::u8vec4 c,
                      glm::vec2 partLo, glm::vec2 partHi, glm::vec2 pivot, float loDegrees,
                      float rangeDegrees, float amount) const {
  // In the part's own square [-1, 1]²: the angles run from lo to lo + range, clockwise from
  // the top end.
  if (amount <= 0.0f)
    return;
  constexpr float kPi = std::numbers::pi_v<float>;
  const float lo = loDegrees * kPi / 180.0f, range = rangeDegrees * kPi / 180.0f;
  const float direction = fillClockwise ? -1.0f : 1.0f;
  const float start = fillClockwise ? lo + range : lo;
  const float sweep = range * std::min(amount, 1.0f);

  std::vector<std::pair<float, glm::vec2>> points;  // progress along the sweep, point
  points.emplace_back(0.0f, SquareExit(pivot, start));
  static constexpr glm::vec2 kCorners[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (glm::vec2 corner : kCorners) {
    const glm::vec2 d = corner - pivot;
    // A corner that is the pivot itself has no direction, and the fan already contains it.
    if (glm::length(d) < 1e-4f)
      continue;
    // Measures how far the sweep travels before reaching the corner. std::fmod keeps the sign of
    // its input, so negative results are moved up into one positive turn.
    float progress = std::fmod((std::atan2(d.y, d.x) - start) * direction, 2.0f * kPi);
    if (progress < 0.0f)
      progress += 2.0f * kPi;
    // Corners at either end are dropped because SquareExit supplies those points, and a duplicate
    // would add a triangle with no area.
    if (progress > 1e-4f && progress < sweep - 1e-4f)
      points.emplace_back(progress, corner);
  }
  points.emplace_back(sweep, SquareExit(pivot, start + direction * sweep));
  // Corners were collected in a fixed order; the fan needs them in sweep order or its triangles
  // would overlap.
  std::sort(points.begin(), points.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  const glm::vec2 uvLo(uv.x, uv.y), uvHi(uv.z, uv.w);
  auto vertex = [&](glm::vec2 s) {
    // Part square → the whole rectangle's [0, 1]² → position and uv.
    const glm::vec2 n = ((partLo + (s + 1.0f) * 0.5f * (partHi - partLo)) + 1.0f) * 0.5f;
    // One n drives both position and uv, which keeps the picture still while the fill changes. In
    // the left half, from (-1, -1) to (0, 1), the point (1, 0) gives n = (0.5, 0.5), the centre of
    // the whole rectangle.
    return mesh.AddVertex(r.min() + n * r.size(), uvLo + (uvHi - uvLo) * n, c);
  };
  const uint32_t p = vertex(pivot);
  uint32_t previous = vertex(points.front().second);
  for (size_t i = 1; i < points.size(); ++i) {
    const uint32_t next = vertex(points[i].second);
    // Counter-clockwise triangles either way round.
    if (fillClockwise)
      mesh.AddTriangle(p, next, previous);
    else
      mesh.AddTriangle(p, previous, next);
    previous = next;
  }
}

// ---- RawImage --------------------------------------------------------------------------------

std::shared_ptr<const Texture2D> RawImage::mainTexture() const {
  return texture ? texture : UiWhiteTexture();
}

void RawImage::PopulateMesh(UiMeshBuilder& mesh) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr)
    return;
  const Rect r = rt->rect();
  // uvRect holds an origin and a size, not two corners: (0.25, 0, 0.5, 1) shows u from 0.25 to
  // 0.75, the middle half of the texture.
  mesh.AddQuad(r.min(), r.max(), {uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w},
               ToBytes(color));
}

}  // namespace Platform
