#pragma once

#include "engine/core/Object.h"

namespace engine {

// How a texture is sampled between texels.
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

// What coordinates outside 0..size-1 read.
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

// Base of every picture the renderers draw: size and sampling settings.
class Texture : public Object {
  ENGINE_OBJECT(Texture, Object)

 public:
  Texture() = default;
  // Frees what the render device made for the texture.
  ~Texture() override;

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }

  FilterMode filterMode() const noexcept { return filterMode_; }
  void setFilterMode(FilterMode mode) noexcept { filterMode_ = mode; }
  TextureWrapMode wrapMode() const noexcept { return wrapMode_; }
  void setWrapMode(TextureWrapMode mode) noexcept { wrapMode_ = mode; }

  // Maps a texel coordinate outside 0..size-1 back inside by the wrap mode;
  // -1 only for an empty texture.
  static int WrapCoordinate(int coordinate, int size, TextureWrapMode mode) noexcept;

 protected:
  void SetSize(int width, int height) noexcept {
    width_ = width;
    height_ = height;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
};

}  // namespace engine
