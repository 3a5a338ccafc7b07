/*
 * Checks the on-disk bundle cache, which keeps versions of a bundle by name and hash: listing
 * them, clearing some or all, and refusing names that would lead outside its root. Each test works
 * in its own temporary folder, and Put fakes a cached version by writing a file where PathFor says
 * it belongs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/BundleCache.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class BundleCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("corvane-bundlecache-" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  void Put(const std::string& name, const Hash128& hash) {
    // PathFor is dereferenced unchecked, so Put must be given a name and hash that the cache
    // accepts.
    const auto path = *BundleCache(root_).PathFor(name, hash);
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  fs::path root_;
};

TEST_F(BundleCacheTest, ListsAndClearsVersionsPerBundle) {
  BundleCache cache(root_);
  const Hash128 a = Hash128::Compute(std::string_view("a"));
  const Hash128 b = Hash128::Compute(std::string_view("b"));
  Put("art", a);
  Put("art", b);
  Put("ui", a);
  // A staging leftover is not a cached version.
  fs::create_directories(root_ / "art" / Hash128::Compute(std::string_view("c")).ToString());
  // The folder for c holds no bundle file, so 2 of the 3 folders count.
  EXPECT_EQ(cache.GetCachedVersions("art").size(), 2u);
  EXPECT_TRUE(cache.ClearOtherCachedVersions("art", b));
  ASSERT_EQ(cache.GetCachedVersions("art").size(), 1u);
  EXPECT_EQ(cache.GetCachedVersions("art")[0], b);
  EXPECT_TRUE(cache.ClearAllCachedVersions("art"));
  EXPECT_TRUE(cache.GetCachedVersions("art").empty());
  // Clearing "art" must not touch "ui", although both were stored under the same hash.
  EXPECT_TRUE(cache.IsCached("ui", a));
  EXPECT_TRUE(cache.ClearCache());
  EXPECT_FALSE(cache.IsCached("ui", a));
}

TEST_F(BundleCacheTest, RefusesNamesThatLeaveTheCache) {
  BundleCache cache(root_);
  const Hash128 a = Hash128::Compute(std::string_view("a"));
  for (const char* name : {"../x", "..", "a/b", "a\\b", "", "/etc"}) {
    EXPECT_FALSE(cache.PathFor(name, a).has_value()) << name;
    EXPECT_FALSE(cache.ClearAllCachedVersions(name)) << name;
  }
  // A default Hash128 is not a valid version, so it has no path either.
  EXPECT_FALSE(cache.PathFor("art", Hash128()).has_value());
}

}  // namespace
}  // namespace engine
