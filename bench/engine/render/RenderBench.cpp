// Sprite drawing: the host's CPU cost of a frame of 50,000 sprites from four
// atlases, 1% of them changing every frame (sort, batch, buffer upload, draw
// submission), against a minimal hand-written GL loop that draws the same
// quads in the same batches; and repairing the kept draw order against a
// full std::sort of the same keys.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/common/RunRecorder.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderOrder.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteDrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/HeadlessGraphics.h"

namespace {

using namespace engine;

constexpr int kSprites = 50000;
// 500 changes a frame. Slots are drawn with replacement, so the number of distinct sprites touched
// can be a little lower.
constexpr int kChangedPerFrame = kSprites / 100;
constexpr int kAtlases = 4;

// 50,000 sprites over a 1280 x 720 view. Sorting orders come in bands that
// each use one atlas, as tiles, props and characters do; one sprite in 500
// uses another atlas than its band's and so forces batch breaks.
struct Scene {
  // Declared first and so destroyed last: the sprites and the textures they hold go before the
  // graphics they may depend on.
  std::unique_ptr<gl::HeadlessGraphics> graphics;
  Camera* camera = nullptr;
  std::vector<SpriteRenderer*> renderers;
  std::vector<Ref<Sprite>> sprites[kAtlases];
  // A fixed seed gives the same scene and the same series of changes on every run with the same
  // standard library.
  std::mt19937 random{42};

  Scene() {
    Debug::SetConsoleOutput(false);
    Screen::SetResolution(1280, 720);
    graphics = std::make_unique<gl::HeadlessGraphics>();
    for (int a = 0; a < kAtlases; ++a) {
      Ref<Texture2D> atlas = MakeRef<Texture2D>(256, 256);
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
          atlas->SetPixel32(x, y, Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                          static_cast<std::uint8_t>(a * 60), 255));
      atlas->Apply();
      // An atlas of 256 x 256 holds 8 x 8 cells of 32 pixels. Cell 13 starts at x = (13 % 8) * 32
      // = 160 and y = (13 / 8) * 32 = 32.
      for (int cell = 0; cell < 64; ++cell)
        sprites[a].push_back(
            Sprite::Create(atlas, Rect((cell % 8) * 32.0f, (cell / 8) * 32.0f, 32, 32), {0.5f, 0.5f}, 100));
    }
    GameObject* eye = GameObject::Create("camera");
    eye->transform()->setPosition({0, 0, -10});
    camera = eye->AddComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(3.6f);
    camera->setEnabled(false);  // drawn through Render() only
    std::uniform_int_distribution<int> order(0, 999);
    for (int i = 0; i < kSprites; ++i) {
      auto* r = GameObject::Create("s")->AddComponent<SpriteRenderer>();
      const int o = order(random);
      const bool odd = i % 500 == 0;
      // Orders 0 to 999 form eight bands of 125, and the bands cycle through the four atlases:
      // order 300 is in band 2 and uses atlas 2, order 700 is in band 5 and uses atlas 1. The 100
      // odd sprites draw from all four atlases, so about a quarter of them land on their band's
      // own atlas anyway.
      const int atlas = odd ? static_cast<int>(random() % kAtlases) : (o / 125) % kAtlases;
      r->setSprite(sprites[atlas][random() % 64]);
      r->setSortingOrder(o);
      Place(*r);
      renderers.push_back(r);
    }
  }

  void Place(SpriteRenderer& r) {
    // The ranges keep sprite centres just inside the view: 3.4 against the orthographic size of
    // 3.6, and 6.2 against 3.6 * 1280 / 720 = 6.4. Depths of 0 to 5 all lie in front of the camera
    // at z = -10, and since z changes too, a move can alter the draw order within one sorting
    // order.
    std::uniform_real_distribution<float> x(-6.2f, 6.2f), y(-3.4f, 3.4f), z(0, 5);
    r.transform()->setPosition({x(random), y(random), z(random)});
  }

  // 1% of the sprites move; keeps the band (and so the atlas) of each.
  void ChangeOnePercent() {
    for (int k = 0; k < kChangedPerFrame; ++k) {
      SpriteRenderer& r = *renderers[random() % renderers.size()];
      Place(r);
      // Order 700 is in band 5, so its new order falls between 625 and 749. Changing the band
      // without changing the sprite would break the link between band and atlas and add batch
      // breaks with each frame.
      const int band = r.sortingOrder() / 125;
      r.setSortingOrder(band * 125 + static_cast<int>(random() % 125));
    }
  }
};

Scene& TheScene() {
  // Built on first use and shared by every benchmark that draws sprites, so the changes one of
  // them makes carry over into the next.
  static Scene scene;
  return scene;
}

void Finish(benchmark::State& state) {
  // Waits for the submitted drawing outside the timing. The measured time stays the cost of
  // submitting, while unfinished frames cannot pile up and slow a later iteration.
  state.PauseTiming();
  TheScene().graphics->device()->Finish();
  state.ResumeTiming();
}

