/*
 * Checks how coroutines started on a behaviour advance with the frames: when each kind of wait
 * ends, at which point of the frame the routine resumes, and what stops it. SetUp provides an
 * active object with a Runner on it, and the tests tick 0.1 s frames. Most routines report through
 * references to variables of the test or fixture, so these must outlive the routine. The
 * table-driven tests therefore shut the runtime down at the end of each case and call SetUp again
 * for the next.
 */
#include <gmock/gmock.h>

#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Runner : public Behaviour {
  ENGINE_OBJECT(Runner, Behaviour)

 public:
  // With no frame hooks in use, the tests show that routines advance even when their host has no
  // Update of its own.
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
};

// Finishes when the test says so.
class ManualOperation : public AsyncOperation {
  ENGINE_OBJECT(ManualOperation, AsyncOperation)

 public:
  void Finish() { Complete(); }
};

// Sets a flag when the routine frame that holds it is destroyed.
struct Sentinel {
  // Belongs to the test. The destructor writes through it, so the flag must outlive the routine.
  bool* destroyed;
  ~Sentinel() { *destroyed = true; }
};

class RoutineTest : public CoreTest {
 public:
  // Also called directly by tests that loop over cases. Each call replaces object and runner, so
  // pointers taken before it must not be used afterwards.
  void SetUp() override {
    CoreTest::SetUp();
    object = GameObject::Create("runner");
    runner = object->AddComponent<Runner>();
  }
  GameObject* object = nullptr;
  Runner* runner = nullptr;
  std::vector<int> frames;
  Journal journal;
};

Routine CountFrames(std::vector<int>& frames, int count) {
  // Runs before the first wait, so it records the frame in which the routine was started. A count
  // of 3 therefore gives four entries: 0, 1, 2, 3.
  frames.push_back(Time::frameCount());
  for (int i = 0; i < count; ++i) {
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
  }
}

TEST_F(RoutineTest, RunsAtOnceThenOncePerFrame) {
  runner->StartRoutine(CountFrames(frames, 3));
  EXPECT_THAT(frames, ElementsAre(0));
  // Two frames more than the routine needs, to show that a finished routine is not resumed.
  Runtime::RunFrames(5, 0.1f);
  EXPECT_THAT(frames, ElementsAre(0, 1, 2, 3));
}

TEST_F(RoutineTest, TimedWaitsResumeOnTheFirstFrameAtOrPastTheirTime) {
  struct Case {
    const char* name;
    float timeScale;
    bool realtime;
    int expectedFrame;  // -1: not within 6 frames
  };
  // Waiting 0.25 s in 0.1 s frames ends on frame 3, at 0.3 s. At half speed a frame adds 0.05 s,
  // which reaches 0.25 s on frame 5. At scale 0 scaled time stands still, while the realtime wait
  // still ends on frame 3.
  const Case cases[] = {
      {"scaled", 1.0f, false, 3},
      {"scaled, half speed", 0.5f, false, 5},
      {"scaled, paused", 0.0f, false, -1},
      {"realtime, paused", 0.0f, true, 3},
  };
  for (const Case& c : cases) {
    // Starts each case from frame 0 with fresh time; otherwise the expected frame numbers would
    // carry over from the case before.
    Runtime::Shutdown();
    SetUp();
    Time::setTimeScale(c.timeScale);
    int resumedAt = -1;
    // Everything the routine needs comes in as parameters, which are kept in the coroutine frame.
    // Captures would stay in the lambda object, which can be gone when the routine resumes.
    auto wait = [](bool realtime, int& out) -> Routine {
      if (realtime) {
        co_await SecondsRealtime{0.25f};
      } else {
        co_await Seconds{0.25f};
      }
      out = Time::frameCount();
    };
    runner->StartRoutine(wait(c.realtime, resumedAt));
    Runtime::RunFrames(6, 0.1f);
    EXPECT_EQ(resumedAt, c.expectedFrame) << c.name;
    Runtime::Shutdown();  // while this case's locals live
  }
}

