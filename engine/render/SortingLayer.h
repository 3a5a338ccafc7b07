#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A named drawing band. Renderers draw by ascending layer value, then by
// sortingOrder. The project's list always holds "Default" (id 0); a
// layer's value is its index in the list (0..n-1), so the project may place
// layers below Default.
//
// Ids are stable: they come from the layer's name (a hash, never 0 for
// another layer), so scenes that stored an id keep it when the project
// re-orders or adds layers. The registry is main-thread state.
struct SortingLayer {
  int id = 0;
  std::string name;
  int value = 0;

  // The project's layers in drawing order.
  static const std::vector<SortingLayer>& layers();
  // Replaces the project's layers with `names` in drawing order. "Default"
  // is kept where the list names it, else it goes first; empty and repeated
  // names are skipped with a warning.
  static void SetLayers(std::span<const std::string> names);
  // Appends a layer (drawn above every other); answers its id. An existing
  // name answers the existing id.
  static int Add(std::string_view name);
  // Back to the single "Default" layer (tests, Runtime restarts).
  static void Reset();

  // The id of the named layer; 0 (Default) for an unknown name, so that
  // renderers given an unknown name fall back to the default layer.
  static int NameToID(std::string_view name);
  // The name of the layer with this id; "" for an unknown id.
  static std::string IDToName(int id);
  // The layer's value (its index); Default's value for an unknown id.
  static int GetLayerValueFromID(int id);
  static int GetLayerValueFromName(std::string_view name);
  static bool IsValid(int id);
};

}  // namespace engine
