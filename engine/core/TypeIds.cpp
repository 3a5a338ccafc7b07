/*
 * Assigns consecutive ids to class names and records each class's base, so type checks become a
 * walk over an array. Registration fills a slot under the lock and then publishes it by raising
 * the count. Lookups by id load that count first and touch only slots below it.
 */
#include "engine/core/TypeIds.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

// Entries never change once written, so lookups by id read without a lock;
// only registration and lookup by name take it.
constexpr std::uint32_t kMaxTypes = 8192;

struct TypeTable {
  std::mutex lock;
  std::array<TypeId, kMaxTypes> bases{};
  std::array<std::string, kMaxTypes> names{};
  std::atomic<std::uint32_t> count{1};  // id 0 is "no type"
  std::unordered_map<std::string, TypeId> byName;
};

TypeTable& Table() {
  static TypeTable* table = new TypeTable();  // outlives every static destructor
  return *table;
}

}  // namespace

TypeId TypeIds::Register(std::string_view name, TypeId base) {
  TypeTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto found = t.byName.find(std::string(name));
  // A name registered before keeps its first id, and the base passed this time is ignored.
  if (found != t.byName.end()) return found->second;
  const std::uint32_t id = t.count.load(std::memory_order_relaxed);
  // The arrays never grow, which lock-free readers depend on. With id 0 reserved, 8191 classes
  // fit.
  if (id >= kMaxTypes) {
    std::fprintf(stderr, "engine: more than %u classes registered\n", kMaxTypes);
    std::abort();
  }
  t.names[id] = std::string(name);
  t.bases[id] = base;
  t.byName.emplace(std::string(name), id);
  // The release store comes after the slot is written; paired with the acquire loads, it ensures a
  // reader that sees the new count also sees the name and base.
  t.count.store(id + 1, std::memory_order_release);
  return id;
}

TypeId TypeIds::BaseOf(TypeId type) {
  TypeTable& t = Table();
  return type < t.count.load(std::memory_order_acquire) ? t.bases[type] : kNoType;
}

std::string_view TypeIds::NameOf(TypeId type) {
  TypeTable& t = Table();
  return type < t.count.load(std::memory_order_acquire) ? std::string_view(t.names[type])
                                                         : std::string_view();
}

TypeId TypeIds::Find(std::string_view name) {
  TypeTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto found = t.byName.find(std::string(name));
  return found == t.byName.end() ? kNoType : found->second;
}

bool TypeIds::IsA(TypeId type, TypeId base) {
  TypeTable& t = Table();
  const std::uint32_t count = t.count.load(std::memory_order_acquire);
  while (type != kNoType && type < count) {
    if (type == base) return true;
    // ENGINE_OBJECT obtains the base's id before registering the class, so the chain runs to
    // smaller ids and ends at kNoType.
    type = t.bases[type];
  }
  return false;
}

std::uint32_t TypeIds::Count() { return Table().count.load(std::memory_order_acquire); }

}  // namespace engine