TEST_F(RoutineTest, PredicateWaitsAreCheckedAfterUpdate) {
  bool ready = false;
  int untilAt = -1, whileAt = -1;
  auto until = [](bool& flag, int& out) -> Routine {
    co_await Until{[&flag] { return flag; }};
    out = Time::frameCount();
  };
  auto waitWhile = [](bool& flag, int& out) -> Routine {
    // The condition is negated, so both routines wait for the same moment: ready becoming true.
    co_await WaitWhile{[&flag] { return !flag; }};
    out = Time::frameCount();
  };
  runner->StartRoutine(until(ready, untilAt));
  runner->StartRoutine(waitWhile(ready, whileAt));
  Recorder* setter = object->AddComponent<Recorder>(nullptr, "setter");
  // The flag is set during Update of frame 3 and both routines resume in that same frame. A check
  // made before Update would see it on frame 4.
  setter->onUpdate = [&ready](Recorder&) {
    if (Time::frameCount() == 3) ready = true;
  };
  Runtime::RunFrames(5, 0.1f);
  EXPECT_EQ(untilAt, 3);
  EXPECT_EQ(whileAt, 3);
}

TEST_F(RoutineTest, AsyncOperationResumesTheFrameAfterItIsDone) {
  Ref<ManualOperation> operation = MakeRef<ManualOperation>();
  int resumedAt = -1;
  // Takes the Ref by value, so the coroutine frame shares ownership of the operation while it
  // waits.
  auto wait = [](Ref<ManualOperation> op, int& out) -> Routine {
    co_await op;
    out = Time::frameCount();
  };
  runner->StartRoutine(wait(operation, resumedAt));
  Recorder* finisher = object->AddComponent<Recorder>(nullptr, "finisher");
  // Finishing in LateUpdate of frame 2 marks the operation done in that frame, but the routine
  // does not go on until frame 3.
  finisher->onLateUpdate = [operation](Recorder&) {
    if (Time::frameCount() == 2) operation->Finish();
  };
  Runtime::RunFrames(4, 0.1f);
  EXPECT_EQ(operation->doneFrame(), 2);
  EXPECT_EQ(resumedAt, 3);
}

TEST_F(RoutineTest, SlotsFollowTheFrameOrder) {
  Recorder* recorder = object->AddComponent<Recorder>(&journal, "b");
  (void)recorder;
  // Gives exactly one fixed step in each frame.
  Time::setFixedDeltaTime(0.1f);
  auto routine = [](Journal& j) -> Routine {
    co_await NextFrame{};
    j.Add("after Update");
    // Reached after Update of frame 1, when that frame's fixed step is already over, so the wait
    // lasts until frame 2. The end-of-frame wait then finishes within frame 2, after LateUpdate.
    co_await FixedStep{};
    j.Add("after FixedUpdate");
    co_await EndOfFrame{};
    j.Add("end of frame");
  };
  runner->StartRoutine(routine(journal));
  journal.Clear();
  Runtime::RunFrames(2, 0.1f);
  EXPECT_THAT(journal.Take(),
              ElementsAre("b.Start", "b.FixedUpdate", "b.Update", "after Update", "b.LateUpdate",  // frame 1
                          "b.FixedUpdate", "after FixedUpdate", "b.Update", "b.LateUpdate", "end of frame"));
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInsideTheParent) {
  std::vector<std::string> steps;
  struct Steps {
    static Routine Child(std::vector<std::string>& s) {
      s.push_back("child begins " + std::to_string(Time::frameCount()));
      co_await NextFrame{};
      s.push_back("child ends " + std::to_string(Time::frameCount()));
    }
    static Routine Parent(std::vector<std::string>& s) {
      s.push_back("parent begins");
      // The child starts within the same call, on frame 0. When it ends on frame 1 the parent goes
      // on in that frame too, so nesting costs no extra frame.
      co_await Child(s);
      s.push_back("parent resumes " + std::to_string(Time::frameCount()));
      co_await NextFrame{};
      s.push_back("parent ends " + std::to_string(Time::frameCount()));
    }
  };
  runner->StartRoutine(Steps::Parent(steps));
  Runtime::RunFrames(3, 0.1f);
  EXPECT_THAT(steps, ElementsAre("parent begins", "child begins 0", "child ends 1", "parent resumes 1",
                                 "parent ends 2"));
}

