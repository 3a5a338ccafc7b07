/*
 * Gives Lua scripts small helpers for lenient number conversion, random numbers, scene lookups,
 * MD5 digests, file reads, platform paths, logging and calls into Lua. Int and Long try an integer
 * read first and fall back to NumberOf, which Float uses directly. Both MD5 functions print their
 * digest through Hex. CallMethod and ClearMemory fetch the Lua host through Host() on each call
 * and allow for it being null. Input that cannot be used mostly yields a neutral result such as 0,
 * an empty string or a null pointer. The random generator is the one piece of state kept between
 * calls.
 */
#include "host/luaservices/Util.h"

#include <openssl/evp.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

#include "engine/core/UnusedAssets.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/File.h"
#include "host/boot/AppConst.h"
#include "host/boot/AppFacade.h"
#include "host/boot/ManagerName.h"
#include "host/luahost/LuaManager.h"

namespace Corvane {
namespace {

// Seeded once, on the first draw, then shared by both Random overloads, so their calls advance one
// common sequence.
std::mt19937& Generator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

std::string Hex(const unsigned char* bytes, unsigned int size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0x0f]);
  }
  return out;
}

bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so the text counts as a number only when it
  // was consumed to its end: "12.5" passes, "12.5kg" does not. In the second case out already
  // holds 12.5, so callers must go by the return value.
  return end != nullptr && *end == '\0';
}

double NumberOf(const engine::Value& o) {
  double d = 0.0;
  if (o.ToDouble(d)) return d;
  if (const bool* b = o.Get<bool>()) return *b ? 1.0 : 0.0;
  if (const std::string* s = o.Get<std::string>()) {
    if (ParseNumber(*s, d)) return d;
  }
  return 0.0;
}

}  // namespace

std::int32_t Util::Int(const engine::Value& o) {
  std::int64_t i = 0;
  // The cast keeps the low 32 bits, so 4294967297 comes out as 1.
  if (o.ToInt64(i)) return static_cast<std::int32_t>(i);
  return static_cast<std::int32_t>(std::nearbyint(NumberOf(o)));
}

float Util::Float(const engine::Value& o) { return static_cast<float>(NumberOf(o)); }

std::int64_t Util::Long(const engine::Value& o) {
  std::int64_t i = 0;
  // The integer read comes first because a double holds whole numbers exactly only up to 2^53;
  // larger ids would lose digits on the way through NumberOf.
  if (o.ToInt64(i)) return i;
  return static_cast<std::int64_t>(std::nearbyint(NumberOf(o)));
}

std::int32_t Util::Random(std::int32_t min, std::int32_t max) {
  if (max <= min) return min;
  // uniform_int_distribution includes both ends, hence max - 1: Random(1, 4) draws 1, 2 or 3. The
  // check above guarantees that the lower bound does not exceed the upper one.
  return std::uniform_int_distribution<std::int32_t>(min, max - 1)(Generator());
}

float Util::Random(float min, float max) {
  if (max <= min) return min;
  // The real distribution leaves out its upper bound, so the bound is moved one float above max to
  // let max itself be drawn.
  return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(Generator());
}

std::string Util::Uid(std::string_view uid) {
  // The last underscore decides: "a_b_12" gives "12", and "a_" gives an empty string.
  const std::size_t position = uid.rfind('_');
  return std::string(position == std::string_view::npos ? uid : uid.substr(position + 1));
}

std::int64_t Util::GetTime() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

engine::GameObject* Util::Child(engine::GameObject* go, std::string_view subnode) {
  if (go == nullptr || !go->IsAlive()) return nullptr;
  engine::Transform* found = go->transform()->Find(subnode);
  return found != nullptr ? found->gameObject() : nullptr;
}

engine::GameObject* Util::Peer(engine::GameObject* go, std::string_view subnode) {
  if (go == nullptr || !go->IsAlive() || go->transform()->parent() == nullptr) return nullptr;
  engine::Transform* found = go->transform()->parent()->Find(subnode);
  return found != nullptr ? found->gameObject() : nullptr;
}

std::string Util::md5(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) return "";
  return Hex(digest, size);
}

std::string Util::md5file(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) {
    engine::Debug::LogError("md5file: cannot read " + std::string(path));
    return "";
  }
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
  char buffer[64 * 1024];
  // The last read usually comes up short and puts the stream in a failed state, yet gcount still
  // tells how many bytes arrived. They are hashed before the loop condition looks at the stream
  // again.
  while (ok && in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0) ok = EVP_DigestUpdate(context, buffer, static_cast<std::size_t>(in.gcount())) == 1;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Reaching the end of the file also stops the loop, so only bad() marks a real read error here.
  // An empty file passes and gives the digest of zero bytes.
  ok = ok && !in.bad() && EVP_DigestFinal_ex(context, digest, &size) == 1;
  EVP_MD_CTX_free(context);
  return ok ? Hex(digest, size) : "";
}

void Util::ClearChild(engine::GameObject* go) {
  if (go == nullptr || !go->IsAlive()) return;
  engine::Transform* transform = go->transform();
  // Walks from the last child to the first, so a child leaving the list cannot shift the indexes
  // still to be visited.
  for (int i = transform->childCount() - 1; i >= 0; --i) engine::Object::Destroy(transform->GetChild(i)->gameObject());
}

LuaManager* Util::Host() { return AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua); }

// Host objects free with their last reference, so the host collection has
// nothing to do; then the caches let go of what nobody uses, then Lua collects.
void Util::ClearMemory() {
  engine::UnusedAssets::UnloadUnusedAssets();
  if (LuaManager* host = Host()) host->LuaGC();
}

std::string Util::GetRelativePath() {
  if (engine::Application::isMobilePlatform()) return "file:///" + DataPath();
  return "file://" + engine::Application::streamingAssetsPath() + "/";
}

std::string Util::GetFileText(std::string_view path) {
  std::vector<std::uint8_t> bytes;
  // A failed read and an empty file both give an empty string.
  if (!engine::File::TryReadAllBytes(std::string(path), bytes)) return "";
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> Util::GetFileBytes(std::string_view path) {
  std::vector<std::uint8_t> bytes;
  engine::File::TryReadAllBytes(std::string(path), bytes);
  return bytes;
}

std::string Util::AppContentPath() {
  const std::string& data = engine::Application::dataPath();
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android:
      return "jar:file://" + data + "!/assets/";
    case engine::RuntimePlatform::IPhonePlayer:
      return data + "/Raw/";
    default:
      return data + "/" + AppConst::AssetDir + "/";
  }
}

void Util::Log(std::string_view str) { engine::Debug::Log(str); }
void Util::LogWarning(std::string_view str) { engine::Debug::LogWarning(str); }
void Util::LogError(std::string_view str) { engine::Debug::LogError(str); }

bool Util::CheckRuntimeFile() {
  const std::string& folder = engine::Application::streamingAssetsPath();
  if (!folder.empty() && engine::File::Exists(folder)) return true;
  engine::Debug::LogWarning("CheckRuntimeFile: no streaming assets folder at " + folder);
  return false;
}

std::optional<std::vector<engine::Value>> Util::CallMethod(std::string_view module, std::string_view func,
                                                           std::span<const engine::Value> args) {
  LuaManager* host = Host();
  if (host == nullptr) return std::nullopt;
  // The host receives one dotted name: module "Game" and func "Start" become "Game.Start".
  return host->CallFunction(std::string(module) + "." + std::string(func), args);
}

std::string Util::DataPath() { return AppConst::FrameworkDataPath(); }

bool Util::NetAvailable() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

bool Util::IsWifi() {
  return engine::Application::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace Corvane
