/*
 * Tests paths on two levels: the path object alone, with its length and its points at given
 * fractions, and tweens that carry a transform along it. The central rule is that equal fractions
 * of a path cover equal distances, whatever its shape, which is what gives a linear tween constant
 * speed. Curved lengths are checked against a separate fine measurement, straight ones against
 * sums worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenPath.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace engine::test {
namespace {

// The bird's circuit.
const std::vector<Vector3> kBirdPoints = {Vector3(4, 2, 6), Vector3(8, 6, 14), Vector3(4, 6, 14), Vector3(0, 6, 6),
                                          Vector3(-3, 0, 0)};

// Length of the same curve measured with 20000 straight pieces per segment,
// written out here so the path's own table is checked against it.
float FineLength(const std::vector<Vector3>& p) {
  // A curve segment needs a neighbour on each side, and the end segments lack one. The missing
  // point is the inner neighbour mirrored through the end point: before (4, 2, 6), with (8, 6, 14)
  // next, it is (0, -2, -2).
  auto at = [&](int i) {
    const int n = static_cast<int>(p.size());
    if (i < 0) return p[0] * 2.0f - p[1];
    if (i >= n) return p[n - 1] * 2.0f - p[n - 2];
    return p[static_cast<std::size_t>(i)];
  };
  // Tens of thousands of tiny distances are added up; a float sum would lose part of each one as
  // the total grows.
  double total = 0;
  for (int s = 0; s + 1 < static_cast<int>(p.size()); ++s) {
    const Vector3 a = at(s - 1), b = at(s), c = at(s + 1), d = at(s + 2);
    Vector3 last = b;
    for (int i = 1; i <= 20000; ++i) {
      const float t = i / 20000.0f;
      // The Catmull-Rom cubic: at t = 0 it gives b and at t = 1 it gives c, so the curve passes
      // through the points, while a and d only shape the tangents.
      const Vector3 q = 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * (t * t) +
                                (3.0f * b - a - 3.0f * c + d) * (t * t * t));
      total += Vector3::Distance(last, q);
      last = q;
    }
  }
  return static_cast<float>(total);
}

class TweenPathTest : public TweenTest {};

TEST_F(TweenPathTest, LinearPathIsExactAndEvenlyParametrised) {
  // The start is given to Build separately and becomes an extra first point, so the length is 3
  // along x plus 4 along y. Fraction 5/7 is therefore 5 units in: past the corner at 3 and 2 units
  // up.
  TweenPath path({Vector3(3, 0, 0), Vector3(3, 4, 0)}, PathType::Linear);
  const Vector3 start(0, 0, 0);
  path.Build(&start);
  EXPECT_FLOAT_EQ(path.length(), 7.0f);
  EXPECT_EQ(path.PointAt(0.0f), start);
  EXPECT_EQ(path.PointAt(3.0f / 7.0f), Vector3(3, 0, 0));
  EXPECT_EQ(path.PointAt(5.0f / 7.0f), Vector3(3, 2, 0));
  EXPECT_EQ(path.PointAt(2.0f), Vector3(3, 4, 0)) << "clamped";
  // A start on the first point is not doubled.
  TweenPath same({Vector3(3, 0, 0), Vector3(3, 4, 0)}, PathType::Linear);
  const Vector3 onFirst(3, 0, 0);
  same.Build(&onFirst);
  EXPECT_EQ(same.points().size(), 2u);
}

TEST_F(TweenPathTest, CatmullRomRunsThroughItsPointsWithItsTrueLength) {
  TweenPath coarse(kBirdPoints, PathType::CatmullRom, 2);
  TweenPath usual(kBirdPoints, PathType::CatmullRom, 10);
  coarse.Build();
  usual.Build();
  // Five points make four segments, and each segment begins exactly on its point. The final point
  // is reached only as the end of segment 3, which is checked separately.
  for (int s = 0; s < usual.segmentCount(); ++s) EXPECT_EQ(usual.SegmentPoint(s, 0.0f), kBirdPoints[s]);
  EXPECT_EQ(usual.SegmentPoint(3, 1.0f), kBirdPoints[4]);
  const float fine = FineLength(kBirdPoints);
  // Ten steps per segment must be right to one part in ten thousand; two steps are allowed twenty
  // times that.
  EXPECT_NEAR(usual.length(), fine, fine * 1e-4f);
  EXPECT_NEAR(coarse.length(), fine, fine * 2e-3f);
}

TEST_F(TweenPathTest, EqualFractionsAreEqualDistances) {
  for (const auto& [resolution, tolerance] : {std::pair{2, 0.02f}, std::pair{10, 0.005f}}) {
    SCOPED_TRACE(resolution);
    TweenPath path(kBirdPoints, PathType::CatmullRom, resolution);
    path.Build();
    const int samples = 500;
    // The curve's own parameter does not advance evenly, so PointAt has to turn a fraction into a
    // distance along the curve. All 500 straight gaps are compared with an equal share of the
    // length, with more slack at the coarse resolution.
    const float step = path.length() / samples;
    for (int i = 0; i < samples; ++i) {
      const float d = Vector3::Distance(path.PointAt(static_cast<float>(i) / samples),
                                        path.PointAt(static_cast<float>(i + 1) / samples));
      ASSERT_NEAR(d, step, step * tolerance) << "sample " << i;
    }
  }
}

TEST_F(TweenPathTest, ClosedPathComesBackToItsStart) {
  // The last argument closes the path with an edge back to the first point, giving 4 + 3 + 5 = 12.
  // At 9.5 the point is 2.5 into that last edge, halfway between (4, 0, 3) and the origin.
  TweenPath loop({Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 3)}, PathType::Linear, 10, true);
  loop.Build();
  EXPECT_FLOAT_EQ(loop.length(), 12.0f);
  EXPECT_EQ(loop.PointAt(1.0f), Vector3(0, 0, 0));
  EXPECT_EQ(loop.PointAt(9.5f / 12.0f), Vector3(2, 0, 1.5f));
}

TEST_F(TweenPathTest, BirdCircuitLoopsAtConstantSpeed) {
  GameObject* fx = GameObject::Create("fx");
  Transform* target = fx->transform();
  target->setPosition(kBirdPoints[0]);
  Ref<Tweener> t = TransformTweens::Path(target, kBirdPoints, 4.0f, PathType::CatmullRom, 10);
  // Being speed-based turns the 4 passed above from seconds into units per second.
  t->SetSpeedBased().SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
  int loops = 0;
  t->OnStepComplete([&loops] { ++loops; });

  TweenPath reference(kBirdPoints, PathType::CatmullRom, 10);
  reference.Build();
  const float dt = 1.0f / 60.0f;
  Runtime::RunFrames(1, dt);
  // Read after the first frame, once the tween has started; the time for one loop is then the
  // path's length divided by 4.
  const float loopTime = t->Duration(false);
  EXPECT_NEAR(loopTime, reference.length() / 4.0f, 1e-4f);
  EXPECT_NEAR(loopTime, FineLength(kBirdPoints) / 4.0f, loopTime * 1e-4f);

  // Equal times, equal distances: 4 units per second along the curve.
  Vector3 last = target->position();
  float nearest[5] = {Vector3::Distance(last, kBirdPoints[0]), 1e9f, 1e9f, 1e9f, 1e9f};
  // With the frame already run, this stops between one and two frames short of the loop's end, so
  // no step measured below jumps from the last point back to the first.
  const int frames = static_cast<int>(loopTime / dt) - 2;
  for (int i = 0; i < frames; ++i) {
    Runtime::RunFrames(1, dt);
    const Vector3 now = target->position();
    EXPECT_NEAR(Vector3::Distance(last, now), 4.0f * dt, 4.0f * dt * 0.01f) << "frame " << i;
    for (int p = 0; p < 5; ++p) nearest[p] = std::min(nearest[p], Vector3::Distance(now, kBirdPoints[p]));
    last = now;
  }
  // A frame covers 4 * dt, so some frame must fall close to every point passed on the way. The
  // last point gets a wider limit because the run stops up to two frames before it.
  for (int p = 0; p < 4; ++p) EXPECT_LT(nearest[p], 1.5f * 4.0f * dt) << "passes point " << p;
  EXPECT_LT(nearest[4], 3.0f * 4.0f * dt) << "nears the last point";
  EXPECT_EQ(loops, 0);

  // Exactly at the loop time it is back at the start, and it keeps going.
  t->Goto(loopTime, true);
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(target->position(), kBirdPoints[0]);
  // Slightly less than three more loop times, cut to whole frames, adds at least two completed
  // loops to the one already counted.
  Runtime::RunFrames(static_cast<int>(loopTime * 3 / dt), dt);
  EXPECT_GE(loops, 3);
  EXPECT_TRUE(t->IsPlaying());

  // Killed: it leaves the manager and the bird stays where it was.
  const int before = TweenManager::instance().activeCount();
  t->Kill();
  // The count of active tweens is compared only after another frame, which gives the manager a
  // chance to drop the killed one.
  Runtime::RunFrames(1, dt);
  EXPECT_EQ(TweenManager::instance().activeCount(), before - 1);
  const Vector3 stopped = target->position();
  Runtime::RunFrames(5, dt);
  EXPECT_EQ(target->position(), stopped);
}

TEST_F(TweenPathTest, PathStartsWhereTheTargetIs) {
  GameObject* object = GameObject::Create("o");
  object->transform()->setPosition(Vector3(0, 0, -5));
  // The target stands 5 units before the first point, so the path is 5 + 3 = 8 units long and
  // takes 8 seconds at speed 1. After half a second it has gone from z = -5 to -4.5.
  Ref<Tweener> t = TransformTweens::Path(object->transform(), {Vector3(0, 0, 0), Vector3(3, 0, 0)}, 1.0f);
  t->SetSpeedBased().SetEase(Ease::Linear);
  TweenManager::instance().Update(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(t->Duration(), 8.0f);
  EXPECT_EQ(object->transform()->position(), Vector3(0, 0, -4.5f));
}

TEST_F(TweenPathTest, LookAheadFacesAlongThePath) {
  GameObject* object = GameObject::Create("o");
  // From the origin the path runs 4 units along x and then 4 along z, in 2 seconds. At 0.5 s the
  // object is 2 units in, on the first leg; at 1.5 s it is 6 units in, on the second. Both places
  // are well away from the corner, so the point looked at lies on the same leg and the direction
  // is exact.
  Ref<Tweener> t = TransformTweens::Path(object->transform(), {Vector3(4, 0, 0), Vector3(4, 0, 4)}, 2.0f,
                                         PathType::Linear, 10, false, 0.05f);
  t->SetEase(Ease::Linear);
  TweenManager::instance().Update(0.5f, 0.5f);
  EXPECT_EQ(object->transform()->forward(), Vector3(1, 0, 0));
  TweenManager::instance().Update(1.0f, 1.0f);
  EXPECT_EQ(object->transform()->forward(), Vector3(0, 0, 1));
}

}  // namespace
}  // namespace engine::test
