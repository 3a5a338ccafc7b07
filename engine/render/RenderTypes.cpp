/*
 * Describes the rendering classes, enums and camera notices to the type registry, so that scripts
 * can call them and the marked properties can be serialized. EnsureRenderTypesRegistered is the
 * entry point: it registers the engine's core types, then has RegisterRenderTypes run one helper
 * per group on the global registry, and finally seals it and logs the problems reported. Small
 * lambdas stand in where a C++ signature does not suit a script call, mostly to choose an overload
 * or to turn a raw pointer into a Ref. CameraEvents joins the camera's C++ notices to the
 * functions that scripts assign.
 */
#include "engine/render/RenderTypes.h"

#include <span>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Each class and enum below is registered under this one module name, so changing it moves all of
// them together.
constexpr const char* kModule = "Engine";

// Names and numbers are spelled out by hand, so an enumerator added in C++ stays unknown to the
// registry until it is listed here too. The numbers have to agree with the C++ enumerators.
void RegisterEnums(TypeRegistry& r) {
  r.Enum<FilterMode>(kModule, "FilterMode", {{"Point", 0}, {"Bilinear", 1}, {"Trilinear", 2}});
  r.Enum<TextureWrapMode>(kModule, "TextureWrapMode", {{"Repeat", 0}, {"Clamp", 1}, {"Mirror", 2}, {"MirrorOnce", 3}});
  r.Enum<SpriteMaskInteraction>(kModule, "SpriteMaskInteraction",
                                {{"None", 0}, {"VisibleInsideMask", 1}, {"VisibleOutsideMask", 2}});
  r.Enum<SpriteDrawMode>(kModule, "SpriteDrawMode", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}});
}

// Properties given only a getter, such as width and height, are read-only to scripts; a second
// function makes them writable. The serialized flag is set separately, on the properties that are
// to be saved.
void RegisterTextures(TypeRegistry& r) {
  // Size, filter and wrap mode are described once, on the base class, and are not repeated for
  // Texture2D or RenderTexture below.
  r.Class<Texture>(kModule, "Texture")
      .Property<&Texture::width>("width")
      .Property<&Texture::height>("height")
      .Property<&Texture::filterMode, &Texture::setFilterMode>("filterMode", {.serialized = true})
      .Property<&Texture::wrapMode, &Texture::setWrapMode>("wrapMode", {.serialized = true});

  // Apply is registered three times under one name, with no, one and two arguments. C++ default
  // arguments are not part of a function's type, so each shorter form needs an entry of its own.
  r.Class<Texture2D>(kModule, "Texture2D")
      .Constructor<int, int>({.doc = "A width x height texture of transparent black"})
      .Property<&Texture2D::isReadable>("isReadable")
      .Method<&Texture2D::GetPixel>("GetPixel", {.doc = "Texel colour; (0, 0) is the bottom-left corner"})
      .Method<&Texture2D::SetPixel>("SetPixel")
      .Method<[](Texture2D& t) { t.Apply(); }>("Apply", {.doc = "Publishes pixel writes"})
      .Method<[](Texture2D& t, bool updateMipmaps) {
        (void)updateMipmaps;  // no mipmaps are kept
        // The same call as the form without arguments, so passing true or false for updateMipmaps
        // makes no difference.
        t.Apply();
      }>("Apply")
      .Method<[](Texture2D& t, bool updateMipmaps, bool makeNoLongerReadable) {
        (void)updateMipmaps;
        // Passing true gives up the CPU copy of the pixels once the device has uploaded them, so a
        // script should finish its pixel reads and writes before this call.
        t.Apply(makeNoLongerReadable);
      }>("Apply")
      .Method<[](Texture2D& t, std::span<const std::uint8_t> bytes) { return t.LoadImage(bytes); }>(
          "LoadImage", {.doc = "Replaces the pixels with a decoded PNG or JPEG; false on bad data"})
      .Method<&Texture2D::EncodeToPNG>("EncodeToPNG")
      .Method<&Texture2D::ReadPixels>(
          "ReadPixels", {.doc = "Copies a rect of the active render texture (or the screen) to (x, y); then Apply"});

  // The two-argument form leaves the depth to the C++ default of 24. With three arguments the
  // depth is rounded up to a supported size, so a script that asks for 20 reads back 24 from the
  // depth property.
  r.Class<RenderTexture>(kModule, "RenderTexture")
      .Constructor<int, int>({.doc = "A width x height target with a 24-bit depth buffer"})
      .Constructor<int, int, int>({.doc = "A width x height target; depth bits 0, 16, 24 or 32"})
      .Property<&RenderTexture::depth>("depth");

  // No constructor and no setters are registered: scripts get a sprite from Create or from an
  // atlas and cannot alter it through these properties. Create has three forms, for the same
  // reason as Apply above: pixels per unit and border may be left out.
  r.Class<Sprite>(kModule, "Sprite")
      .Property<&Sprite::texture>("texture")
      .Property<&Sprite::rect>("rect")
      .Property<&Sprite::textureRect>("textureRect")
      .Property<&Sprite::pivot>("pivot", {.doc = "Normalised to the rect: (0.5, 0.5) is its centre"})
      .Property<&Sprite::pixelsPerUnit>("pixelsPerUnit")
      .Property<&Sprite::border>("border")
      .Property<&Sprite::packed>("packed")
      .Property<&Sprite::bounds>("bounds", {.doc = "Local bounds in units, pivot at the origin"})
      .Static<[](Texture2D* t, const Rect& rect, const Vector2& pivot) {
        // Scripts pass a plain pointer while Create takes a counted reference, so the Ref is made
        // here. It holds the texture for at least the length of the call.
        return Sprite::Create(Ref<Texture2D>(t), rect, pivot);
      }>("Create", {.doc = "A sprite of texels `rect` of the texture; nil when the rect does not fit"})
      .Static<[](Texture2D* t, const Rect& rect, const Vector2& pivot, float ppu) {
        return Sprite::Create(Ref<Texture2D>(t), rect, pivot, ppu);
      }>("Create")
      .Static<[](Texture2D* t, const Rect& rect, const Vector2& pivot, float ppu, const Vector4& border) {
        return Sprite::Create(Ref<Texture2D>(t), rect, pivot, ppu, border);
      }>("Create");

  // Read-only as well. GetSprite hands out the atlas's own sprite, so two requests for one name
  // give the same object and comparing them by identity works.
  r.Class<SpriteAtlas>(kModule, "SpriteAtlas")
      .Property<&SpriteAtlas::tag>("tag", {.doc = "The atlas's name, which its sprites and requests use"})
      .Property<&SpriteAtlas::spriteCount>("spriteCount")
      .Method<&SpriteAtlas::GetSprite>("GetSprite",
                                       {.doc = "The sprite of that name (shared, not a copy); nil when none"})
      .Method<&SpriteAtlas::GetSprites>("GetSprites", {.doc = "Every sprite, in the atlas's order"})
      .Method<&SpriteAtlas::CanBindTo>("CanBindTo", {.doc = "Whether the sprite is one of this atlas's sprites"});
}

