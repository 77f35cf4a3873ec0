/*
 * Builds textures from a size, a colour or PNG bytes, and sprites on top of them. Loading a sprite
 * file loads its texture, wraps it in a sprite that covers the whole image and then applies the
 * optional settings stored beside the picture. A null result passes up that chain, so an image
 * that cannot be decoded gives no sprite.
 */
#include "platform/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/serialize/Json.h"

namespace Platform {
namespace {

// An unreadable file gives no bytes, so its failure shows up in FromPng as a decoding error.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  const auto text = Files::ReadFile(file);
  return text ? std::vector<uint8_t>(text->begin(), text->end()) : std::vector<uint8_t>{};
}

}  // namespace

// Sizes below 1 become 1, which leaves GetPixel a pixel to clamp to: (0, 5) gives a 1x5 texture of
// 20 bytes. The buffer size uses width_ and height_, so they must stay declared before pixels_.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

// With a size of 0 or less the loops write nothing, and the result is one transparent black pixel.
std::shared_ptr<Texture2D> Texture2D::Solid(glm::u8vec4 color, int size) {
  auto texture = std::make_shared<Texture2D>(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x)
      texture->SetPixel(x, y, color);
  }
  texture->name = "solid";
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::FromPng(const std::vector<uint8_t>& bytes,
                                              const std::string& what) {
  int w = 0, h = 0, channels = 0;
  // Flipped so that row 0 is the bottom row, as texture coordinates expect.
  stbi_set_flip_vertically_on_load_thread(1);
  // The last argument makes stb deliver four channels whatever the file has, which the copy below
  // relies on.
  stbi_uc* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (data == nullptr) {
    Log::Error("Texture " + what + " is not a readable PNG: " + stbi_failure_reason());
    return nullptr;
  }
  // Filling pixels_ directly leaves version_ at 1, which already differs from the initial
  // gpuVersion of 0.
  auto texture = std::make_shared<Texture2D>(w, h);
  std::copy(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4,
            texture->pixels_.begin());
  stbi_image_free(data);
  texture->name = what;
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::filesystem::path& file,
                                               const std::string& resourcePath) {
  return FromPng(ReadBytes(file), resourcePath);
}

// A position outside the texture is ignored and does not raise the version, so it causes no new
// upload.
void Texture2D::SetPixel(int x, int y, glm::u8vec4 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return;
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  pixels_[i] = color.r;
  pixels_[i + 1] = color.g;
  pixels_[i + 2] = color.b;
  pixels_[i + 3] = color.a;
  ++version_;
}

// Positions outside read the nearest edge pixel: in a 4x4 texture (-1, 9) gives (0, 3).
glm::u8vec4 Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture) {
  if (!texture)
    return nullptr;
  auto sprite = std::make_shared<Sprite>();
  // Name and size are read before the move below empties the pointer.
  sprite->name = texture->name;
  sprite->rect = {0.0f, 0.0f, static_cast<float>(texture->width()),
                  static_cast<float>(texture->height())};
  sprite->texture = std::move(texture);
  return sprite;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path& file,
                                         const std::string& resourcePath) {
  auto sprite = FromTexture(Texture2D::LoadFile(file, resourcePath));
  if (!sprite)
    return nullptr;
  // The suffix follows the full file name, so "ball.png" is described by "ball.png.meta.json".
  const auto metaFile = std::filesystem::path(file.string() + ".meta.json");
  std::error_code ec;
  if (std::filesystem::exists(metaFile, ec)) {
    if (auto meta = ReadJsonFile(metaFile, metaFile.string())) {
      JsonReader reader(*meta, resourcePath);
      reader("border", sprite->border);
      reader("pivot", sprite->pivot);
      reader("pixelsPerUnit", sprite->pixelsPerUnit);
    }
  }
  return sprite;
}

}  // namespace Platform
