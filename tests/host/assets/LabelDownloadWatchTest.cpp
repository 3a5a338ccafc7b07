/*
 * Feeds the download watch a made-up sequence of progress values and frame times, and checks when
 * it reports a stall. No real clock is involved, so the limit of 38.5 seconds can be hit exactly.
 */
#include "host/assets/LabelDownloadWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VeViruzirudo::LabelDownloadWatch;

struct Frame {
  float fraction;
  float seconds;
  bool stalled;
};

struct WatchCase {
  const char* name;
  std::vector<Frame> frames;
};

TEST(LabelDownloadWatchTest, StallsOnlyAfterTheValueStoodStillTooLong) {
  // The seconds of a frame that brings a change are not counted. In the first case the opening 30
  // s are dropped, then 30 + 9 = 39 exceeds 38.5 and the last frame stalls.
  const std::vector<WatchCase> cases = {
      {"first report of 0 is a change", {{0.0f, 30.0f, false}, {0.0f, 30.0f, false}, {0.0f, 9.0f, true}}},
      {"exactly the limit is not yet a stall", {{0.2f, 1.0f, false}, {0.2f, 38.5f, false}, {0.2f, 0.1f, true}}},
      {"a change at least every 38.5 s never stalls",
       {{0.1f, 1.0f, false}, {0.1f, 38.0f, false}, {0.2f, 38.0f, false}, {0.2f, 38.0f, false},
        {0.3f, 38.0f, false}, {0.3f, 38.0f, false}}},
      {"a change resets the stood-still time", {{0.1f, 1.0f, false}, {0.1f, 30.0f, false}, {0.4f, 1.0f, false},
                                                 {0.4f, 30.0f, false}, {0.4f, 9.0f, true}}},
  };
  for (const WatchCase& c : cases) {
    LabelDownloadWatch watch;
    watch.Restart();
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      EXPECT_EQ(watch.Stalled(f.fraction, f.seconds), f.stalled) << c.name << ", frame " << i;
    }
  }
}

TEST(LabelDownloadWatchTest, RestartMakesTheFirstReportAChangeEvenWhenItRepeatsTheLastValue) {
  LabelDownloadWatch watch;
  watch.Restart();
  watch.Stalled(0.5f, 0.1f);
  watch.Stalled(0.5f, 20.0f);
  EXPECT_FALSE(watch.downChange);
  EXPECT_FLOAT_EQ(watch.downTime, 20.0f);
  // The fraction is kept as a percentage: 0.5 becomes 50.
  EXPECT_FLOAT_EQ(watch.downProgress, 50.0f);

  watch.Restart();
  // Without the restart this would be 20 + 30 = 50 s at one value, a stall.
  EXPECT_FALSE(watch.Stalled(0.5f, 30.0f));
  EXPECT_TRUE(watch.downChange);
  EXPECT_FLOAT_EQ(watch.downTime, 0.0f);
}

}  // namespace
