/*
 * Holds RGBA pixels in one byte vector and converts them from and to image files with the stb
 * libraries. Load reads the bytes through File and hands them to Decode, which checks the header
 * before it decodes; SavePng goes the other way through EncodePng. An empty image or byte vector
 * is the failure signal between these steps. Pixel access relies on the vector holding exactly
 * width * height * 4 bytes.
 */
#include "engine/io/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <string>

#include "engine/io/File.h"
#include "engine/core/Debug.h"

namespace engine {
namespace {

constexpr int kChannels = 4;
// Decoding larger pictures is refused: a hostile header must not make us
// allocate gigabytes.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// stb passes context back untouched; here it is the output vector of EncodePng. Appending works
// for any number of chunks.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Image::Image(int width, int height) {
  if (width <= 0 || height <= 0) return;
  width_ = width;
  height_ = height;
  // The sides are widened before multiplying because 50000 x 50000 x 4 does not fit a 32-bit int.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels, 0);
}

Image::Rgba Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  // Rows are stored back to back: in an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) *
  // 4 = 92.
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * kChannels;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Image::SetPixel(int x, int y, Rgba color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * kChannels;
  pixels_[i] = color.r;
  pixels_[i + 1] = color.g;
  pixels_[i + 2] = color.b;
  pixels_[i + 3] = color.a;
}

void Image::FlipVertically() {
  const std::size_t row = static_cast<std::size_t>(width_) * kChannels;
  // With 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays. An empty image starts with bottom at
  // -1 and skips the loop.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels_.begin() + top * row, pixels_.begin() + (top + 1) * row,
                     pixels_.begin() + bottom * row);
  }
}

Image Image::Decode(std::span<const std::uint8_t> bytes) {
  // stb takes the length as an int, so larger input must be refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    Debug::LogError("Image.Decode: no image data");
    return {};
  }
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels)) {
    Debug::LogError(std::string("Image.Decode: not a readable image (") + stbi_failure_reason() + ")");
    return {};
  }
  // The header alone gave these sides, so nothing large is allocated yet. 8192 x 8192 is exactly
  // the limit and passes; 8193 x 8192 is refused.
  if (static_cast<long long>(width) * height > kMaxPixels) {
    Debug::LogError("Image.Decode: image too large (" + std::to_string(width) + "x" +
                 std::to_string(height) + ")");
    return {};
  }
  // Asking for kChannels makes stb expand grey or RGB data to RGBA; channels receives the file's
  // own count and is not used.
  stbi_uc* decoded = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, kChannels);
  if (decoded == nullptr) {
    Debug::LogError(std::string("Image.Decode: damaged image (") + stbi_failure_reason() + ")");
    return {};
  }
  Image image;
  image.width_ = width;
  image.height_ = height;
  image.pixels_.assign(decoded, decoded + static_cast<std::size_t>(width) * height * kChannels);
  // The buffer belongs to stb and goes back to it once the pixels are copied.
  stbi_image_free(decoded);
  return image;
}

Image Image::Load(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  if (!File::TryReadAllBytes(path, bytes)) return {};
  Image image = Decode(bytes);
  // Decode does not know the path, so this second line names the file.
  if (image.empty()) Debug::LogError("Image.Load: cannot decode '" + path.string() + "'");
  return image;
}

std::vector<std::uint8_t> Image::EncodePng() const {
  std::vector<std::uint8_t> out;
  if (empty()) {
    Debug::LogError("Image.EncodePng: the image is empty");
    return out;
  }
  const int stride = width_ * kChannels;
  if (!stbi_write_png_to_func(&AppendBytes, &out, width_, height_, kChannels, pixels_.data(), stride)) {
    Debug::LogError("Image.EncodePng: encoding failed");
    out.clear();
  }
  return out;
}

bool Image::SavePng(const std::filesystem::path& path) const {
  const std::vector<std::uint8_t> png = EncodePng();
  // A failed encode stops before the write, so an existing file keeps its content.
  return !png.empty() && File::WriteAllBytes(path, png);
}

}  // namespace engine
