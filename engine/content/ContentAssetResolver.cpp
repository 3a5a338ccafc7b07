/*
 * Turns an asset reference into an object from one bundle. Resolve picks a kind, leaves images to
 * the base class, and decodes audio and documents itself, remembering them by entry path.
 * LoadDocument passes this resolver to the document loader, so nested references come back through
 * Resolve; loading_ tracks that recursion and stops loops.
 */
#include "engine/content/ContentAssetResolver.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/content/AssetDecoders.h"
#include "engine/content/AudioClipDecoder.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

ContentAssetResolver::Kind ContentAssetResolver::KindOf(std::string_view entry, TypeId expected) {
  // A specific expected type outranks the file name: with AudioClip expected, even "a.json" is
  // treated as audio. Types that are neither data assets nor audio clips fall to Image.
  if (expected != kNoType && expected != Object::StaticTypeId()) {
    if (TypeIds::IsA(expected, DataAsset::StaticTypeId())) return Kind::Document;
    if (TypeIds::IsA(expected, AudioClip::StaticTypeId())) return Kind::Audio;
    return Kind::Image;
  }
  // A field of any object type: the file name tells.
  if (entry.ends_with(".json")) return Kind::Document;
  if (entry.ends_with(".wav") || entry.ends_with(".ogg")) return Kind::Audio;
  return Kind::Image;
}

Ref<Object> ContentAssetResolver::Resolve(std::string_view address, TypeId expected, std::string& error) {
  const std::string entry = AssetDecoders::EntryPath(address);
  const Kind kind = KindOf(entry, expected);
  if (kind == Kind::Image) return BundleAssetResolver::Resolve(address, expected, error);
  if (const auto found = loaded_.find(entry); found != loaded_.end()) return found->second;
  if (kind == Kind::Document) return LoadDocument(entry, entry, error);
  std::vector<std::uint8_t> bytes;
  if (!bundle_.Read(entry, bytes, error)) return nullptr;
  Ref<AudioClip> clip = AudioClipDecoder::FromBytes(entry, bytes, entry, error);
  // Only successes are remembered, so a failed entry is tried again on the next reference.
  if (clip) loaded_[entry] = clip;
  return clip;
}

Ref<DataAsset> ContentAssetResolver::LoadDocument(const std::string& entry, std::string_view name, std::string& error) {
  // If a.json refers to b.json and that back to a.json, the error shows "a.json -> b.json ->
  // a.json".
  if (std::find(loading_.begin(), loading_.end(), entry) != loading_.end()) {
    std::string chain;
    for (const std::string& outer : loading_) chain += outer + " -> ";
    error = "document refers back to itself: " + chain + entry;
    return nullptr;
  }
  // The outermost document counts too: with 16 being read, a 17th is refused.
  if (loading_.size() >= kMaxDepth) {
    error = "documents refer to documents more than " + std::to_string(kMaxDepth) + " deep";
    return nullptr;
  }
  std::string text;
  if (!bundle_.ReadText(entry, text, error)) return nullptr;
  // Pushed only after the text was read, so the early returns above have nothing to pop.
  loading_.push_back(entry);
  DocumentLoader loader(TypeRegistry::Global(), this);
  Ref<DataAsset> asset = loader.LoadDataAsset(name, text, &error);
  loading_.pop_back();
  // Remembered only once complete, so a half-read document is never handed out and a reference
  // back to it is caught by loading_.
  if (asset) loaded_[entry] = asset;
  return asset;
}

}  // namespace engine