// Registers the shader lookup and the two holders of named values. Material and
// MaterialPropertyBlock offer the same getters and setters, so a property method added to one
// usually belongs in the other list too.
void RegisterMaterial(TypeRegistry& r) {
  // Find answers nil for an unknown name, whereas a material naming that same shader falls back to
  // the standard sprite shader when it draws.
  r.Class<Shader>(kModule, "Shader")
      .Static<[](std::string_view name) { return Shader::Find(name); }>("Find",
                                                                        {.doc = "The shader of that name; nil when none"});

  // SetTexture needs a lambda because the C++ method takes a Ref and scripts pass a plain pointer.
  // A null texture is stored as an entry rather than removing the name, so HasProperty stays true
  // until Clear.
  r.Class<MaterialPropertyBlock>(kModule, "MaterialPropertyBlock")
      .Constructor<>()
      .Property<&MaterialPropertyBlock::isEmpty>("isEmpty")
      .Method<&MaterialPropertyBlock::Clear>("Clear")
      .Method<&MaterialPropertyBlock::HasProperty>("HasProperty")
      .Method<&MaterialPropertyBlock::GetFloat>("GetFloat")
      .Method<&MaterialPropertyBlock::SetFloat>("SetFloat")
      .Method<&MaterialPropertyBlock::GetInt>("GetInt")
      .Method<&MaterialPropertyBlock::SetInt>("SetInt")
      .Method<&MaterialPropertyBlock::GetVector>("GetVector")
      .Method<&MaterialPropertyBlock::SetVector>("SetVector")
      .Method<&MaterialPropertyBlock::GetColor>("GetColor")
      .Method<&MaterialPropertyBlock::SetColor>("SetColor")
      .Method<&MaterialPropertyBlock::GetTexture>("GetTexture")
      .Method<[](MaterialPropertyBlock& b, std::string_view name, Texture* t) { b.SetTexture(name, Ref<Texture>(t)); }>(
          "SetTexture");

  // Only shaderName is marked serialized; color and the values set by name are not. When "_Color"
  // is unset, the color property reads white but GetColor("_Color") reads transparent black.
  r.Class<Material>(kModule, "Material")
      .Constructor<>()
      .Constructor<std::string>({.doc = "A material for the named shader"})
      .Property<&Material::shaderName, &Material::setShaderName>("shaderName", {.serialized = true})
      .Property<&Material::color, &Material::setColor>("color")
      .Method<&Material::HasProperty>("HasProperty")
      .Method<&Material::GetFloat>("GetFloat")
      .Method<&Material::SetFloat>("SetFloat")
      .Method<&Material::GetInt>("GetInt")
      .Method<&Material::SetInt>("SetInt")
      .Method<&Material::GetVector>("GetVector")
      .Method<&Material::SetVector>("SetVector")
      .Method<&Material::GetColor>("GetColor")
      .Method<&Material::SetColor>("SetColor")
      .Method<&Material::GetTexture>("GetTexture")
      .Method<[](Material& m, std::string_view name, Texture* t) { m.SetTexture(name, Ref<Texture>(t)); }>(
          "SetTexture");
}

