/*
 * Works in two phases that share states_: MakeQuad turns each renderer into a world-space quad
 * with packed tint and a state index, then Add turns quads, taken in draw order, into vertices and
 * batches. A frame runs BeginQuads, the MakeQuad calls, Clear, then the Add calls. Quad::state is
 * only an index into states_, so quads made before a BeginQuads must not be added after it.
 */
#include "engine/render/SpriteBatcher.h"

#include <algorithm>

#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// One channel to a byte, rounded to nearest (a tint needs no half-to-even).
std::uint32_t Byte(float channel) {
  // Clamping first keeps the result within 0..255, so a channel cannot spill into its neighbour's
  // bits in Pack. A channel of 0.5 gives 127.5 + 0.5 and so 128.
  const float clamped = channel < 0.0f ? 0.0f : channel > 1.0f ? 1.0f : channel;
  return static_cast<std::uint32_t>(clamped * 255.0f + 0.5f);
}

// Red lands in the lowest byte, the order SpriteVertex::color expects: opaque red packs to
// 0xFF0000FF.
std::uint32_t Pack(const Color& color) {
  return Byte(color.r) | Byte(color.g) << 8 | Byte(color.b) << 16 | Byte(color.a) << 24;
}

// The quad lies in the local z = 0 plane, so the matrix's third column drops out; the bottom row
// is not used, which takes the matrix to be affine.
Vector3 Apply(const Matrix4x4& m, float x, float y) {
  return {m.m00 * x + m.m01 * y + m.m03, m.m10 * x + m.m11 * y + m.m13, m.m20 * x + m.m21 * y + m.m23};
}

// A "_MainTex" in the property block wins over the sprite's own texture. The sprite is
// dereferenced unchecked, so MakeQuad's null test has to come first.
const Texture* MainTexture(const SpriteRenderer& renderer) {
  if (const MaterialPropertyBlock* block = renderer.propertyBlock())
    if (const Texture* texture = block->GetTexture("_MainTex")) return texture;
  return renderer.sprite()->texture();
}

// Fills only what decides whether quads can share a batch; Add sets firstQuad and quadCount when
// it opens one.
DrawBatch StateOf(const SpriteRenderer& renderer) {
  DrawBatch state;
  state.texture = MainTexture(renderer);
  const Material* material = renderer.sharedMaterial();
  state.material = material;
  state.shader = material != nullptr ? material->shader() : Shader::spriteDefault();
  state.properties = renderer.propertyBlock();
  state.maskInteraction = renderer.maskInteraction();
  return state;
}

}  // namespace

void SpriteBatcher::BeginQuads() {
  states_.clear();
  lastState_ = 0;
}

std::uint32_t SpriteBatcher::Intern(const DrawBatch& state) {
  // Quads keep a small index instead of the state, so the walk in draw order
  // reads less; a short search keeps the table small.
  constexpr std::size_t kSearched = 16;
  // Neighbouring renderers often look alike, so the last answer is tried before the table.
  if (!states_.empty() && states_[lastState_].SharesStateWith(state)) return lastState_;
  const std::size_t searched = std::min(states_.size(), kSearched);
  // Only the first 16 entries are searched, so a later state may be stored twice. That costs no
  // batches, because Add also compares states by content.
  for (std::size_t i = 0; i < searched; ++i)
    if (states_[i].SharesStateWith(state)) return lastState_ = static_cast<std::uint32_t>(i);
  states_.push_back(state);
  return lastState_ = static_cast<std::uint32_t>(states_.size() - 1);
}

bool SpriteBatcher::MakeQuad(const SpriteRenderer& renderer, const Matrix4x4& localToWorld, Quad& quad) {
  const Sprite* sprite = renderer.sprite();
  // Returns before anything is written, so on false the quad still holds whatever it held before.
  if (sprite == nullptr || sprite->texture() == nullptr) return false;
  const Texture2D& texture = *sprite->texture();
  const Rect& rect = sprite->textureRect();
  float width, height;
  if (renderer.drawMode() == SpriteDrawMode::Simple) {
    // A 64-pixel-wide rect at 32 pixels per unit is 2 units wide; with a pivot of 0.5, x then runs
    // from -1 to 1.
    width = rect.width / sprite->pixelsPerUnit();
    height = rect.height / sprite->pixelsPerUnit();
  } else {
    width = renderer.size().x;
    height = renderer.size().y;
  }
  float x0 = -sprite->pivot().x * width, x1 = x0 + width;
  float y0 = -sprite->pivot().y * height, y1 = y0 + height;
  // Mirroring about the pivot (the origin) swaps and negates the edges; the
  // corners keep their texture corners, so the picture mirrors too.
  if (renderer.flipX()) x0 = -x0, x1 = -x1;
  if (renderer.flipY()) y0 = -y0, y1 = -y1;
  quad.corners[0] = Apply(localToWorld, x0, y0);
  quad.corners[1] = Apply(localToWorld, x1, y0);
  quad.corners[2] = Apply(localToWorld, x1, y1);
  quad.corners[3] = Apply(localToWorld, x0, y1);
  // Textures are uploaded bottom row first, so v runs up like texel y.
  const float invW = 1.0f / static_cast<float>(texture.width());
  const float invH = 1.0f / static_cast<float>(texture.height());
  // Texture coordinates are fractions of the sprite's own texture, even when the property block
  // supplies another one to draw. A rect at x = 32, 32 wide, in a 128-wide texture gives u from
  // 0.25 to 0.5.
  quad.u0 = rect.x * invW;
  quad.u1 = (rect.x + rect.width) * invW;
  quad.v0 = rect.y * invH;
  quad.v1 = (rect.y + rect.height) * invH;
  quad.color = Pack(renderer.color());
  quad.state = Intern(StateOf(renderer));
  return true;
}

// batchState_ keeps its old value here; Add tests for an empty batch list before it trusts that
// index.
void SpriteBatcher::Clear() {
  vertices_.clear();
  batches_.clear();
}

void SpriteBatcher::Add(const Quad& quad) {
  const Vector3* c = quad.corners;
  const std::size_t at = vertices_.size();
  vertices_.resize(at + 4);
  SpriteVertex* v = &vertices_[at];
  v[0] = {c[0].x, c[0].y, c[0].z, quad.u0, quad.v0, quad.color};
  v[1] = {c[1].x, c[1].y, c[1].z, quad.u1, quad.v0, quad.color};
  v[2] = {c[2].x, c[2].y, c[2].z, quad.u1, quad.v1, quad.color};
  v[3] = {c[3].x, c[3].y, c[3].z, quad.u0, quad.v1, quad.color};
  // Equal indices settle the common case cheaply; the comparison by content catches equal states
  // that Intern stored under two indices. Only the latest batch is considered, since joining an
  // earlier one would change the draw order.
  if (!batches_.empty() && (quad.state == batchState_ || batches_.back().SharesStateWith(states_[quad.state]))) {
    ++batches_.back().quadCount;
    batchState_ = quad.state;
    return;
  }
  batchState_ = quad.state;
  DrawBatch batch = states_[quad.state];
  // The new quad's vertices are already in the stream, hence the minus one: with 12 vertices there
  // are 3 quads, and this one is number 2.
  batch.firstQuad = static_cast<std::uint32_t>(vertices_.size() / 4 - 1);
  batch.quadCount = 1;
  batches_.push_back(batch);
}

}  // namespace engine
