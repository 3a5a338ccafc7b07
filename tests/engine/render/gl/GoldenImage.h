#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/io/Image.h"

namespace engine::test {

// Compares a drawn picture with tests/engine/render/golden/<name>.png, each
// channel of each pixel within `tolerance`. On a mismatch the actual picture
// and a difference picture (red where pixels differ) go to the test's temp
// folder and the failure names them. CORVANE_UPDATE_GOLDEN=1 writes the
// golden instead (review it before committing).
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name, int tolerance = 4);

// Pixels of a and b that differ by more than `tolerance` in some channel.
int CountDifferentPixels(const Image& a, const Image& b, int tolerance);

}  // namespace engine::test
