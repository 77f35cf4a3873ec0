/*
 * Loads each prefab found in two gallery folders onto a canvas, lets it run and checks that it
 * logs no problems and never stands still. Motion is detected by flattening the tile's whole
 * object tree into a list of floats at several moments and comparing neighbouring lists. Tiles are
 * found by listing the folders, so a new prefab there is tested without a change here.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "UiFixture.h"
#include "framework/FrameworkModule.h"
#include "platform/prefab/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Graphic.h"

namespace {

/// Everything a widget may change in a tile: poses, sizes, colours, what is on, how many.
void Fingerprint(const Platform::Transform& t, std::vector<float>& out) {
  const Platform::GameObject& o = t.gameObject();
  out.push_back(o.activeSelf() ? 1.0f : 0.0f);
  out.push_back(static_cast<float>(t.childCount()));
  for (float v : {t.localPosition.x, t.localPosition.y, t.localRotation.z, t.localRotation.w,
                  t.localScale.x, t.localScale.y})
    out.push_back(v);
  // The size and colour values are added only where the object has them, so lists may differ in
  // length; vectors of unequal length also compare as different.
  if (const auto* rect = o.rectTransform()) {
    out.push_back(rect->anchoredPosition().x);
    out.push_back(rect->anchoredPosition().y);
    out.push_back(rect->sizeDelta.x);
    out.push_back(rect->sizeDelta.y);
  }
  if (const auto* g = o.GetComponent<Platform::Graphic>()) {
    for (float v : {g->color.r, g->color.g, g->color.b, g->color.a})
      out.push_back(v);
  }
  for (const Platform::Transform* child : t.children())
    Fingerprint(*child, out);
}

class GalleryTilesTest : public KelTest::UiFixture {};

TEST_F(GalleryTilesTest, EveryWidgetTileLoadsCleanlyAndKeepsMoving) {
  Corvix::RegisterModule();
  const std::filesystem::path root = std::filesystem::path(KEL_RESOURCES) / "Gallery";
  std::vector<std::string> tiles;
  for (const char* family : {"Motion", "Controls"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / family)) {
      if (entry.path().extension() == ".prefab")
        tiles.push_back(std::string("Gallery/") + family + "/" + entry.path().stem().string());
    }
  }
  // Guards against a listing that finds too little, with which the loop below would pass having
  // tested almost nothing.
  ASSERT_GE(tiles.size(), 15u);
  for (const std::string& path : tiles) {
    SCOPED_TRACE(path);
    // Starts before the load, so problems logged while loading count too, and is renewed for each
    // tile.
    KelTest::LogCapture log;
    auto prefab = Platform::Resources::Load<Platform::Prefab>(path);
    ASSERT_NE(prefab, nullptr);
    Platform::GameObject* tile = Platform::Instantiate(prefab, &canvas().transform());
    ASSERT_NE(tile, nullptr);
    const Platform::RectTransform* rect = tile->rectTransform();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta, glm::vec2(240.0f, 200.0f));
    ASSERT_NE(tile->transform().Find("Label"), nullptr);
    Frame(6);
    // Sampled at unrelated moments, so a loop's period cannot hide the motion.
    std::vector<std::vector<float>> samples;
    // The 0.0 step gives the baseline, so four samples make three comparisons. They lie 0, 0.45,
    // 1.15 and 2.45 seconds after the warm-up frames.
    for (double seconds : {0.0, 0.45, 0.7, 1.3}) {
      StepSeconds(seconds);
      samples.emplace_back();
      Fingerprint(tile->transform(), samples.back());
    }
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i)
      changes += samples[i] != samples[i - 1] ? 1 : 0;
    EXPECT_EQ(changes, 3) << "something in the tile moves between every two samples";
    EXPECT_EQ(log.Problems(), std::vector<std::string>{});
    Platform::Destroy(tile);
    Frame();
  }
}

}  // namespace
