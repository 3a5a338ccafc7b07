#pragma once

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace Corvane {

// Registers the platform bridges for scripts: top module JavaInterface
// (with AndroidCallback), OCInterface, AdManager, CrashReportManager,
// ChoosePicture (with OpenFileName), the component SdkManager; module
// Core.Utils CallbackInterface. Into the global registry it first registers
// the tween library the callback bridge takes. Does not seal.
void RegisterBridgeTypes(engine::TypeRegistry& registry);

}  // namespace Corvane
