/*
 * Publishes the collider group components and the static collider tools to the engine's type
 * registry under one module name. RegisterColliderTypes runs two passes on the registry it is
 * given, components first and the static helper second. Entries mostly wrap calls in captureless
 * lambdas, which lets one public name stand for several C++ overloads and lets a getter adapt its
 * result before handing it out.
 */
#include "host/isometric/colliders/ColliderTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/colliders/ColliderHelper.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/colliders/SubColliderHelper.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {
namespace {

using engine::Vector2;
using engine::Vector3;
using QTI = engine::QueryTriggerInteraction;

constexpr const char* kModule = "Velmora.Isometric";

void RegisterGroups(engine::TypeRegistry& r) {
  r.Class<SubColliderHelper>(kModule, "SubColliderHelper")
      .Property<[](SubColliderHelper& s) { return s.BC(); }>("BC")
      .Property<[](SubColliderHelper& s) { return s.GlobalBounds(); }>("GlobalBounds",
                                                                        {.doc = "Box bounds, enabled or not"});

  // _ISOBasis is bound as the member itself, whereas SetUp and Remove change it and then re-sort
  // the sprites too.
  r.Class<RegularCollider>(kModule, "RegularCollider")
      .Field<&RegularCollider::_ISOBasis>("_ISOBasis", {.doc = "Sorting basis in use", .serialized = true})
      .Property<[](RegularCollider& c) {
        // The cached list holds Ref wrappers, so their raw pointers are copied into a fresh
        // vector. Order and length match the cache, so a child without a sprite keeps its null
        // slot, and changing the copy leaves the group's cache alone.
        std::vector<Iso2DObject*> sprites;
        for (const engine::Ref<Iso2DObject>& s : c.Iso2Ds()) sprites.push_back(s.get());
        return sprites;
      }>("Iso2Ds")
      .Property<[](RegularCollider& c) { return c.Tile(); }>("Tile")
      .Property<[](RegularCollider& c) { return c.ParentRC(); }>("ParentRC")
      .Method<[](RegularCollider& c) { return c.GetBounds(); }>("GetBounds")
      .Method<[](RegularCollider& c, bool withBasis) { return c.CalcSortingOrder(withBasis); }>("CalcSortingOrder")
      .Method<[](RegularCollider& c, bool childRC) { c.Update_SortingOrder(childRC); }>("Update_SortingOrder")
      .Method<[](RegularCollider& c) { return c.GetISOBasis(); }>("GetISOBasis")
      .Method<[](RegularCollider& c, ISOBasis* basis) { return c.SetUp(basis); }>("SetUp")
      .Method<[](RegularCollider& c) { c.Remove(); }>("Remove")
      .Method<[](RegularCollider& c) { return c.IsOnGroundObject(); }>("IsOnGroundObject")
      .Method<[](RegularCollider& c) { c.Randomize(); }>("Randomize")
      .Method<[](RegularCollider& c, const Vector2& half, const Vector2& scale, int tries) {
        c.Randomize(half, scale, tries);
      }>("Randomize");
}

void RegisterHelper(engine::TypeRegistry& r) {
  r.StaticClass<ColliderHelper>(kModule, "ColliderHelper", "Static collider tools")
      // fAboveGround (an in-out distance) and Intersect (a plane) are host-side only.
      .Static<&ColliderHelper::GetStatelessBounds>("GetStatelessBounds")
      .Static<[](engine::Collider* col, engine::GameObject* go, float fMaxHeight, bool bDontMove, QTI q) {
        // DropToFloor has three overloads, so its bare address would be ambiguous as a template
        // argument; each lambda's parameter list picks one. The default for the trigger option
        // does not carry over, as q is a plain parameter here.
        return ColliderHelper::DropToFloor(col, go, fMaxHeight, bDontMove, q);
      }>("DropToFloor")
      .Static<[](IsoTile* tile, float fMaxHeight, bool bDontMove, QTI q) {
        return ColliderHelper::DropToFloor(tile, fMaxHeight, bDontMove, q);
      }>("DropToFloor")
      .Static<[](const engine::Bounds& bound, engine::GameObject* go, float fMaxHeight, bool bDontMove, QTI q) {
        return ColliderHelper::DropToFloor(bound, go, fMaxHeight, bDontMove, q);
      }>("DropToFloor");
}

}  // namespace

void RegisterColliderTypes(engine::TypeRegistry& registry) {
  RegisterGroups(registry);
  RegisterHelper(registry);
}

}  // namespace Velmora::Isometric
