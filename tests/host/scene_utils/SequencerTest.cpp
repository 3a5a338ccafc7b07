/*
 * Checks a component that steps through timed sprites and shows the current one on its targets.
 * Each tick advances a clock, the clock wrapped by the total time picks an entry, and a change of
 * entry is passed to the sequence, which sets the sprite on a renderer. A counting subclass
 * records those calls, so the tests can tell one update per change from one per frame. The
 * sequence's own method is also called directly for odd targets and indices.
 */
#include <string>
#include <vector>

#include "SceneUtilFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "host/scene_utils/Sequencer.h"
#include "host/scene_utils/SpriteSequence.h"

namespace {

using engine::Ref;
using engine::Sprite;
using engine::SpriteRenderer;
using Velmora::Util::Sequencer;
using Velmora::Util::SpriteItem;
using Velmora::Util::SpriteSequence;

// Counts what reaches the targets, then shows it as usual.
class CountingSequence : public SpriteSequence {
 public:
  // Indices in the order of the calls; a needless repeat would show up as two equal neighbours.
  std::vector<int> shown;
  void Do(engine::Component* target, int index) override {
    shown.push_back(index);
    SpriteSequence::Do(target, index);
  }
};

Ref<Sprite> NamedSprite(const char* name) {
  Ref<Sprite> sprite(new Sprite());
  sprite->setName(name);
  return sprite;
}

// The time is how long the entry stays on show, not the moment at which it starts.
Ref<SpriteItem> Entry(float time, Ref<Sprite> sprite) {
  Ref<SpriteItem> item(new SpriteItem());
  item->time = time;
  item->item = std::move(sprite);
  return item;
}

class SequencerTest : public scene_utils_test::RuntimeTest {
 protected:
  void SetUp() override {
    EmptyWorldTest::SetUp();
    sequence = Ref<CountingSequence>(new CountingSequence());
    // Entry 0 lasts 0.5 s and entry 1 lasts 1 s, 1.5 s in all. The sprites already exist here,
    // since member initialisers run before SetUp.
    sequence->sequence = {Entry(0.5f, a), Entry(1.0f, b)};
  }
  Ref<Sprite> a = NamedSprite("a");
  Ref<Sprite> b = NamedSprite("b");
  Ref<CountingSequence> sequence;
};

// The parameter picks the clock: true for the engine's time, false for the sequencer's own count.
// Both begin at 0 in a fresh world, so one table of expected sprites serves both.
class SequencerClockTest : public SequencerTest, public ::testing::WithParamInterface<bool> {};

// Quarter-second frames are exact in binary, so the boundaries are exact too.
TEST_P(SequencerClockTest, HalfAndOneSecondEntriesLoopEveryOneAndAHalfSecondsOnce) {
  engine::GameObject* object = engine::GameObject::Create("flag");
  SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
  Sequencer* sequencer = object->AddComponent<Sequencer>();
  sequencer->SS = sequence;
  sequencer->bUseGlobalTime = GetParam();
  sequencer->targets = {Ref<engine::Component>(renderer)};

  // Time after each frame: 0.25 .. 3.0; entry 0 while t mod 1.5 <= 0.5.
  const char* expected[] = {"a", "a", "b", "b", "b", "a", "a", "a", "b", "b", "b", "a"};
  // At 0.5 the first entry still shows, as its end belongs to it; 0.75 to 1.25 show the second,
  // and 1.5 wraps to 0 and starts over.
  for (const char* name : expected) {
    engine::Runtime::Tick(0.25f);
    ASSERT_NE(renderer->sprite(), nullptr);
    EXPECT_EQ(renderer->sprite()->name(), name) << "at t=" << engine::Time::time();
  }
  // Each change reached the target once.
  EXPECT_EQ(sequence->shown, (std::vector<int>{0, 1, 0, 1, 0}));
  // The last frame ends at 3.0, which wraps to 0 and opens the third round with entry 0.
  EXPECT_EQ(sequencer->_iLastIndex, 0);
  EXPECT_FLOAT_EQ(sequencer->_fTotalTime, 1.5f);
  if (!GetParam()) {
    // The local clock itself is not wrapped: 12 frames of 0.25 leave it at 3.0, two full loops.
    EXPECT_FLOAT_EQ(sequencer->fLocalTime, 3.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Clock, SequencerClockTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GlobalTime" : "LocalTime"; });

TEST_F(SequencerTest, DoFindsTheRendererBesideATargetAndIgnoresBadIndices) {
  engine::GameObject* object = engine::GameObject::Create("holder");
  SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
  Sequencer* other = object->AddComponent<Sequencer>();  // any component of the object
  // The qualified name bypasses the counting override and calls the base method directly.
  sequence->SpriteSequence::Do(other, 1);
  ASSERT_NE(renderer->sprite(), nullptr);
  EXPECT_EQ(renderer->sprite()->name(), "b");

  // With two entries, 2 is just past the end and -1 lies before the start; both leave the sprite
  // as it was.
  sequence->SpriteSequence::Do(other, 2);
  sequence->SpriteSequence::Do(other, -1);
  EXPECT_EQ(renderer->sprite()->name(), "b");

  // No renderer on the object: nothing happens.
  engine::GameObject* bare = engine::GameObject::Create("bare");
  sequence->SpriteSequence::Do(bare->AddComponent<Sequencer>(), 0);
  EXPECT_EQ(bare->GetComponent<SpriteRenderer>(), nullptr);
}

TEST_F(SequencerTest, ASequenceWithoutTimeShowsNothing) {
  engine::GameObject* object = engine::GameObject::Create("flag");
  SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
  Sequencer* sequencer = object->AddComponent<Sequencer>();
  // The list is not empty, but a total time of 0 gives no loop to wrap the clock into, so no entry
  // is ever shown.
  sequence->sequence = {Entry(0.0f, a)};
  sequencer->SS = sequence;
  sequencer->targets = {Ref<engine::Component>(renderer)};
  engine::Runtime::RunFrames(3, 0.25f);
  EXPECT_EQ(renderer->sprite(), nullptr);
  EXPECT_TRUE(sequence->shown.empty());
}

}  // namespace
