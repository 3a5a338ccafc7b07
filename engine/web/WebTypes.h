#pragma once

namespace engine {

class TypeRegistry;

// Registers engine/web for scripts (module "Engine"): WebRequest, the
// WebRequestAsyncOperation it sends, the WebRequestResult enumeration,
// WebForm, CertificateHandler and the download handlers (DownloadHandler,
// DownloadHandlerBuffer, DownloadHandlerFile, DownloadHandlerTexture).
void RegisterWebTypes(TypeRegistry& registry);

// EnsureRenderTypesRegistered() (textures, engine types), then
// RegisterWebTypes into TypeRegistry::Global() once, then seals.
void EnsureWebTypesRegistered();

}  // namespace engine