// Registers the renderer base class first, then the sprite, mask and particle classes with the
// properties particular to them.
void RegisterRenderers(TypeRegistry& r) {
  // The sorting layer can be set by id or by name, but only the name is marked serialized, so
  // saved data does not depend on the id. The material property has no setter; a script assigns
  // through sharedMaterial instead.
  r.Class<Renderer>(kModule, "Renderer")
      .Property<&Renderer::enabled, &Renderer::setEnabled>("enabled", {.serialized = true})
      .Property<&Renderer::isVisible>("isVisible")
      .Property<&Renderer::sortingLayerID, &Renderer::setSortingLayerID>("sortingLayerID")
      .Property<&Renderer::sortingLayerName, [](Renderer& rr, std::string_view n) { rr.setSortingLayerName(n); }>(
          "sortingLayerName", {.doc = "Unknown names select \"Default\"", .serialized = true})
      .Property<&Renderer::sortingOrder, &Renderer::setSortingOrder>(
          "sortingOrder", {.doc = "Order within the layer, clamped to -32768..32767", .serialized = true})
      .Property<&Renderer::sharedMaterial, &Renderer::setSharedMaterial>("sharedMaterial")
      .Property<&Renderer::material>("material", {.doc = "This renderer's own copy of its material"})
      .Property<&Renderer::bounds>("bounds", {.doc = "World-space bounds"})
      .Method<&Renderer::HasPropertyBlock>("HasPropertyBlock")
      .Method<[](Renderer& rr, MaterialPropertyBlock* block) { rr.SetPropertyBlock(block); }>(
          "SetPropertyBlock", {.doc = "Copies the block's values onto this renderer; nil clears them"})
      .Method<[](Renderer& rr, MaterialPropertyBlock* out) {
        // The C++ method takes a reference, so a null pointer has to be stopped here; the call
        // then does nothing. SetPropertyBlock above passes null on instead, because there it means
        // clearing the block.
        if (out != nullptr) rr.GetPropertyBlock(*out);
      }>("GetPropertyBlock", {.doc = "Copies this renderer's block values into `out`"});

  // Each property here is both writable and serialized, so a sprite renderer's own settings can be
  // restored from saved data.
  r.Class<SpriteRenderer>(kModule, "SpriteRenderer")
      .Property<&SpriteRenderer::sprite, &SpriteRenderer::setSprite>("sprite", {.serialized = true})
      .Property<&SpriteRenderer::color, &SpriteRenderer::setColor>("color", {.serialized = true})
      .Property<&SpriteRenderer::flipX, &SpriteRenderer::setFlipX>("flipX", {.serialized = true})
      .Property<&SpriteRenderer::flipY, &SpriteRenderer::setFlipY>("flipY", {.serialized = true})
      .Property<&SpriteRenderer::maskInteraction, &SpriteRenderer::setMaskInteraction>("maskInteraction",
                                                                                        {.serialized = true})
      .Property<&SpriteRenderer::drawMode, &SpriteRenderer::setDrawMode>("drawMode", {.serialized = true})
      .Property<&SpriteRenderer::size, &SpriteRenderer::setSize>("size", {.serialized = true});

  // The custom range is described by a front and a back end, each a layer plus an order. Unlike a
  // renderer's own sorting layer, which is saved by name, these layers are saved by id.
  r.Class<SpriteMask>(kModule, "SpriteMask")
      .Property<&SpriteMask::sprite, &SpriteMask::setSprite>("sprite", {.serialized = true})
      .Property<&SpriteMask::alphaCutoff, &SpriteMask::setAlphaCutoff>("alphaCutoff", {.serialized = true})
      .Property<&SpriteMask::isCustomRangeActive, &SpriteMask::setIsCustomRangeActive>("isCustomRangeActive",
                                                                                        {.serialized = true})
      .Property<&SpriteMask::frontSortingLayerID, &SpriteMask::setFrontSortingLayerID>("frontSortingLayerID",
                                                                                        {.serialized = true})
      .Property<&SpriteMask::frontSortingOrder, &SpriteMask::setFrontSortingOrder>("frontSortingOrder",
                                                                                    {.serialized = true})
      .Property<&SpriteMask::backSortingLayerID, &SpriteMask::setBackSortingLayerID>("backSortingLayerID",
                                                                                      {.serialized = true})
      .Property<&SpriteMask::backSortingOrder, &SpriteMask::setBackSortingOrder>("backSortingOrder",
                                                                                  {.serialized = true});

  // Adds the fudge alone; the sorting layer and order are described on Renderer.
  r.Class<ParticleSystemRenderer>(kModule, "ParticleSystemRenderer")
      .Property<&ParticleSystemRenderer::sortingFudge, &ParticleSystemRenderer::setSortingFudge>(
          "sortingFudge", {.serialized = true});
}

