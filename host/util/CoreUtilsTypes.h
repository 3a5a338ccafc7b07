#pragma once

namespace engine {
class TypeRegistry;
}

namespace Core::Utils {

// Script-visible classes of module Core.Utils that live in host/util:
// CryptUtils, CompressUtil, StringUtils, TrackContent, TrackSO.
void RegisterCoreUtilsTypes(engine::TypeRegistry& registry);

}  // namespace Core::Utils
