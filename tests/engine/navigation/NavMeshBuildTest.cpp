#include <gtest/gtest.h>
#include "engine/navigation/NavMeshBuilder.h"
namespace engine::test { TEST(Nav, Compiles) { EXPECT_EQ(NavMeshBuilder::voxelBudget(), NavMeshBuilder::kDefaultVoxelBudget); } }
