// pb encode/decode of a ~1 KB message with nested, repeated and map fields,
// against libprotobuf's own parse/serialize of the same bytes through a
// DynamicMessage. Our side includes building (or walking) the Lua tables.
// Prints the ratios at the end.

#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "luamodules/pb/Pb.h"

namespace {

namespace gp = google::protobuf;

// Run once by Fixture, which must first set the global `schema` and make `require "pb"` work. It
// leaves the globals `bytes`, `decode` and `encode` for the constructor to pick up; `message`
// stays global because the encode closure reads it on every call.
const char kBuildMessage[] = R"lua(
pb = require "pb"
assert(pb.load(schema))
local t = {name = "benchmark hero", id = -5000000000, account = 77, delta = -3, score = 2.5,
  online = true, avatar = string.rep("\7", 40), faction = "BLUE", stats = {level = 12, gold = 300},
  badges = {}, path = {}, tags = {}, counters = {}, inventory = {}, target_id = 42, seen = {"RARE", "EPIC"}}
for i = 1, 40 do t.badges[i] = i * 37 end
for i = 1, 24 do t.path[i] = {x = i * 0.5, y = -i} end
for i = 1, 12 do t.tags[i] = "tag number " .. i end
for i = 1, 10 do t.counters["counter" .. i] = i end
for i = 1, 6 do t.inventory[i] = {title = "item " .. i, rarity = i % 3, count = i} end
message = t
bytes = pb.encode("game.Player", t)
decode = function() return pb.decode("game.Player", bytes) end
encode = function() return pb.encode("game.Player", message) end
)lua";

struct Fixture {
  lua_State* L = nullptr;
  std::string bytes;
  // The order of these three members matters. They are destroyed in reverse, so the message goes
  // before the factory that made its type, and the factory before the pool holding the
  // descriptors.
  gp::DescriptorPool pool;
  std::unique_ptr<gp::DynamicMessageFactory> factory;
  std::unique_ptr<gp::Message> message;
  int decodeRef = 0;
  int encodeRef = 0;

  // Compiles the schema, loads it into libprotobuf and then into Lua, and finally gives
  // libprotobuf the bytes that pb encoded. Both sides thus share one schema and one message. Any
  // failed check aborts, since no benchmark could run without the fixture.
  Fixture() {
    const std::string dir = CORVANE_SOURCE_DIR "/tests/luamodules/pb/fixtures";
    // The process id in the name keeps runs at the same time from overwriting each other's
    // descriptor file.
    const std::string out =
        (std::filesystem::temp_directory_path() / ("corvane-pb-bench-" + std::to_string(::getpid()) + ".pb")).string();
    // Needs protoc on the PATH. With --include_imports the set also holds the imported files, each
    // placed before the files that depend on it.
    const std::string command = "protoc -I " + dir + " --include_imports --descriptor_set_out=" + out + " game.proto";
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string schema = s.str();
    std::remove(out.c_str());

    gp::FileDescriptorSet set;
    if (!set.ParseFromString(schema)) std::abort();
    // BuildFile needs a file's imports to be in the pool already, so the set's order must be kept.
    for (const auto& file : set.file()) pool.BuildFile(file);
    factory = std::make_unique<gp::DynamicMessageFactory>(&pool);
    // The prototype belongs to the factory; New() makes a separate mutable message, which the
    // unique_ptr owns.
    message.reset(factory->GetPrototype(pool.FindMessageTypeByName("game.Player"))->New());

    L = luaL_newstate();
    luaL_openlibs(L);
    lua_getglobal(L, "package");
    // `require` looks in package.preload before it searches for files, so the linked-in module is
    // found without any path setup.
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_pb);
    lua_setfield(L, -2, "pb");
    lua_pop(L, 2);
    lua_pushlstring(L, schema.data(), schema.size());
    lua_setglobal(L, "schema");
    if (luaL_dostring(L, kBuildMessage) != 0) {
      std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
      std::abort();
    }
    lua_getglobal(L, "bytes");
    size_t size = 0;
    const char* data = lua_tolstring(L, -1, &size);
    // The pointer belongs to the Lua string, so the bytes are copied before the pop. The explicit
    // length keeps any zero bytes in the encoding.
    bytes.assign(data, size);
    lua_pop(L, 1);
    // Checks that libprotobuf accepts pb's output and fills the message that
    // BM_LibprotobufSerialize writes out.
    if (!message->ParseFromString(bytes)) std::abort();
    lua_getglobal(L, "decode");
    // luaL_ref pops the function and keeps it in the registry, which protects it from collection
    // and lets Call fetch it by integer.
    decodeRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "encode");
    encodeRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  // Drops the one result, so the stack height is the same after every call. An error aborts, so a
  // failing call is never timed.
  void Call(int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_pcall(L, 0, 1, 0) != 0) std::abort();
    lua_pop(L, 1);
  }
};

// Built on first use. The benchmarks call this ahead of their loops, so protoc and the setup are
// not timed and run once per process.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_LibprotobufParse(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // Each pass parses the same bytes again, so the message is full when the loop ends and the
    // serialize benchmark can follow in any order.
    f.message->Clear();
    benchmark::DoNotOptimize(f.message->ParseFromString(f.bytes));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_PbDecode(benchmark::State& state) {
  Fixture& f = Shared();
  // The time covers the whole Lua call: the closure, the lookup of pb.decode, the result tables
  // and any garbage collection they cause.
  for (auto _ : state) f.Call(f.decodeRef);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_LibprotobufSerialize(benchmark::State& state) {
  Fixture& f = Shared();
  // Declared outside the loop so that its storage can be reused from one pass to the next.
  std::string out;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(f.message->SerializeToString(&out));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_PbEncode(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) f.Call(f.encodeRef);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

BENCHMARK(BM_LibprotobufParse);
BENCHMARK(BM_PbDecode);
BENCHMARK(BM_LibprotobufSerialize);
BENCHMARK(BM_PbEncode);

// Keeps each benchmark's time per iteration for the ratio table.
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RunRecorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Our run comes first, so 2.00x means pb takes twice as long as libprotobuf.
  auto ratio = [&](const char* ours, const char* raw) { return reporter.Ratio(ours, raw); };
  // If a filter left no benchmark to run, this call is what builds the fixture.
  std::printf("\nmessage size: %zu bytes\n", Shared().bytes.size());
  std::printf("pb.decode / libprotobuf parse:     %.2fx\n", ratio("BM_PbDecode", "BM_LibprotobufParse"));
  std::printf("pb.encode / libprotobuf serialize: %.2fx\n", ratio("BM_PbEncode", "BM_LibprotobufSerialize"));
  return 0;
}