void RegisterSortingLayer(TypeRegistry& r) {
  // A static class: its functions and its layerNames property work without an instance. The two
  // lookups by name go through lambdas so that the registry sees a string_view parameter.
  r.StaticClass<SortingLayer>(kModule, "SortingLayer", "The project's sorting layers")
      .Static<[](std::string_view name) { return SortingLayer::NameToID(name); }>(
          "NameToID", {.doc = "0 (Default) for an unknown name"})
      .Static<&SortingLayer::IDToName>("IDToName", {.doc = "\"\" for an unknown id"})
      .Static<&SortingLayer::GetLayerValueFromID>("GetLayerValueFromID")
      .Static<[](std::string_view name) { return SortingLayer::GetLayerValueFromName(name); }>(
          "GetLayerValueFromName")
      .Static<&SortingLayer::IsValid>("IsValid")
      .Property<[]() {
        // Builds a new list on each read, so a script that changes the list does not change the
        // layers, and one that needs it often should keep its own copy.
        std::vector<std::string> names;
        for (const SortingLayer& layer : SortingLayer::layers()) names.push_back(layer.name);
        return names;
      }>("layerNames", {.doc = "Layer names in drawing order"});
}

// The script holders of Camera's render notices: one Lua function each,
// replaced by assigning, released by assigning nil.
struct CameraEvents {
  // These are static because the camera notices are global rather than per camera; the camera
  // concerned arrives as the argument. Each holds a single function, so a second script that
  // assigns to one replaces the first script's function.
  static inline Callback<void(Camera*)> onPreCull;
  static inline Callback<void(Camera*)> onPreRender;
  static inline Callback<void(Camera*)> onPostRender;

  // Links the C++ notices to the holders above. The lambdas capture nothing and read the holder
  // when the notice fires, so a function assigned later is used without adding a listener again.
  static void Forward() {
    // RegisterRenderTypes may be called for more than one registry, but the camera notices are
    // shared by the whole process. Without this flag a second registration would add the listeners
    // again, and one notice would call the script function twice.
    static bool done = false;
    if (done) return;
    done = true;
    Camera::onPreCull().Add([](Camera* c) { onPreCull(c); });
    Camera::onPreRender().Add([](Camera* c) { onPreRender(c); });
    Camera::onPostRender().Add([](Camera* c) { onPostRender(c); });
  }
};

