#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/io/Image.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

namespace engine {

// A texture whose RGBA8 pixels live in memory. Texel coordinates start at
// the bottom-left corner (y grows upwards, as sprite rectangles do); the
// pixels are kept in file order (top row first), see image().
//
// Writes (SetPixel, LoadImage) count as uploaded once Apply() is called:
// revision() tells renderers that cache the texture to refresh it.
class Texture2D : public Texture {
  ENGINE_OBJECT(Texture2D, Texture)

 public:
  Texture2D() = default;
  // Transparent black; empty when either side is not positive.
  Texture2D(int width, int height);
  explicit Texture2D(Image image);

  // Pixels are readable until Apply(true) drops the readable copy.
  bool isReadable() const noexcept { return readable_; }

  // Out-of-range coordinates wrap by wrapMode. An unreadable or empty
  // texture logs an error and answers transparent black.
  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  // Out-of-range writes are ignored; unreadable textures log an error.
  void SetPixel(int x, int y, const Color& color);
  void SetPixel32(int x, int y, Color32 color);
  // Bottom row first, left to right.
  std::vector<Color32> GetPixels32() const;
  // Needs exactly width * height colours (bottom row first); false otherwise.
  bool SetPixels32(std::span<const Color32> colors);

  // Copies `source` (pixels of RenderTexture::active(), or of the screen
  // when none is active; from the bottom-left) to (destX, destY) of this
  // texture; the parts outside this texture are cut off. Call Apply to
  // publish. False (with an error line) when nothing could be read.
  bool ReadPixels(const Rect& source, int destX, int destY);

  // Publishes pending writes; with makeNoLongerReadable the pixels stop
  // being readable from then on (reads and writes log errors).
  void Apply(bool makeNoLongerReadable = false);
  std::uint64_t revision() const noexcept { return revision_; }

  // Replaces size and pixels with the decoded PNG or JPEG and applies it.
  // Malformed data answers false and leaves the texture as it was.
  bool LoadImage(std::span<const std::uint8_t> bytes);
  // PNG bytes of the pixels; empty (with an error line) when the texture is
  // empty or not readable.
  std::vector<std::uint8_t> EncodeToPNG() const;

  // The pixels in file order (row 0 is the top), for renderers and copies.
  const Image& image() const noexcept { return image_; }

 private:
  bool CheckReadable() const;
  // Row in image_ of texel row y (y = 0 is the bottom).
  int ImageRow(int y) const noexcept { return height() - 1 - y; }

  Image image_;
  std::vector<std::uint8_t> readBuffer_;  // reused by ReadPixels
  bool readable_ = true;
  std::uint64_t revision_ = 0;
};

}  // namespace engine
