/*
 * Counts LateUpdate calls until the chosen frame, then logs the sprite total and one line per
 * renderer. The latch is set before the report, so later calls return at once. Quitting, if asked
 * for, comes after the logging.
 */
#include "tools/corvane/demo/SortingReporter.h"

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace corvane {
namespace {

// "Map/Bulk/Tile/Body/Top": from the reporter's object down to the sprite.
std::string PathBelow(const engine::Transform* root, const engine::Transform* node) {
  // Builds the path leaf first, prepending each parent's name. If node is root, the result is its
  // name alone; a node outside root's subtree yields the path from its topmost ancestor.
  std::string path = node->gameObject()->name();
  while (node != root && node->parent() != nullptr) {
    node = node->parent();
    path = node->gameObject()->name() + "/" + path;
  }
  return path;
}

}  // namespace

void SortingReporter::LateUpdate() {
  // With reportFrame 3, calls one and two return and the third reports; 0 or 1 reports on the
  // first.
  if (reported_ || ++framesSeen_ < reportFrame) return;
  reported_ = true;
  Report();
  if (quitAfterReport) engine::Application::Quit();
}

void SortingReporter::Report() const {
  std::vector<engine::SpriteRenderer*> renderers;
  gameObject()->GetComponentsInChildren(renderers);
  engine::Debug::Log(engine::Debug::Format("demo: %zu sprites in \"%s\" after %d frames", renderers.size(),
                                           gameObject()->name().c_str(), framesSeen_));
  for (const engine::SpriteRenderer* renderer : renderers) {
    const engine::Sprite* sprite = renderer->sprite();
    engine::Debug::Log(engine::Debug::Format("demo: %s shows %s at order %d",
                                             PathBelow(transform(), renderer->transform()).c_str(),
                                             sprite != nullptr ? sprite->name().c_str() : "nothing",
                                             renderer->sortingOrder()));
  }
}

}  // namespace corvane
