/*
 * Builds sprites and works out their local boxes. Create checks its input before it allocates, so
 * a refused call returns null with no half-filled sprite behind it. CreateLateBound skips those
 * checks, since it has a tag and a name but no texture or rect yet. bounds() converts the rect to
 * world units and hands it to BoundsFor, which also takes sizes that don't come from a rect.
 */
#include "engine/render/Sprite.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"

namespace engine {
namespace {

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
         std::to_string(r.height) + ")";
}

}  // namespace

Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                           const Vector4& border) {
  if (!engine::IsAlive(texture.get())) {
    Debug::LogError("Sprite.Create: no texture");
    return nullptr;
  }
  // Comparisons with NaN are false, so without this test a NaN x or width would pass the range
  // checks below.
  const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                      std::isfinite(rect.height);
  if (!finite || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height())) {
    Debug::LogError("Sprite.Create: rect " + Describe(rect) + " is not inside the texture (" +
                    std::to_string(texture->width()) + " x " + std::to_string(texture->height()) + ")");
    return nullptr;
  }
  // The negated test refuses NaN as well as 0 and below; infinity needs the second test. bounds()
  // divides by this value.
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
    Debug::LogError("Sprite.Create: pixelsPerUnit must be above 0, got " + std::to_string(pixelsPerUnit));
    return nullptr;
  }
  Ref<Sprite> sprite = MakeRef<Sprite>();
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  sprite->pixelsPerUnit_ = pixelsPerUnit;
  sprite->border_ = border;
  return sprite;
}

Ref<Sprite> Sprite::CreateLateBound(std::string atlasTag, std::string spriteName) {
  Ref<Sprite> sprite = MakeRef<Sprite>();
  sprite->atlasTag_ = std::move(atlasTag);
  sprite->setName(std::move(spriteName));
  return sprite;
}

Bounds Sprite::BoundsFor(const Vector2& size, const Vector2& pivot) noexcept {
  // Size (2, 1) with pivot (0.5, 0) gives centre (0, 0.5): the box stands on the origin.
  const Vector3 center((0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0.0f);
  return Bounds(center, Vector3(size.x, size.y, 0.0f));
}

Bounds Sprite::bounds() const noexcept {
  return BoundsFor(Vector2(rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_), pivot_);
}

}  // namespace engine