void BM_HostSpriteFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.graphics->available()) {
    state.SkipWithError(scene.graphics->error().c_str());
    return;
  }
  // One frame before the loop keeps first-time work, such as ordering all the sprites from
  // nothing, out of the timing.
  scene.camera->Render();
  for (auto _ : state) {
    scene.ChangeOnePercent();
    scene.camera->Render();
    Finish(state);
  }
  // Read after the loop, so the counters describe the last frame drawn, not an average.
  const SpriteDrawList::Stats& stats = scene.camera->lastDrawList()->stats();
  state.counters["quads"] = static_cast<double>(stats.drawn);
  state.counters["drawCalls"] = static_cast<double>(stats.batches);
  state.counters["textureChanges"] = static_cast<double>(stats.textureChanges);
}

// The host's own share of a frame, without the driver: keys, order repair,
// culling, quads and batches.
void BM_HostSortAndBatch(benchmark::State& state) {
  Scene& scene = TheScene();
  SpriteDrawList list;
  // The camera does not move during the run, so one matrix serves every Build.
  const Matrix4x4 viewProjection = scene.camera->projectionMatrix() * scene.camera->worldToCameraMatrix();
  // The list is new and this Build has to take in all the sprites. The timed ones find an order
  // already there and only 1% changed.
  list.Build(*scene.camera, viewProjection);
  for (auto _ : state) {
    scene.ChangeOnePercent();
    list.Build(*scene.camera, viewProjection);
    benchmark::DoNotOptimize(list.batcher().vertices().data());
  }
  state.counters["drawCalls"] = static_cast<double>(list.stats().batches);
}

// The same quads in the same batches, straight from arrays: one program, a
// texture bind and a draw per batch, the vertices uploaded every frame.
void BM_RawGlSpriteFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.graphics->available()) {
    state.SkipWithError(scene.graphics->error().c_str());
    return;
  }
  scene.camera->Render();
  const SpriteBatcher& batcher = scene.camera->lastDrawList()->batcher();
  // Copies, so the loop below draws a fixed snapshot of the engine's frame: the same quads,
  // already sorted and batched. Its sprites do not change between frames, and sorting is no part
  // of its cost.
  const std::vector<SpriteVertex> vertices(batcher.vertices().begin(), batcher.vertices().end());
  const std::vector<DrawBatch> batches(batcher.batches().begin(), batcher.batches().end());

  const Shader& shader = *Shader::spriteDefault();
  auto compile = [](GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, shader.vertexSource()));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, shader.fragmentSource()));
  // Locations take effect only at linking, so they are bound before glLinkProgram. They must agree
  // with the attribute numbers 0, 1 and 2 set up below.
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_uv");
  glBindAttribLocation(program, 2, "a_color");
  glLinkProgram(program);
  std::vector<GLuint> textures(kAtlases);
  glGenTextures(kAtlases, textures.data());
  // Runs parallel to textures: the position of an engine texture here is the index of its GL copy
  // there.
  std::vector<const Texture*> atlasOf;
  for (int a = 0; a < kAtlases; ++a) {
    const Texture2D& t = *scene.sprites[a][0]->texture();
    atlasOf.push_back(&t);
    glBindTexture(GL_TEXTURE_2D, textures[a]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.image().pixels().data());
    // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this the
    // texture would be incomplete and would not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  std::vector<GLuint> batchTexture;
  // Looks up each batch's texture ahead of the loop, so the search is not timed.
  for (const DrawBatch& b : batches)
    batchTexture.push_back(textures[std::find(atlasOf.begin(), atlasOf.end(), b.texture) - atlasOf.begin()]);
  // Four vertices and six indices to a quad, as two triangles. Quad 2 gets 8, 9, 10 and 10, 11, 8.
  std::vector<std::uint32_t> indices(vertices.size() / 4 * 6);
  constexpr std::uint32_t kQuad[6] = {0, 1, 2, 2, 3, 0};
  for (std::uint32_t q = 0; q < vertices.size() / 4; ++q)
    for (int k = 0; k < 6; ++k) indices[q * 6 + k] = q * 4 + kQuad[k];
  GLuint vao, vbo, ibo, fbo, color;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  // The vertex array comes first because it records the index buffer binding and the attribute
  // layout that follow; the loop then needs neither set again.
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
  glEnableVertexAttribArray(1);
  // Byte offsets into SpriteVertex: the position's three floats take 12 bytes and the uv's two
  // floats 8 more, so the colour starts at 20. Its four bytes are normalised to the range 0 to 1.
  // A change to the layout of SpriteVertex has to be repeated here.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), reinterpret_cast<void*>(20));
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1280, 720, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  const Matrix4x4 viewProjection = scene.camera->projectionMatrix() * scene.camera->worldToCameraMatrix();
  glUseProgram(program);
  // Sent without transposing, so this relies on the sixteen floats lying one after another from
  // m00 in column order.
  glUniformMatrix4fv(glGetUniformLocation(program, "u_viewProjection"), 1, GL_FALSE, &viewProjection.m00);
  glUniform4f(glGetUniformLocation(program, "_Color"), 1, 1, 1, 1);
  glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, 1280, 720);
  const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex));
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    // Asking for new storage before the upload lets the driver hand out a fresh block, rather than
    // wait for the GPU to finish reading the last frame's vertices.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    for (std::size_t b = 0; b < batches.size(); ++b) {
      glBindTexture(GL_TEXTURE_2D, batchTexture[b]);
      // The offset is in bytes: six indices of four bytes are 24 for each quad, so a batch whose
      // first quad is 10 starts at byte 240.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batches[b].quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batches[b].firstQuad) * 24));
    }
    Finish(state);
  }
  state.counters["drawCalls"] = static_cast<double>(batches.size());
  glBindVertexArray(0);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &color);
  glDeleteTextures(kAtlases, textures.data());
  glDeleteProgram(program);
}

