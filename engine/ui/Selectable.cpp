/*
 * Defines the constructor and destructor of the control base class, both defaulted.
 */
#include "engine/ui/Selectable.h"

namespace engine {

Selectable::Selectable() = default;
Selectable::~Selectable() = default;

}  // namespace engine
