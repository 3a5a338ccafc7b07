/*
 * Disposing drops the held asset, so asset() gives null afterwards.
 */
#include "host/assets/BaseAssetAsyncLoader.h"

namespace VeViruzirudo {

void BaseAssetAsyncLoader::Dispose() { asset_ = nullptr; }

}  // namespace VeViruzirudo
