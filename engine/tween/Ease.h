#pragma once

namespace engine {

// Easing curves: how a tween's fraction of time maps to its fraction of the
// way. Each family comes as In (slow start), Out (slow end) and InOut.
enum class Ease : int {
  Linear = 0,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

}  // namespace engine
