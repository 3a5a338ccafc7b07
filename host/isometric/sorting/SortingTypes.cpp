/*
 * Describes the sorting classes to the engine's type registry, so that their fields, properties
 * and methods can be reached by name. RegisterSortingTypes is the entry point and runs one helper
 * per group of types: the formula, the sorting component, the basis with its record, and the
 * sprite bases. The helpers share nothing but the registry passed in and the module name. A
 * member's C++ pointer and its registered string stand side by side, so renaming one does not
 * rename the other.
 */
#include "host/isometric/sorting/SortingTypes.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/sorting/ISOBasis.h"
#include "host/isometric/sorting/Iso2DBase.h"
#include "host/isometric/sorting/IsoTransform.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/sorting/IsometricSortingOrderUtility.h"

namespace Velmora::Isometric {
namespace {

constexpr const char* kModule = "Velmora.Isometric";

// Both overloads are registered under the same name. A plain function pointer to an overloaded
// function is ambiguous, so each lambda picks its overload by parameter type. The third overload,
// which takes the weights directly, is not registered.
void RegisterUtility(engine::TypeRegistry& r) {
  using U = IsometricSortingOrderUtility;
  r.StaticClass<U>(kModule, "IsometricSortingOrderUtility", "The isometric sorting formula")
      .Static<[](const engine::Vector3& p) { return U::IsometricSortingOrder(p); }>(
          "IsometricSortingOrder", {.doc = "Sorting order of a world point; 0 in normal mode"})
      .Static<[](engine::Transform* t) { return U::IsometricSortingOrder(t); }>("IsometricSortingOrder");
}

void RegisterSortingOrder(engine::TypeRegistry& r) {
  using S = IsometricSortingOrder;
  // Default_LastSortingOrder is a static constant without a member to point at, so a lambda that
  // ignores its object supplies it. _iExternAdd and _ISOBasis are saved but kept from scripts,
  // which go through the iExternAdd property and GetISOBasis instead. The cached child lists and
  // the update callbacks are not registered, and bCorrupted is not marked as serialized.
  r.Class<S>(kModule, "IsometricSortingOrder")
      .Property<[](S&) { return S::Default_LastSortingOrder; }>("Default_LastSortingOrder")
      .Field<&S::bLastISOMode>("bLastISOMode", {.serialized = true})
      .Field<&S::iLastSortingOrder>("iLastSortingOrder", {.doc = "The object's current order", .serialized = true})
      .Field<&S::iParticleSortingAdd>("iParticleSortingAdd",
                                      {.doc = "Added to the orders of the particle systems", .serialized = true})
      .Field<&S::bCorrupted>("bCorrupted")
      .Field<&S::_iExternAdd>("_iExternAdd", {.serialized = true, .scriptVisible = false})
      .Property<&S::iExternAdd, &S::set_iExternAdd>("iExternAdd", {.doc = "Addend from movement components"})
      .Field<&S::_ISOBasis>("_ISOBasis", {.serialized = true, .scriptVisible = false})
      .Method<&S::GetISOBasis>("GetISOBasis")
      .Method<&S::SetUp>("SetUp")
      .Method<&S::Remove>("Remove")
      .Method<&S::DestroyISOBasis>("DestroyISOBasis")
      .Method<&S::GetBounds>("GetBounds")
      .Method<&S::IsOnGroundObject>("IsOnGroundObject")
      .Method<&S::Update_SortingOrder>("Update_SortingOrder")
      .Method<&S::Undo_UpdateDepthFudge>("Undo_UpdateDepthFudge")
      .Method<&S::CalcSortingOrder>("CalcSortingOrder")
      .Method<&S::Update_Transform_SortingOrder>("Update_Transform_SortingOrder")
      .Method<&S::Reset_SortingOrder>("Reset_SortingOrder")
      .Method<&S::Corrupt_LastSortingOrder>("Corrupt_LastSortingOrder")
      .Method<&S::IsCorrupted_LastSortingOrder>("IsCorrupted_LastSortingOrder")
      .Method<&S::Corrupt_Child>("Corrupt_Child");
}

void RegisterBasis(engine::TypeRegistry& r) {
  using B = ISOBasis;
  using R = ISOBasis::TransformNFloat;
  // A record of two saved fields, nested in ISOBasis in C++ but registered in the module under its
  // own short name.
  r.Class<R>(kModule, "TransformNFloat", {.isRecord = true})
      .Field<&R::_t>("_t", {.serialized = true})
      .Field<&R::_f>("_f", {.serialized = true});
  // GetBounds and the two forms of getSortingOrderBasis go through lambdas, which fix the argument
  // list that is meant; the other methods are bound by member pointer. Misspelt names such as
  // _depthedTrasforms are registered exactly as the C++ members are spelt, so both sides must
  // change together.
  r.Class<B>(kModule, "ISOBasis")
      .Field<&B::bActivated>("bActivated", {.serialized = true})
      .Field<&B::bDoNotDestroyAutomatically>("bDoNotDestroyAutomatically", {.serialized = true})
      .Field<&B::isOnGroundObject>("isOnGroundObject", {.doc = "A standing object", .serialized = true})
      .Field<&B::_ISO_Offset>("_ISO_Offset",
                              {.doc = "Basis point from the bounds centre, in bounds sizes", .serialized = true})
      .Field<&B::_depthedTrasforms>("_depthedTrasforms", {.serialized = true})
      .Field<&B::transforms>("transforms", {.serialized = true})
      .Property<&B::Parent>("Parent")
      .Method<[](B& b) { return b.GetBounds(); }>("GetBounds")
      .Method<[](B& b, const engine::Bounds& bounds) { return b.getSortingOrderBasis(bounds); }>(
          "getSortingOrderBasis")
      .Method<[](B& b) { return b.getSortingOrderBasis(); }>("getSortingOrderBasis")
      .Method<&B::GetOffsetViaParentRC>("GetOffsetViaParentRC")
      .Method<&B::CalcSortingOrder>("CalcSortingOrder")
      .Method<&B::GetCollider>("GetCollider")
      .Method<&B::AutoSetup_DepthTransforms>("AutoSetup_DepthTransforms")
      .Method<&B::ApplyDepth_Transforms>("ApplyDepth_Transforms")
      .Method<&B::UpdateDepth_Transforms>("UpdateDepth_Transforms")
      .Method<&B::RevertDepth_Transforms>("RevertDepth_Transforms")
      .Method<&B::CheckDepth_Transform>("CheckDepth_Transform")
      .Method<&B::Clear_DepthTransforms>("Clear_DepthTransforms")
      .Method<&B::MarkToDepthedTransformsIso2DObjects>("MarkToDepthedTransformsIso2DObjects");
}

void RegisterSprites(engine::TypeRegistry& r) {
  // Registered by name alone, with no members of its own.
  r.Class<IsoTransform>(kModule, "IsoTransform");
  r.Class<Iso2DBase>(kModule, "Iso2DBase")
      .Property<&Iso2DBase::sprr>("sprr")
      .Method<&Iso2DBase::Update_SortingOrder>(
          "Update_SortingOrder", {.doc = "Sorts the sprite and its sub-sprites from an order; answers the next free one"});
}

}  // namespace

void RegisterSortingTypes(engine::TypeRegistry& registry) {
  RegisterUtility(registry);
  RegisterSortingOrder(registry);
  RegisterBasis(registry);
  RegisterSprites(registry);
}

}  // namespace Velmora::Isometric
