/*
 * Lists the classes of one script module for the type registry. The compression and string
 * functions are bound directly by pointer; the AES pair goes through lambdas, with StringOrEmpty
 * turning the incoming value into text and TextOf turning the optional result back into a value,
 * so that nil works in both directions.
 */
#include "host/util/CoreUtilsTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"
#include "host/util/CompressUtil.h"
#include "host/util/CryptUtils.h"
#include "host/util/StringUtils.h"
#include "host/util/TrackSO.h"

namespace Core::Utils {
namespace {

constexpr const char* kModule = "Core.Utils";

// Scripts may pass nil as the text; nil comes back for empty or missing text.
engine::Value TextOf(const std::optional<std::string>& text) {
  return text ? engine::Value(*text) : engine::Value();
}
// The view points into v's own string, so it must not outlive v. A value in which Get finds no
// string reads as empty text.
std::string_view StringOrEmpty(const engine::Value& v) {
  const std::string* s = v.Get<std::string>();
  return s != nullptr ? std::string_view(*s) : std::string_view();
}

}  // namespace

void RegisterCoreUtilsTypes(engine::TypeRegistry& r) {
  r.Class<CryptUtils>(kModule, "CryptUtils")
      .Constructor<>()
      .Static<[](const engine::Value& text, std::string_view key) {
        // Empty text returns before the key is looked at, so nil text gives nil even with a key of
        // the wrong length.
        return TextOf(CryptUtils::AESEncrypt(StringOrEmpty(text), key));
      }>("AESEncrypt", {.doc = "Base64 of AES-CBC/PKCS#7 of the text; nil for empty text"})
      .Static<[](const engine::Value& text, std::string_view key) {
        return TextOf(CryptUtils::AESDecrypt(StringOrEmpty(text), key));
      }>("AESDecrypt", {.doc = "Reverses AESEncrypt"});
  r.Class<CompressUtil>(kModule, "CompressUtil")
      .Constructor<>()
      .Static<&CompressUtil::CompressString>("CompressString", {.doc = "Base64 of the gzip of the text"})
      .Static<&CompressUtil::DecompressString>("DecompressString", {.doc = "Reverses CompressString"});
  r.Class<StringUtils>(kModule, "StringUtils")
      .Constructor<>()
      .Static<&StringUtils::UTF8ToUTF16>("UTF8ToUTF16")
      .Static<&StringUtils::UTF16ToUTF8>("UTF16ToUTF8")
      .Static<&StringUtils::dataToUInt64>("dataToUInt64", {.doc = "First 8 bytes, little-endian, in decimal"})
      .Static<&StringUtils::dataToInt64>("dataToInt64", {.doc = "First 8 bytes, little-endian, signed"});
  // Only the three-argument constructor is registered, so a script supplies the values when it
  // creates one.
  r.Class<TrackContent>(kModule, "TrackContent", {.isRecord = true})
      .Constructor<std::int32_t, std::string_view, std::string_view>()
      .Field<&TrackContent::user_id>("user_id", {.serialized = true})
      .Field<&TrackContent::time>("time", {.serialized = true})
      .Field<&TrackContent::_event>("_event", {.serialized = true});
  // Instance has a getter and a setter that take no object, so it belongs to the class and not to
  // one TrackSO.
  r.Class<TrackSO>(kModule, "TrackSO")
      .Constructor<>()
      .Method<&TrackSO::AddData>("AddData")
      .Method<&TrackSO::ClearData>("ClearData")
      .Field<&TrackSO::list>("list", {.serialized = true})
      .Field<&TrackSO::isSelected>("isSelected", {.serialized = true})
      .Property<[] { return TrackSO::Instance(); }, [](TrackSO* v) { TrackSO::SetInstance(v); }>("Instance");
}

}  // namespace Core::Utils
