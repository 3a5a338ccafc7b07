/*
 * Gives Lua static helpers that upload raw pixels to a texture and drive audio playables, checking
 * their targets before use.
 */
#include "host/luaservices/OtherUtil.h"

#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/Texture2D.h"

bool OtherUtil::SetPixelDataByte(engine::Texture2D* tex, std::span<const std::uint8_t> bs, int mipLevel) {
  if (tex == nullptr || !tex->IsAlive() || mipLevel != 0) return false;
  // Widened before multiplying, so a large texture cannot overflow int.
  const std::size_t count = static_cast<std::size_t>(tex->width()) * static_cast<std::size_t>(tex->height());
  // Four bytes per pixel: a 2 x 2 texture needs exactly 16.
  if (bs.size() != count * 4) {
    engine::Debug::LogError("SetPixelDataByte: expected " + std::to_string(count * 4) + " bytes, got " +
                            std::to_string(bs.size()));
    return false;
  }
  std::vector<engine::Color32> colors(count);
  // Pixel i takes bytes 4i to 4i + 3, so pixel 1 reads bytes 4 to 7.
  for (std::size_t i = 0; i < count; ++i) colors[i] = {bs[4 * i], bs[4 * i + 1], bs[4 * i + 2], bs[4 * i + 3]};
  if (!tex->SetPixels32(colors)) return false;
  tex->Apply();
  return true;
}

bool OtherUtil::SetSourcePlayable_Audio(engine::AudioPlayableOutput* output, engine::AudioClipPlayable* playable) {
  // A null playable is passed on, since it clears the routing.
  return output != nullptr && output->SetSourcePlayable(playable);
}

void OtherUtil::SetPlayalbeSpeed_Audio(engine::AudioClipPlayable* playable, double speed) {
  if (engine::IsAlive(playable)) playable->SetSpeed(speed);
}

void OtherUtil::SetPlayableTime_Audio(engine::AudioClipPlayable* playable, double time) {
  if (engine::IsAlive(playable)) playable->SetTime(time);
}