TEST_F(RoutineTest, StopsWithItsBehaviourOrDeactivationButNotWhenDisabled) {
  struct Case {
    const char* name;
    // Receives the fixture rather than captured pointers, because SetUp replaces object and runner
    // for each case.
    std::function<void(RoutineTest&, RoutineHandle)> act;
    int expectedResumes;  // of 4 frames; the first resume happens before `act`
  };
  const Case cases[] = {
      {"disabled", [](RoutineTest& t, RoutineHandle) { t.runner->setEnabled(false); }, 4},
      {"deactivated", [](RoutineTest& t, RoutineHandle) { t.object->SetActive(false); }, 1},
      // Destroy waits for the end of the frame: one more resume.
      {"behaviour destroyed", [](RoutineTest& t, RoutineHandle) { Object::Destroy(t.runner); }, 2},
      {"object destroyed", [](RoutineTest& t, RoutineHandle) { Object::DestroyImmediate(t.object); }, 1},
      {"stopped by handle", [](RoutineTest& t, RoutineHandle h) { t.runner->StopRoutine(h); }, 1},
      {"all stopped", [](RoutineTest& t, RoutineHandle) { t.runner->StopAllRoutines(); }, 1},
  };
  for (const Case& c : cases) {
    Runtime::Shutdown();
    SetUp();
    bool destroyed = false;
    int resumes = 0;
    auto loop = [](bool& flag, int& count) -> Routine {
      // A local of an endless loop, so its destructor runs only if the routine is stopped and its
      // frame destroyed.
      Sentinel sentinel{&flag};
      for (;;) {
        co_await NextFrame{};
        ++count;
      }
    };
    const RoutineHandle handle = runner->StartRoutine(loop(destroyed, resumes));
    Runtime::Tick(0.1f);
    c.act(*this, handle);
    // With the first Tick this makes 4 frames. Disabling the behaviour does not stop the routine,
    // so it reaches 4 resumes; the immediate stops stay at 1.
    Runtime::RunFrames(3, 0.1f);
    EXPECT_EQ(resumes, c.expectedResumes) << c.name;
    // Must be read before the Shutdown below, which also ends a routine that is still running and
    // sets the flag.
    EXPECT_EQ(destroyed, c.expectedResumes < 4) << c.name;
    Runtime::Shutdown();  // the sentinel writes to this case's local
  }
}

TEST_F(RoutineTest, RefusedOnAnInactiveObject) {
  object->SetActive(false);
  Debug::Capture capture;
  // The coroutine is created before StartRoutine can refuse it. That frames stays empty shows that
  // the body does not begin on creation.
  const RoutineHandle handle = runner->StartRoutine(CountFrames(frames, 1));
  EXPECT_FALSE(handle.IsValid());
  EXPECT_THAT(frames, IsEmpty());
  EXPECT_TRUE(capture.Contains("is inactive", LogType::Warning));
}

TEST_F(RoutineTest, ExceptionsAreLoggedAndEndTheRoutine) {
  auto failing = []() -> Routine {
    co_await NextFrame{};
    // Thrown after a wait, so it arises inside a frame and not in StartRoutine. It is logged there
    // and does not come out of RunFrames.
    throw std::runtime_error("boom");
  };
  Debug::Capture capture;
  runner->StartRoutine(failing());
  Runtime::RunFrames(2, 0.1f);
  EXPECT_TRUE(capture.Contains("boom", LogType::Exception));
}

}  // namespace
}  // namespace engine::test
