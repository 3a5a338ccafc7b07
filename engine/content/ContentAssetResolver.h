#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/BundleAssetResolver.h"
#include "engine/reflect/DataAsset.h"

namespace engine {

// Resolves `{"asset": ...}` references of documents against the bundle they
// came from: images as BundleAssetResolver does, and besides them data asset
// documents (clips, controllers, override controllers, ...) and audio clips
// of the same bundle, by entry path. One resolver serves one top-level
// decode, so every reference to an entry answers the same object: an
// override controller's `originalClip` is its base controller's own clip,
// which is how overrides find the clips they replace.
class ContentAssetResolver : public BundleAssetResolver {
 public:
  // How deep documents may refer to documents (a chain of overrides).
  static constexpr std::size_t kMaxDepth = 16;

  explicit ContentAssetResolver(const ContentBundle& bundle) : BundleAssetResolver(bundle), bundle_(bundle) {}

  Ref<Object> Resolve(std::string_view address, TypeId expected, std::string& error) override;

  // The data asset document at `entry`, named `name` unless it names itself,
  // its own references resolved by this resolver. Refuses a document that
  // refers back to itself, directly or through others.
  Ref<DataAsset> LoadDocument(const std::string& entry, std::string_view name, std::string& error);

 private:
  enum class Kind { Image, Document, Audio };
  static Kind KindOf(std::string_view entry, TypeId expected);

  const ContentBundle& bundle_;
  std::map<std::string, Ref<Object>, std::less<>> loaded_;
  std::vector<std::string> loading_;  // documents being read, outermost first
};

}  // namespace engine
