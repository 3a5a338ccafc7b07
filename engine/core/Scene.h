#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

// A handle to a scene held by SceneManager. Copies are cheap; a handle to an
// unloaded scene answers IsValid() == false.
class Scene {
 public:
  Scene() = default;

  bool IsValid() const;
  const std::string& name() const;
  const std::string& path() const;
  // Position in the build list, -1 for scenes not in it.
  int buildIndex() const;
  // False while the scene is being built; true once its objects are live.
  bool isLoaded() const;
  int rootCount() const;
  void GetRootGameObjects(std::vector<GameObject*>& out) const;
  std::vector<GameObject*> GetRootGameObjects() const;

  int handle() const noexcept { return handle_; }
  friend bool operator==(Scene a, Scene b) noexcept { return a.handle_ == b.handle_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  explicit Scene(int handle) : handle_(handle) {}
  int handle_ = 0;
};

}  // namespace engine