// Registers the clear flags, the camera itself and the callback type that its notices use.
void RegisterCamera(TypeRegistry& r) {
  // Numbering starts at 1 here, unlike the enums above, so 0 names no clear mode.
  r.Enum<CameraClearFlags>(kModule, "CameraClearFlags",
                           {{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
  // What is saved is the settings, not what follows from them: rect is serialized while pixelRect,
  // aspect and the matrices are not. The target texture is not marked serialized either. The
  // notice fields point at the CameraEvents holders, so a script's assignment leaves the listeners
  // added from C++ in place.
  r.Class<Camera>(kModule, "Camera")
      .Property<&Camera::orthographic, &Camera::setOrthographic>("orthographic", {.serialized = true})
      .Property<&Camera::orthographicSize, &Camera::setOrthographicSize>(
          "orthographicSize", {.doc = "Half the view's height in world units", .serialized = true})
      .Property<&Camera::fieldOfView, &Camera::setFieldOfView>(
          "fieldOfView", {.doc = "Vertical, in degrees (0.00001..179)", .serialized = true})
      .Property<&Camera::nearClipPlane, &Camera::setNearClipPlane>("nearClipPlane", {.serialized = true})
      .Property<&Camera::farClipPlane, &Camera::setFarClipPlane>("farClipPlane", {.serialized = true})
      .Property<&Camera::depth, &Camera::setDepth>("depth", {.doc = "Draw order: lower renders first",
                                                             .serialized = true})
      .Property<&Camera::cullingMask, &Camera::setCullingMask>("cullingMask",
                                                               {.doc = "Layers drawn, a bit per layer",
                                                                .serialized = true})
      .Property<&Camera::backgroundColor, &Camera::setBackgroundColor>("backgroundColor", {.serialized = true})
      .Property<&Camera::clearFlags, &Camera::setClearFlags>("clearFlags", {.serialized = true})
      .Property<&Camera::rect, &Camera::setRect>("rect", {.doc = "Normalised viewport, (0, 0, 1, 1) whole screen",
                                                          .serialized = true})
      .Property<&Camera::pixelRect, &Camera::setPixelRect>("pixelRect", {.doc = "The viewport in the target's pixels"})
      .Property<&Camera::targetTexture, &Camera::setTargetTexture>(
          "targetTexture", {.doc = "The render texture drawn into; nil draws to the screen"})
      .Method<&Camera::Render>("Render", {.doc = "Draws this camera once, now, with its notices"})
      .Property<&Camera::pixelWidth>("pixelWidth")
      .Property<&Camera::pixelHeight>("pixelHeight")
      .Property<&Camera::aspect, &Camera::setAspect>("aspect",
                                                     {.doc = "Width / height; the pixel rect's unless set"})
      .Method<&Camera::ResetAspect>("ResetAspect")
      .Property<&Camera::worldToCameraMatrix>("worldToCameraMatrix")
      .Property<&Camera::cameraToWorldMatrix>("cameraToWorldMatrix")
      .Property<&Camera::projectionMatrix>("projectionMatrix")
      .Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint",
                                           {.doc = "Pixels from the bottom-left; z: world units ahead"})
      .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint", {.doc = "The point z units ahead"})
      .Method<&Camera::WorldToViewportPoint>("WorldToViewportPoint")
      .Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
      .Method<&Camera::ScreenToViewportPoint>("ScreenToViewportPoint")
      .Method<&Camera::ViewportToScreenPoint>("ViewportToScreenPoint")
      .Property<&Camera::main>("main", {.doc = "The first enabled camera tagged \"MainCamera\""})
      .Property<&Camera::allCameras>("allCameras", {.doc = "Enabled cameras by ascending depth"})
      .Property<&Camera::allCamerasCount>("allCamerasCount")
      .Property<&Camera::current>("current", {.doc = "The camera being rendered; nil otherwise"})
      .Field<&CameraEvents::onPreCull>("onPreCull", {.doc = "fn(camera) before each camera culls"})
      .Field<&CameraEvents::onPreRender>("onPreRender", {.doc = "fn(camera) before each camera draws"})
      .Field<&CameraEvents::onPostRender>("onPostRender", {.doc = "fn(camera) after each camera drew"})
      .CallbackType<void(Camera*)>("CameraCallback");
  // Runs on every registration, but hooks the notices only the first time.
  CameraEvents::Forward();
}

}  // namespace

// Fills whichever registry it is given, but neither registers the core engine types nor seals the
// result; EnsureRenderTypesRegistered does both for the global one. A new group of render types
// needs its helper called from here.
void RegisterRenderTypes(TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterTextures(registry);
  RegisterMaterial(registry);
  RegisterRenderers(registry);
  RegisterSortingLayer(registry);
  RegisterCamera(registry);
}

void EnsureRenderTypesRegistered() {
  // Initialising a function-local static runs the lambda once, even when several threads arrive
  // together; the others wait until it has finished. The core types go in first, so they are
  // present when the render types are added.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    RegisterRenderTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Stands outside the once block, so every call seals the registry and logs the problems it
  // returns. The loop only reports them: the caller gets no result and has to look in the log.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
