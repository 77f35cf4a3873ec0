// Draws the running world once a frame: every enabled camera by depth (its meshes, lines and
// particles, then the world-space and camera canvases it shows), then the overlay canvases by
// sorting order. GlRenderer draws with OpenGL into the window; NullRenderer serves headless
// runs and draws nothing. Game code never needs to know which one runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Platform {

class World;
class Window;

/// RGBA8 pixels, rows from the bottom up.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return rgba.empty(); }
  /// (0, 0) is the bottom-left pixel; transparent black outside.
  glm::u8vec4 At(int x, int y) const;
};

/// Seconds a frame spent in each pass; filled only while pass timing is on (each pass then
/// waits for the GPU, so the figures add up to a slower frame than one drawn without it).
struct RenderPassTimes {
  double clear = 0.0;        // the frame's and the cameras' clears
  double uiBuild = 0.0;      // canvases laying out and building their lists (CPU only)
  double opaque = 0.0;       // opaque meshes
  double transparent = 0.0;  // blended meshes
  double effects = 0.0;      // lines and particles
  double cameraUi = 0.0;     // world and camera canvases, with their model stages
  double overlay = 0.0;      // overlay canvases, with their model stages
  double present = 0.0;      // the copy to the window
};

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int64_t triangles = 0;
  /// Mesh renderers left out because they lay outside every camera's view.
  int culled = 0;
  RenderPassTimes passes;
};

/// What this renderer's GPU copies hold, in bytes (the driver's own memory is not in it).
struct RenderMemory {
  int64_t textures = 0;     // images and sprites
  int64_t fontAtlases = 0;  // glyph atlases
  int64_t meshes = 0;       // vertex and index buffers
  int textureCount = 0, fontAtlasCount = 0, meshCount = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(World& world) = 0;
  /// The last frame drawn; empty when there is none (and always for NullRenderer).
  virtual PixelBuffer ReadPixels() = 0;
  /// Waits for the GPU to finish drawing (benchmarks, screenshots).
  virtual void Finish() {}
  virtual RenderStats stats() const { return {}; }
  /// Times every pass of the frames that follow (benchmarks only: it waits for the GPU).
  virtual void SetPassTiming(bool) {}
  virtual RenderMemory memory() const { return {}; }
  virtual std::string name() const = 0;
  /// Graphics memory in MB when the driver tells it; 0 when it does not.
  virtual int64_t graphicsMemoryMB() const { return 0; }

  /// Writes the last frame as a PNG; false and a logged reason when there is no frame or the
  /// file cannot be written. The same frame always gives the same bytes.
  bool SaveScreenshot(const std::filesystem::path& path);

  /// Draws the world again at `superSize` times the screen's size in each direction, off
  /// screen, and returns the pixels; the screen, its canvases and the window are as before
  /// afterwards. The canvases are laid out for the larger screen, so the interface scales with
  /// it. Empty, with `error` set, when this renderer draws nothing or cannot draw that large.
  PixelBuffer Capture(World& world, int superSize, std::string* error = nullptr);

 protected:
  /// One frame of the world into an off-screen target of `size` pixels, read back; the screen
  /// is already set to that size. Empty (with `error`) when it cannot be done.
  virtual PixelBuffer RenderOffscreen(World& world, glm::ivec2 size, std::string* error) = 0;
};

class NullRenderer final : public Renderer {
 public:
  void Render(World&) override {}
  PixelBuffer ReadPixels() override { return {}; }
  std::string name() const override { return "null"; }

 protected:
  PixelBuffer RenderOffscreen(World&, glm::ivec2, std::string* error) override {
    *error = "nothing is drawn in this run (no window and no off-screen context)";
    return {};
  }
};

/// A GL renderer (3.3 core or ES 3.0, as the window's context is) drawing into that context;
/// none (with `error` set) when the context lacks what it needs. Destroy it before the window.
std::unique_ptr<Renderer> CreateGlRenderer(Window& window, std::string* error = nullptr);

}  // namespace Platform
