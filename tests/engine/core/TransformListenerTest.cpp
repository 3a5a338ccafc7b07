/*
 * Checks when a TransformListener is told that its transform moved. The fixture builds a tree of
 * four transforms, and tests attach counting listeners to some of them, change others and compare
 * the counts. After one notice a listener stays pending and hears nothing more until
 * AcknowledgeNotice, so the tests alternate changes with acknowledgements. The last test covers
 * the ways listening ends.
 */
#include <functional>
#include <memory>
#include <string>

#include "engine/core/TransformListener.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

class CountingListener : public TransformListener {
 public:
  int notices = 0;

 protected:
  void OnTransformChanged() override { ++notices; }
};

class TransformListenerTest : public CoreTest {
 public:
  // root -> middle -> leaf, plus a sibling of middle.
  void SetUp() override {
    CoreTest::SetUp();
    root = Make("root");
    middle = Make("middle", root);
    leaf = Make("leaf", middle);
    sibling = Make("sibling", root);
  }
  Transform* Make(const char* name, Transform* parent = nullptr) {
    Transform* t = GameObject::Create(name)->transform();
    if (parent != nullptr) t->SetParent(parent, false);
    return t;
  }
  Transform* root = nullptr;
  Transform* middle = nullptr;
  Transform* leaf = nullptr;
  Transform* sibling = nullptr;
};

TEST_F(TransformListenerTest, ChangesOfTheTransformOrAnAncestorAreToldAndOthersAreNot) {
  struct Case {
    std::string what;
    // Takes the fixture as an argument because SetUp replaces its transforms for each case;
    // pointers stored in the table would still name the first tree.
    std::function<void(TransformListenerTest&)> change;
    int notices;
  };
  // Setting hasChanged counts as a change even though the pose stays the same, while clearing it
  // does not. Three changes in a row give one notice, as the first is still pending when the
  // others come.
  const Case cases[] = {
      {"own local position", [](auto& t) { t.middle->setLocalPosition({1, 0, 0}); }, 1},
      {"own rotation", [](auto& t) { t.middle->setRotation(Quaternion::Euler(0, 30, 0)); }, 1},
      {"own scale", [](auto& t) { t.middle->setLocalScale({2, 2, 2}); }, 1},
      {"parent's position", [](auto& t) { t.root->setPosition({0, 3, 0}); }, 1},
      {"re-parented", [](auto& t) { t.middle->SetParent(t.sibling); }, 1},
      {"parent re-parented", [](auto& t) { t.root->SetParent(t.Make("elsewhere")); }, 1},
      {"own hasChanged set", [](auto& t) { t.middle->setHasChanged(true); }, 1},
      {"parent's hasChanged set", [](auto& t) { t.root->setHasChanged(true); }, 1},
      {"several changes before acknowledging",
       [](auto& t) {
         t.root->setPosition({1, 0, 0});
         t.middle->setLocalPosition({0, 1, 0});
         t.middle->SetParent(t.sibling);
       },
       1},
      {"a child moved", [](auto& t) { t.leaf->setLocalPosition({1, 0, 0}); }, 0},
      {"a sibling moved", [](auto& t) { t.sibling->setLocalPosition({1, 0, 0}); }, 0},
      {"hasChanged cleared", [](auto& t) { t.middle->setHasChanged(false); }, 0},
      {"values read", [](auto& t) { (void)t.middle->position(); }, 0},
  };
  for (const Case& c : cases) {
    // GoogleTest has already called this once, and no TearDown runs in between, so SetUp must bear
    // repeated calls.
    SetUp();  // a fresh tree per case
    CountingListener listener;
    listener.Listen(middle);
    c.change(*this);
    EXPECT_EQ(listener.notices, c.notices) << c.what;
    EXPECT_EQ(listener.noticePending(), c.notices > 0) << c.what;
  }
}

TEST_F(TransformListenerTest, AcknowledgingLetsTheNextChangeBeTold) {
  CountingListener listener;
  listener.Listen(leaf);
  root->setPosition({1, 0, 0});
  listener.AcknowledgeNotice();
  EXPECT_FALSE(listener.noticePending());
  root->setPosition({2, 0, 0});
  EXPECT_EQ(listener.notices, 2);
  // The acknowledged pose is the new one.
  listener.AcknowledgeNotice();
  // Nothing but root was moved, so leaf's world position equals root's.
  EXPECT_EQ(leaf->position(), Vector3(2, 0, 0));
}

// A change stops its walk at transforms already marked, which must not hide
// it from listeners below that acknowledged in the meantime, or that started
// listening under a moved parent nobody read.
TEST_F(TransformListenerTest, ListenersBelowAnUnreadMoveHearTheNextOne) {
  CountingListener onLeaf;
  CountingListener onSibling;
  onLeaf.Listen(leaf);
  onSibling.Listen(sibling);
  root->setPosition({1, 0, 0});
  onLeaf.AcknowledgeNotice();  // the sibling's listener leaves its notice pending
  // onLeaf has acknowledged and gets its second notice. onSibling has not, so it stays at one
  // until it does.
  root->setPosition({2, 0, 0});
  EXPECT_EQ(onLeaf.notices, 2);
  EXPECT_EQ(onSibling.notices, 1);
  onSibling.AcknowledgeNotice();
  root->setPosition({3, 0, 0});
  EXPECT_EQ(onSibling.notices, 2);

  middle->setLocalPosition({0, 1, 0});  // nobody reads the new pose
  CountingListener late;
  // leaf's pose is already out of date when listening begins, yet the next move must still reach
  // this listener.
  late.Listen(leaf);
  middle->setLocalPosition({0, 2, 0});
  EXPECT_EQ(late.notices, 1);
}

TEST_F(TransformListenerTest, ListeningEndsWithStopTheListenerOrTheObject) {
  CountingListener stopped;
  stopped.Listen(middle);
  stopped.StopListening();
  root->setPosition({1, 0, 0});
  EXPECT_EQ(stopped.notices, 0);
  EXPECT_EQ(stopped.listenedTransform(), nullptr);

  // A listener gone before its transform is not told (sanitizer builds catch a dangling one).
  auto gone = std::make_unique<CountingListener>();
  gone->Listen(middle);
  // The destructor has to take the listener off middle, or the next move would call into freed
  // memory.
  gone.reset();
  root->setPosition({2, 0, 0});

  CountingListener outlives;
  outlives.Listen(leaf);
  // Destroying the object clears the listener's transform, so the two calls that follow must cope
  // with having none.
  Object::DestroyImmediate(leaf->gameObject());
  EXPECT_EQ(outlives.listenedTransform(), nullptr);
  outlives.AcknowledgeNotice();
  outlives.StopListening();
}

}  // namespace
}  // namespace engine::test
