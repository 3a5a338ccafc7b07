#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

// An RGBA8 picture in memory. Rows run top to bottom as stored in image
// files: pixel (0, 0) is the top-left corner; FlipVertically() turns it into
// bottom-left-first rows for texture uploads that want them.
class Image {
 public:
  Image() = default;
  // A width x height image filled with transparent black; an empty image when
  // either side is not positive.
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  // width * height * 4 bytes, R, G, B, A per pixel.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }

  struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
  };
  // Out-of-range coordinates read transparent black and write nothing.
  Rgba GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba color);
  void FlipVertically();

  // PNG or JPEG (also the other formats the decoder knows). Malformed or
  // truncated data logs an error and answers an empty image.
  static Image Decode(std::span<const std::uint8_t> bytes);
  static Image Load(const std::filesystem::path& path);

  // Empty (with an error line) for an empty image.
  std::vector<std::uint8_t> EncodePng() const;
  // Atomic write, as File::WriteAllBytes.
  bool SavePng(const std::filesystem::path& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