// Keys of 50,000 renderers, 1% of them changing between frames.
struct Keys {
  std::vector<SortKey> keys;
  // The fixed seed gives both ordering benchmarks the same starting keys and the same series of
  // changes.
  std::mt19937 random{7};
  Keys() : keys(kSprites) {
    for (std::uint32_t i = 0; i < keys.size(); ++i) keys[i] = Next(i);
  }
  SortKey Next(std::uint32_t tie) {
    // The tie value is the slot's own number, so two slots with equal layer, order and depth still
    // differ and the sorted order is unique.
    return SortKey::Make(static_cast<int>(random() % 4), static_cast<int>(random() % 1000),
                         static_cast<float>(random() % 5000) * 0.001f, tie);
  }
  void ChangeOnePercent() {
    for (int k = 0; k < kChangedPerFrame; ++k) {
      const std::uint32_t slot = random() % kSprites;
      keys[slot] = Next(slot);
    }
  }
};

void BM_RepairOrder(benchmark::State& state) {
  Keys keys;
  RenderOrder order;
  // The first Update, over all the keys, is left out of the timing; the timed ones begin from an
  // existing order.
  order.Update(keys.keys, true);
  for (auto _ : state) {
    keys.ChangeOnePercent();
    order.Update(keys.keys, false);
    benchmark::DoNotOptimize(order.order().data());
  }
}

void BM_StdSortOrder(benchmark::State& state) {
  Keys keys;
  std::vector<std::uint32_t> slots(kSprites);
  for (auto _ : state) {
    keys.ChangeOnePercent();
    // Starts again from slot order each time. Keeping the last result would hand std::sort an
    // almost sorted input and change what is compared. Changing the keys is timed here just as in
    // BM_RepairOrder, so both sides carry that cost.
    for (std::uint32_t i = 0; i < slots.size(); ++i) slots[i] = i;
    std::sort(slots.begin(), slots.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys.keys[a] < keys.keys[b]; });
    benchmark::DoNotOptimize(slots.data());
  }
}

BENCHMARK(BM_HostSpriteFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGlSpriteFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostSortAndBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSortOrder)->Unit(benchmark::kMicrosecond);

void PrintRatios(const bench::RunRecorder& reporter) {
  const double host = reporter.Nanoseconds("BM_HostSpriteFrame") / 1e6;
  const double raw = reporter.Nanoseconds("BM_RawGlSpriteFrame") / 1e6;
  std::printf("\n%-34s %10s %10s %8s %s\n", "row", "ms", "baseline", "ratio", "target");
  std::printf("%-34s %10.3f %10.3f %7.2fx %s\n", "sprite frame (host vs raw GL)", host, raw,
              reporter.Ratio("BM_HostSpriteFrame", "BM_RawGlSpriteFrame"), "<= 1.3x, < 4 ms");
  std::printf("%-34s %10.3f %10s %8s %s\n", "  of which sort and batch (no GL)", reporter.Nanoseconds("BM_HostSortAndBatch") / 1e6,
              "", "", "< 4 ms");
  // The slower side is named first here, the reverse of the sprite row, so a larger figure is
  // better: 2.0 ms against 0.2 ms reads as 10x.
  const double speedup = reporter.Ratio("BM_StdSortOrder", "BM_RepairOrder");
  std::printf("%-34s %10.3f %10.3f %7.2fx %s\n", "re-sort 1% of 50,000 (std::sort/repair)",
              reporter.Nanoseconds("BM_RepairOrder") / 1e6, reporter.Nanoseconds("BM_StdSortOrder") / 1e6, speedup,
              ">= 5x faster");
  std::printf("draw calls %.0f, texture changes forced by the order %.0f, quads %.0f\n",
              reporter.Counter("BM_HostSpriteFrame", "drawCalls"),
              reporter.Counter("BM_HostSpriteFrame", "textureChanges"), reporter.Counter("BM_HostSpriteFrame", "quads"));
}

}  // namespace

int main(int argc, char** argv) {
  bench::RunRecorder reporter;
  if (!reporter.RunAll(argc, argv)) return 1;
  PrintRatios(reporter);
  benchmark::Shutdown();
  // The static scene, if it was built, is destroyed only after main returns, so it outlives this
  // call.
  engine::Runtime::Shutdown();
  return 0;
}
