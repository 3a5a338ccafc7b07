#pragma once

namespace engine {

// What a tween does when one loop ends and another begins.
enum class LoopType : int {
  Restart = 0,      // jump back to the start value
  Yoyo = 1,         // run the loop backwards, then forwards again
  Incremental = 2,  // start the next loop where this one ended (end - start added each loop)
};

}  // namespace engine
