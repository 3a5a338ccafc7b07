/*
 * Reads, writes and replaces a texture's CPU-side pixels. Texel rows count from the bottom while
 * image_ stores the top row first, so pixel access goes through ImageRow. CheckReadable guards the
 * pixel calls, except LoadImage, which brings new pixels. Writes change only image_; Apply and
 * LoadImage raise the revision that shows renderers there is something new.
 */
#include "engine/render/Texture2D.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderDevice.h"
#include "engine/math/RectInt.h"
#include "engine/render/RenderTexture.h"

namespace engine {

Texture2D::Texture2D(int width, int height) : image_(width, height) { SetSize(image_.width(), image_.height()); }

Texture2D::Texture2D(Image image) : image_(std::move(image)) { SetSize(image_.width(), image_.height()); }

bool Texture2D::CheckReadable() const {
  if (readable_) return true;
  Debug::LogError("Texture '" + name() + "' is not readable: its pixels were released by Apply(true).");
  return false;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  // The empty test must come before wrapping, because WrapCoordinate answers -1 for a size of
  // zero.
  if (!CheckReadable() || image_.empty()) return {};
  const int wx = WrapCoordinate(x, width(), wrapMode());
  const int wy = WrapCoordinate(y, height(), wrapMode());
  // Wrapping works on texel rows, and the flip to file order comes last: in a texture 4 high, y =
  // 0 is image row 3.
  const Image::Rgba p = image_.GetPixel(wx, ImageRow(wy));
  return {p.r, p.g, p.b, p.a};
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y); }

void Texture2D::SetPixel32(int x, int y, Color32 color) {
  if (!CheckReadable()) return;
  // Unlike reads, writes do not wrap. ReadPixels relies on this to cut off what falls outside the
  // texture.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  image_.SetPixel(x, ImageRow(y), {color.r, color.g, color.b, color.a});
}

void Texture2D::SetPixel(int x, int y, const Color& color) { SetPixel32(x, y, Color32(color)); }

std::vector<Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out;
  if (!CheckReadable()) return out;
  // Widened before multiplying, so the count is not computed in int.
  out.reserve(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()));
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x) {
      const Image::Rgba p = image_.GetPixel(x, ImageRow(y));
      out.push_back({p.r, p.g, p.b, p.a});
    }
  return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> colors) {
  if (!CheckReadable()) return false;
  // Checked before the first write, so a wrong count leaves the pixels untouched.
  if (colors.size() != static_cast<std::size_t>(width()) * static_cast<std::size_t>(height())) {
    Debug::LogError("Texture2D.SetPixels32: expected " + std::to_string(width() * height()) + " colours, got " +
                    std::to_string(colors.size()));
    return false;
  }
  std::size_t i = 0;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x, ++i) image_.SetPixel(x, ImageRow(y), {colors[i].r, colors[i].g, colors[i].b, colors[i].a});
  return true;
}

void Texture2D::Apply(bool makeNoLongerReadable) {
  // Rises on every call, even if no pixel changed, so needless calls can cost renderers a refresh.
  ++revision_;
  if (makeNoLongerReadable && readable_) {
    // Renderers keep what they uploaded; the CPU copy goes, as on devices.
    RenderDevice::current().KeepUploaded(*this);
    readable_ = false;
    // Comes after KeepUploaded, which is handed the texture while its pixels are still there.
    // SetSize is not called, so width() and height() keep their values and sprite texture
    // coordinates still work out.
    image_ = Image();
  }
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
  if (!CheckReadable()) return false;
  // The source may have fractional edges; position and size are each rounded to whole pixels, and
  // a size that rounds to zero reads nothing.
  const RectInt rect(Mathf::RoundToInt(source.x), Mathf::RoundToInt(source.y), Mathf::RoundToInt(source.width),
                     Mathf::RoundToInt(source.height));
  if (rect.width <= 0 || rect.height <= 0) return false;
  std::vector<std::uint8_t>& rgba = readBuffer_;
  if (!RenderDevice::current().ReadPixels(RenderTexture::active(), rect, rgba)) {
    Debug::LogError("Texture2D.ReadPixels: nothing to read from " +
                    std::string(RenderTexture::active() != nullptr ? "the active render texture" : "the screen") +
                    " at (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                    std::to_string(rect.width) + ", " + std::to_string(rect.height) + ")");
    return false;
  }
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x) {
      // The buffer is read as tightly packed rows of 4 bytes a pixel, with row 0 going to destY,
      // the lowest row written. In a rect 10 wide, x = 3, y = 2 starts at byte (2 * 10 + 3) * 4 =
      // 92.
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * rect.width + x) * 4];
      SetPixel32(destX + x, destY + y, {p[0], p[1], p[2], p[3]});
    }
  return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
  // Decoded into a local first, so image_, size and revision change only on success.
  Image decoded = Image::Decode(bytes);
  if (decoded.empty()) return false;
  image_ = std::move(decoded);
  SetSize(image_.width(), image_.height());
  // A texture whose pixels were released by Apply(true) becomes readable again here, since it now
  // has a fresh CPU copy.
  readable_ = true;
  ++revision_;
  return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  if (!CheckReadable()) return {};
  return image_.EncodePng();
}

}  // namespace engine
