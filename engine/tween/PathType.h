#pragma once

namespace engine {

// How a path joins its points.
enum class PathType : int {
  Linear = 0,      // straight segments
  CatmullRom = 1,  // a smooth curve through every point
};

}  // namespace engine
