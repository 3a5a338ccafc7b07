#pragma once

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "tests/support/EmptyWorldTest.h"

namespace scene_utils_test {

// A clean runtime (empty active scene, time 0) around each test.
using RuntimeTest = engine::test::EmptyWorldTest;

}  // namespace scene_utils_test
