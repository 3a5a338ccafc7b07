/*
 * Describes the web request classes to the script type registry, so that Lua can build, send and
 * inspect requests. Registration is split into forms, handlers and requests, and each part adds
 * classes, enums and member bindings to the registry it is given. Small lambdas adapt C++
 * signatures where a script value does not fit directly, for instance raw pointers to Ref, string
 * views to paths and empty error text to nil. EnsureWebTypesRegistered is the entry point for the
 * global registry: render types go first, the web types are added once, and the registry is then
 * sealed.
 */
#include "engine/web/WebTypes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/web/CertificateHandler.h"
#include "engine/web/DownloadHandler.h"
#include "engine/web/DownloadHandlerBuffer.h"
#include "engine/web/DownloadHandlerFile.h"
#include "engine/web/DownloadHandlerTexture.h"
#include "engine/web/ScriptWebForm.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestAsyncOperation.h"

namespace engine {
namespace {

// Module name passed with every class and enum registered below; changing it moves all of them for
// scripts at once.
constexpr const char* kModule = "Engine";

// No error crosses as nil, so `if request.error then` works.
Value TextOrNil(const std::string& text) { return text.empty() ? Value() : Value(text); }

// The enum numbers are written out by hand, so a change to WebRequestResult has to be repeated
// here. AddField is bound twice under one name, for a string and for an integer value.
void RegisterForms(TypeRegistry& r) {
  r.Enum<WebRequestResult>(kModule, "WebRequestResult",
                           {{"InProgress", 0}, {"Success", 1}, {"ConnectionError", 2}, {"ProtocolError", 3},
                            {"DataProcessingError", 4}});
  r.Class<ScriptWebForm>(kModule, "WebForm")
      .Constructor<>()
      .Method<[](ScriptWebForm& f, std::string name, std::string value) {
        f.form().AddField(std::move(name), std::move(value));
      }>("AddField")
      .Method<[](ScriptWebForm& f, std::string name, std::int64_t value) {
        // std::int64_t is long on some platforms and long long on others; the cast gives AddField
        // the same argument type on each of them.
        f.form().AddField(std::move(name), static_cast<long long>(value));
      }>("AddField", {.doc = "Integers are sent as decimal text"});
  r.Class<CertificateHandler>(kModule, "CertificateHandler")
      .Constructor<>()
      .Method<[](CertificateHandler& c, std::string_view pem) { return c.AddTrustedCertificatePem(pem); }>(
          "AddTrustedCertificatePem", {.doc = "Trusts more CA roots for this handler's requests; never fewer checks"})
      .Method<[](CertificateHandler& c, std::string_view path) {
        // Scripts pass the path as text, and the lambda turns it into a filesystem path before the
        // call.
        return c.AddTrustedCertificateFile(std::filesystem::path(path));
      }>("AddTrustedCertificateFile");
}

// The base class gets no constructor, so scripts can construct only the three concrete kinds that
// follow it. Its four properties have getters and no setters.
void RegisterHandlers(TypeRegistry& r) {
  r.Class<DownloadHandler>(kModule, "DownloadHandler")
      .Property<[](const DownloadHandler& h) { return h.text(); }>("text")
      .Property<[](const DownloadHandler& h) { return h.data(); }>("data", {.doc = "The bytes as a Lua string"})
      .Property<&DownloadHandler::isDone>("isDone")
      .Property<[](const DownloadHandler& h) { return TextOrNil(h.error()); }>(
          "error", {.doc = "Why the handler rejected the data; nil when it did not"});
  r.Class<DownloadHandlerBuffer>(kModule, "DownloadHandlerBuffer").Constructor<>();
  // Construction goes through a function because the script's string must first become a
  // filesystem path; MakeRef then creates the object with that path. The path itself has no
  // setter, while syncToDisk can be read and written.
  r.Class<DownloadHandlerFile>(kModule, "DownloadHandlerFile")
      .ConstructorFn<[](std::string_view path) { return MakeRef<DownloadHandlerFile>(std::filesystem::path(path)); }>(
          {.doc = "Streams to path; the file appears only after a successful transfer"})
      .Property<[](const DownloadHandlerFile& h) { return h.path().string(); }>("path")
      .Property<&DownloadHandlerFile::syncToDisk, &DownloadHandlerFile::setSyncToDisk>("syncToDisk");
  r.Class<DownloadHandlerTexture>(kModule, "DownloadHandlerTexture")
      .Constructor<>()
      .Constructor<bool>()
      .Property<&DownloadHandlerTexture::texture>("texture", {.doc = "nil until a successful transfer decoded"});
}

// Holds the members a script sets up on a request: each property here has both a getter and a
// setter. It takes the builder by reference, so the members land on the WebRequest entry opened in
// RegisterRequests.
void RegisterRequestSettings(ClassBuilder<WebRequest>& c) {
  c.Property<&WebRequest::url, &WebRequest::setUrl>("url")
      .Property<&WebRequest::method, &WebRequest::setMethod>("method")
      .Property<&WebRequest::timeout, &WebRequest::setTimeout>("timeout", {.doc = "Seconds, 0 = none"})
      .Property<&WebRequest::useHttpContinue, &WebRequest::setUseHttpContinue>("useHttpContinue")
      .Property<&WebRequest::redirectLimit, &WebRequest::setRedirectLimit>("redirectLimit")
      .Property<&WebRequest::downloadHandler, [](WebRequest& w, DownloadHandler* h) {
        // The script side delivers a raw pointer while the setter takes a Ref, so the handler is
        // wrapped here before it is handed over.
        w.setDownloadHandler(Ref<DownloadHandler>(h));
      }>("downloadHandler")
      .Property<&WebRequest::certificateHandler, [](WebRequest& w, CertificateHandler* h) {
        w.setCertificateHandler(Ref<CertificateHandler>(h));
      }>("certificateHandler")
      .Method<&WebRequest::SetRequestHeader>("SetRequestHeader")
      .Method<&WebRequest::GetRequestHeader>("GetRequestHeader");
}

// Each property here has a getter alone, so scripts can read the outcome and progress but not
// assign them.
void RegisterRequestResults(ClassBuilder<WebRequest>& c) {
  c.Property<&WebRequest::isSent>("isSent")
      .Property<&WebRequest::isDone>("isDone")
      .Property<&WebRequest::result>("result")
      .Property<[](const WebRequest& w) { return TextOrNil(w.error()); }>("error", {.doc = "nil when none"})
      .Property<&WebRequest::isNetworkError>("isNetworkError")
      .Property<&WebRequest::isHttpError>("isHttpError")
      .Property<&WebRequest::responseCode>("responseCode", {.doc = "Last HTTP status; 0 for files"})
      .Property<&WebRequest::downloadProgress>("downloadProgress", {.doc = "0 to 1; 0 while the length is unknown"})
      .Property<&WebRequest::downloadedBytes>("downloadedBytes")
      .Property<&WebRequest::uploadProgress>("uploadProgress")
      .Property<&WebRequest::uploadedBytes>("uploadedBytes")
      .Method<&WebRequest::GetResponseHeader>("GetResponseHeader", {.doc = "Case-insensitive; \"\" when absent"});
}

// The operation class is registered before WebRequest, whose SendWebRequest is bound further down.
// Static factories that share a name are told apart by their parameters: GetTexture takes a url
// with or without the readable flag, and Post takes either a form or a body with its content type.
void RegisterRequests(TypeRegistry& r) {
  r.Class<WebRequestAsyncOperation>(kModule, "WebRequestAsyncOperation")
      .Property<&WebRequestAsyncOperation::webRequest>("webRequest");
  // The builder is kept in a variable because two helper functions go on adding members to this
  // same class entry.
  ClassBuilder<WebRequest> c = r.Class<WebRequest>(kModule, "WebRequest");
  c.Constructor<>()
      .Constructor<std::string, std::string>({.doc = "url, method"})
      .Static<[](std::string url) { return WebRequest::Get(std::move(url)); }>("Get")
      .Static<[](std::string url) { return WebRequest::GetTexture(std::move(url)); }>("GetTexture")
      .Static<[](std::string url, bool readable) { return WebRequest::GetTexture(std::move(url), readable); }>(
          "GetTexture")
      .Static<[](std::string url, ScriptWebForm* form) {
        // A null form is replaced by an empty WebForm, so the pointer is not dereferenced and the
        // request still goes out as a form post.
        return WebRequest::Post(std::move(url), form != nullptr ? form->form() : WebForm());
      }>("Post", {.doc = "Form fields, url-encoded; nil posts no fields"})
      .Static<[](std::string url, std::string body, std::string contentType) {
        return WebRequest::Post(std::move(url), std::move(body), std::move(contentType));
      }>("Post")
      .Method<&WebRequest::SendWebRequest>("SendWebRequest", {.doc = "Routine.Operation(op) waits for it"})
      .Method<&WebRequest::WaitForCompletion>("WaitForCompletion", {.doc = "Blocks until done; answers result"})
      .Method<&WebRequest::Abort>("Abort")
      .Method<&WebRequest::Dispose>("Dispose", {.doc = "Aborts a running transfer and drops the handlers"});
  RegisterRequestSettings(c);
  RegisterRequestResults(c);
}

}  // namespace

void RegisterWebTypes(TypeRegistry& registry) {
  RegisterForms(registry);
  RegisterHandlers(registry);
  RegisterRequests(registry);
}

// Can be called repeatedly: the web types are added on the first call alone, while the render step
// and the seal run on each call.
void EnsureWebTypesRegistered() {
  EnsureRenderTypesRegistered();
  // The initializer of a function-local static runs once, even when threads arrive together, so
  // the classes are not registered twice. Its value has no use beyond that.
  static const bool once = [] {
    RegisterWebTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Seal returns its findings as text; they are logged and the program carries on.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
