/*
 * Registers the utility service classes with the type registry so that Lua scripts can use them.
 * Members with a fixed signature are bound straight from their C++ pointers. Those that take a
 * variable number of arguments, accept nil or return a function go through hand-written thunks,
 * added with Raw. A thunk reads its arguments from ArgReader, calls the service and writes any
 * result to ResultWriter; on bad arguments it reports through Fail and returns false.
 * RegisterUtilityServiceTypes is the entry point and runs the per-class functions in turn.
 */
#include "host/luaservices/UtilityServiceTypes.h"

#include "engine/reflect/ArgReader.h"
#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Texture2D.h"
#include "host/luaservices/ApplicationFocus.h"
#include "host/luaservices/FileUtilsForLua.h"
#include "host/luaservices/KaFileUtil.h"
#include "host/luaservices/KaLuaHelp.h"
#include "host/luaservices/LoggerHelper.h"
#include "host/luaservices/OtherUtil.h"
#include "host/luaservices/UserDefaultForLua.h"
#include "host/luaservices/kaLogger.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {
namespace {

using engine::ArgReader;
using engine::Object;
using engine::ResultWriter;
using engine::Value;
using engine::ValueKind;
using engine::ValueType;

// Shorthand types for the signatures given to Raw. kAny stands where more than one kind is
// accepted or returned, such as bytes or nil.
const ValueType kString = ValueType::Of(ValueKind::String);
const ValueType kInt = ValueType::Of(ValueKind::Int32);
const ValueType kAny = ValueType::Of(ValueKind::Variant);
const ValueType kBytes = ValueType::Of(ValueKind::Bytes);

// Reads arguments from `from` on as Values; a table becomes its elements
// (the scripts pass `p` as one array).
bool ReadRest(ArgReader& in, int from, std::vector<Value>& out) {
  // When the call has no arguments from this position on, the loop does not run, out stays empty
  // and the read still succeeds. The optional arguments of the thunks rely on this.
  for (int i = from; i < in.Count(); ++i) {
    Value v;
    if (!in.ReadValue(i, v)) return false;
    // A table is unpacked only when it is the sole remaining argument. With from = 1, a call ("x",
    // {1, 2}) yields the two values 1 and 2, while ("x", {1, 2}, 3) yields the table as one value
    // followed by 3.
    if (const Value::List* list = v.Get<Value::List>(); list != nullptr && in.Count() == from + 1) {
      out.insert(out.end(), list->begin(), list->end());
    } else {
      out.push_back(std::move(v));
    }
  }
  return true;
}

// Returns false in every case, so a thunk can report the error and leave in one statement. The
// member text is the name as scripts write it, and it ends up in the message.
bool Fail(ResultWriter& out, const char* member) {
  out.Error(std::string("invalid arguments to method: ") + member);
  return false;
}

// KaLuaHelp.SendEventToLua(eventID, args)
bool SendEventThunk(Object*, ArgReader& in, ResultWriter& out) {
  std::int32_t id = 0;
  std::vector<Value> args;
  // The id must be read as an integer; what follows is optional. SendEventToLua(7, {1, 2}) and
  // SendEventToLua(7, 1, 2) both pass id 7 with the same two values.
  if (!in.ReadInt32(0, id) || !ReadRest(in, 1, args)) return Fail(out, "KaLuaHelp.SendEventToLua");
  KaLuaHelp::SendEventToLua(id, args);
  return true;
}

// Named arrays are needed because a string literal cannot be a template argument, while an array
// with static storage can. CipherThunk takes them as its Name parameter.
constexpr char kEncrypt[] = "KaFileUtil.Encrypt";
constexpr char kDecrypt[] = "KaFileUtil.Decrypt";

// KaFileUtil.Encrypt(bytes) / Decrypt(bytes): nil in, nil out.
template <std::optional<std::vector<std::uint8_t>> (*F)(std::optional<std::span<const std::uint8_t>>),
          const char* Name>
bool CipherThunk(Object*, ArgReader& in, ResultWriter& out) {
  if (in.Count() > 1) return Fail(out, Name);
  // A call without arguments is treated like an explicit nil. Testing Count first keeps KindAt
  // from being asked about an argument that is not there.
  if (in.Count() == 0 || in.KindAt(0) == ValueKind::Nil) {
    out.WriteNil();
    return true;
  }
  std::span<const std::uint8_t> bytes;
  if (!in.ReadBytes(0, bytes)) return Fail(out, Name);
  // The dereference relies on F returning a value whenever it is given bytes; the nil case has
  // already been answered above.
  out.WriteBytes(*F(bytes));
  return true;
}

// Names for the FormatThunk instances below, kept as arrays for the same reason as the cipher
// names.
constexpr char kLogToMainThread[] = "kaLogger.LogToMainThread";
constexpr char kLogError[] = "kaLogger.LogError";
constexpr char kLogErrorToMainThread[] = "kaLogger.LogErrorToMainThread";

// kaLogger.<name>(s [, p]) with a message and optional format arguments.
template <void (*F)(std::string_view, std::span<const Value>), const char* Name>
bool FormatThunk(Object*, ArgReader& in, ResultWriter& out) {
  std::string_view s;
  std::vector<Value> p;
  // The message has to be readable as a string; the format arguments may be absent, separate or
  // packed in one table, as ReadRest allows.
  if (!in.ReadString(0, s) || !ReadRest(in, 1, p)) return Fail(out, Name);
  F(s, p);
  return true;
}

// kaLogger.Log(s [, p]) or kaLogger.Log(o)
bool LogThunk(Object*, ArgReader& in, ResultWriter& out) {
  std::string_view s;
  // The kind of the first argument picks the form: a string is a message with optional format
  // arguments, anything else is a single value for LogValue. A lone string therefore takes this
  // branch with an empty p.
  if (in.Count() >= 1 && in.KindAt(0) == ValueKind::String && in.ReadString(0, s)) {
    std::vector<Value> p;
    if (!ReadRest(in, 1, p)) return Fail(out, "kaLogger.Log");
    kaLogger::Log(s, p);
    return true;
  }
  Value o;
  // The value form takes exactly one argument, so Log(5) is accepted and Log(5, 6) is an argument
  // error.
  if (in.Count() != 1 || !in.ReadValue(0, o)) return Fail(out, "kaLogger.Log");
  kaLogger::LogValue(o);
  return true;
}

// kaLogger.Assert(condition, s [, p])
bool AssertThunk(Object*, ArgReader& in, ResultWriter& out) {
  bool condition = false;
  std::string_view s;
  std::vector<Value> p;
  // The message is required even when the condition holds, since all arguments are read before
  // Assert is called. Format arguments start at position 2 here, one later than in the other
  // logging calls.
  if (!in.ReadBool(0, condition) || !in.ReadString(1, s) || !ReadRest(in, 2, p)) return Fail(out, "kaLogger.Assert");
  kaLogger::Assert(condition, s, p);
  return true;
}

// KaLuaHelp.GetLuaFunction(name): the function itself, or nil.
bool GetLuaFunctionThunk(Object*, ArgReader& in, ResultWriter& out) {
  std::string_view name;
  if (!in.ReadString(0, name)) return Fail(out, "KaLuaHelp.GetLuaFunction");
  // The local reference is held until the end of the thunk, so it still covers the callable while
  // WriteCallback works with the bare pointer.
  engine::Ref<engine::ScriptCallable> f = KaLuaHelp::GetLuaFunction(name);
  if (f) {
    out.WriteCallback(f.get());
  } else {
    out.WriteNil();
  }
  return true;
}


// Apart from the static getInstance, the functions are instance methods, so a script first fetches
// the object and then calls them on it. The quoted names are what scripts use; renaming a C++
// member leaves them unaffected, but changing a string breaks its callers.
void RegisterFileUtils(engine::TypeRegistry& r) {
  using F = FileUtilsForLua;
  r.Class<F>("", "FileUtilsForLua")
      .Static<&F::getInstance>("getInstance")
      .Method<&F::addSearchPath>("addSearchPath")
      .Method<&F::removeSearchPath>("removeSearchPath")
      .Method<&F::getSearchPathIndex>("getSearchPathIndex")
      .Method<&F::cleanSearchPath>("cleanSearchPath")
      .Method<&F::getWritablePath>("getWritablePath")
      .Method<&F::createDirectory>("createDirectory")
      .Method<&F::isFileExist>("isFileExist")
      .Method<&F::isDirectoryExist>("isDirectoryExist")
      .Method<&F::isAbsolutePath>("isAbsolutePath")
      .Method<&F::removeFile>("removeFile")
      .Method<&F::removeDirectory>("removeDirectory")
      .Method<&F::fullPathForFilename>("fullPathForFilename")
      .Method<&F::getStringFromFile>("getStringFromFile")
      .Method<&F::md5>("md5")
      .Method<&F::md5file>("md5file")
      .Method<&F::moveFile>("moveFile")
      .Method<&F::moveFolder>("moveFolder")
      .Method<&F::writeFile>("writeFile")
      .Method<&F::saveNativeFile>("saveNativeFile")
      .Method<&F::getNativeFile>("getNativeFile")
      .Method<&F::readFile>("readFile")
      .Field<&F::defaultResRootPath>("defaultResRootPath")
      .Field<&F::searchPaths>("searchPaths");
}

void RegisterUserDefault(engine::TypeRegistry& r) {
  using U = UserDefaultForLua;
  // A function pointer does not carry C++ default arguments, so each getter is registered twice: a
  // lambda taking just the key, which lets the header's default apply, and the full form. For a
  // missing key, getIntegerForKey(k) gives 0 and getIntegerForKey(k, 5) gives 5. A getter added
  // with a default needs the same pair.
  r.Class<U>("", "UserDefaultForLua")
      .Static<&U::getInstance>("getInstance")
      .Method<[](const U& u, std::string_view k) { return u.getBoolForKey(k); }>("getBoolForKey")
      .Method<&U::getBoolForKey>("getBoolForKey")
      .Method<[](const U& u, std::string_view k) { return u.getIntegerForKey(k); }>("getIntegerForKey")
      .Method<&U::getIntegerForKey>("getIntegerForKey")
      .Method<[](const U& u, std::string_view k) { return u.getFloatForKey(k); }>("getFloatForKey")
      .Method<&U::getFloatForKey>("getFloatForKey")
      .Method<[](const U& u, std::string_view k) { return u.getDoubleForKey(k); }>("getDoubleForKey")
      .Method<&U::getDoubleForKey>("getDoubleForKey")
      .Method<[](const U& u, std::string_view k) { return u.getStringForKey(k); }>("getStringForKey")
      .Method<&U::getStringForKey>("getStringForKey")
      .Method<&U::setBoolForKey>("setBoolForKey")
      .Method<&U::setIntegerForKey>("setIntegerForKey")
      .Method<&U::setFloatForKey>("setFloatForKey")
      .Method<&U::setDoubleForKey>("setDoubleForKey")
      .Method<&U::setStringForKey>("setStringForKey")
      .Method<&U::deleteForKey>("deleteForKey")
      .Method<&U::flush>("flush")
      .Method<&U::hasKey>("hasKey")
      .Property<[] { return U::getInstance(); }>("instance");
}

void RegisterKaLuaHelp(engine::TypeRegistry& r) {
  // The three properties go through lambdas because eventNotice, sound and music are accessor
  // functions whose results can be assigned to; each setter writes through the accessor.
  // SendEventToLua declares only eventID, and its thunk picks up the remaining arguments itself.
  r.Class<KaLuaHelp>("", "KaLuaHelp")
      .Static<&KaLuaHelp::AddSearchPath>("AddSearchPath")
      .Static<&KaLuaHelp::getLuaManager>("getLuaManager")
      .Raw("GetLuaFunction", &GetLuaFunctionThunk, {{kString, "name"}}, kAny, true, false)
      .Static<&KaLuaHelp::SetEventNoticeFunc>("SetEventNoticeFunc")
      .Raw("SendEventToLua", &SendEventThunk, {{kInt, "eventID"}}, ValueType(), true, true)
      .Static<&KaLuaHelp::SetSound>("SetSound")
      .Static<&KaLuaHelp::SetMusic>("SetMusic")
      .Static<&KaLuaHelp::IsNull>("IsNull")
      .Property<[] { return KaLuaHelp::eventNotice(); },
                [](KaLuaHelp::EventFunc f) { KaLuaHelp::eventNotice() = std::move(f); }>("eventNotice")
      .Property<[] { return KaLuaHelp::sound(); }, [](bool v) { KaLuaHelp::sound() = v; }>("sound")
      .Property<[] { return KaLuaHelp::music(); }, [](bool v) { KaLuaHelp::music() = v; }>("music");
}

// Expands to a read and write property for a static text member of kaLogger. The stringised name
// makes the script name equal to the C++ one, letter for letter, so renaming the member also
// renames it for scripts. The leading dot is left to the place of use, which keeps the call chain
// readable.
#define KALOGGER_STRING(name) \
  Property<[] { return std::string_view(kaLogger::name); }, [](std::string_view v) { kaLogger::name = v; }>(#name)

void RegisterKaLogger(engine::TypeRegistry& r) {
  // Log declares its first parameter as kAny because LogThunk also accepts values that are not
  // strings; the other thunk entries declare their message as kString. The last flag of Raw is
  // true for the entries whose thunk collects extra arguments through ReadRest, here and in the
  // other classes.
  r.Class<kaLogger>("", "kaLogger")
      .Constructor<>()
      .Raw("Log", &LogThunk, {{kAny, "s"}}, ValueType(), true, true)
      .Raw("LogToMainThread", &FormatThunk<&kaLogger::LogToMainThread, kLogToMainThread>, {{kString, "s"}}, ValueType(), true, true)
      .Raw("Assert", &AssertThunk, {{ValueType::Of(ValueKind::Bool), "condition"}, {kString, "s"}}, ValueType(),
           true, true)
      .Raw("LogError", &FormatThunk<&kaLogger::LogError, kLogError>, {{kString, "s"}}, ValueType(), true, true)
      .Raw("LogErrorToMainThread", &FormatThunk<&kaLogger::LogErrorToMainThread, kLogErrorToMainThread>, {{kString, "s"}}, ValueType(),
           true, true)
      .Static<&kaLogger::LogStackTrace>("LogStackTrace")
      .Static<&kaLogger::CheckReportError>("CheckReportError")
      .Static<&kaLogger::Watch>("Watch")
      .KALOGGER_STRING(clientVerstion)
      .KALOGGER_STRING(loginUid)
      .KALOGGER_STRING(localIP)
      .KALOGGER_STRING(platName)
      .KALOGGER_STRING(sceneName)
      .KALOGGER_STRING(DEBUG_BUILD_VER)
      .KALOGGER_STRING(platChannel)
      .Property<&kaLogger::useTime>("useTime")
      .Property<&kaLogger::useMemory>("useMemory");
}
#undef KALOGGER_STRING

void RegisterKaFileUtil(engine::TypeRegistry& r) {
  using K = KaFileUtil;
  // Encrypt and Decrypt declare their parameter as kAny rather than kBytes because nil is a valid
  // input; CipherThunk itself rejects what is neither nil nor bytes. They take no extra arguments,
  // so their last flag is false.
  r.Class<K>("", "KaFileUtil")
      .Constructor<>()
      .Static<&K::InitEncrypt>("InitEncrypt")
      .Raw("Encrypt", &CipherThunk<&K::Encrypt, kEncrypt>, {{kAny, "bytes"}}, kBytes, true, false,
           "Head tag + enciphered bytes; nil gives nil")
      .Raw("Decrypt", &CipherThunk<&K::Decrypt, kDecrypt>, {{kAny, "bytes"}}, kBytes, true, false,
           "Deciphered bytes (plain bytes unchanged); nil gives nil")
      .Static<&K::IsFileEncrypt>("IsFileEncrypt")
      .Static<&K::CompressBytes>("CompressBytes")
      .Static<&K::Decompress>("Decompress")
      .Static<&K::CopyTo>("CopyTo", {.doc = "Copies a file through a 2048-byte buffer; false when it cannot"})
      .Static<&K::GetSha1>("GetSha1")
      .Static<&K::GetAllFiles>("GetAllFiles")
      .Static<&K::Base64Encode>("Base64Encode")
      .Static<&K::Base64Decode>("Base64Decode")
      .Static<&K::GetFileSize>("GetFileSize")
      .Static<&K::md5>("md5")
      .Static<&K::md5file>("md5file")
      .Static<&K::MoveFile>("MoveFile")
      .Static<&K::MoveFolder>("MoveFolder")
      .Static<&K::WriteFile>("WriteFile");
}

}  // namespace

void RegisterUtilityServiceTypes(engine::TypeRegistry& r) {
  // The per-class functions are local to this source file, so they take effect only through these
  // calls.
  RegisterFileUtils(r);
  RegisterUserDefault(r);
  RegisterKaLuaHelp(r);
  RegisterKaLogger(r);
  RegisterKaFileUtil(r);
  // The C++ class sits in the global namespace but is registered under "Core.Utils", so its script
  // path differs from its C++ name.
  r.Class<OtherUtil>("Core.Utils", "OtherUtil")
      .Constructor<>()
      .Static<&OtherUtil::SetPixelDataByte>("SetPixelDataByte")
      .Static<&OtherUtil::SetSourcePlayable_Audio>("SetSourcePlayable_Audio")
      .Static<&OtherUtil::SetPlayalbeSpeed_Audio>("SetPlayalbeSpeed_Audio")
      .Static<&OtherUtil::SetPlayableTime_Audio>("SetPlayableTime_Audio");
  // Registered without members: the type becomes known to the registry, but this entry offers
  // scripts nothing to call on it.
  r.Class<ApplicationFocus>("", "ApplicationFocus");
  // Both entries are instance methods, and neither a constructor nor a static getter is registered
  // here, so a script needs an existing object to call them on.
  r.Class<LoggerHelper>("", "LoggerHelper")
      .Method<&LoggerHelper::CheckReport>("CheckReport")
      .Method<&LoggerHelper::Dispose>("Dispose");
}

}  // namespace Corvane
