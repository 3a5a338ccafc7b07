/*
 * Describes the navigation classes to the type registry, so that their members can be reached by
 * name. One function each covers the agent component, the surface component and the static
 * queries. RegisterNavigationTypes adds all three to a given registry, while
 * EnsureNavigationTypesRegistered does so once for the global one, physics first, and then seals
 * it.
 */
#include "engine/navigation/NavigationTypes.h"

#include "engine/core/Debug.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// A property with a getter and a setter is writable; one with a getter alone, such as velocity or
// remainingDistance, is read-only. The serialized flag is set on the tuning values, while runtime
// state such as destination and isStopped goes without it. Note that updateRotation is serialized
// and updatePosition is not.
void RegisterAgent(TypeRegistry& r) {
  r.Class<NavMeshAgent>(kModule, "NavMeshAgent")
      .Property<&NavMeshAgent::destination, &NavMeshAgent::setDestination>("destination")
      .Property<&NavMeshAgent::baseOffset, &NavMeshAgent::setBaseOffset>("baseOffset", {.serialized = true})
      .Property<&NavMeshAgent::stoppingDistance, &NavMeshAgent::setStoppingDistance>("stoppingDistance",
                                                                                    {.serialized = true})
      .Property<&NavMeshAgent::speed, &NavMeshAgent::setSpeed>("speed", {.serialized = true})
      .Property<&NavMeshAgent::angularSpeed, &NavMeshAgent::setAngularSpeed>(
          "angularSpeed", {.doc = "Degrees per second", .serialized = true})
      .Property<&NavMeshAgent::acceleration, &NavMeshAgent::setAcceleration>("acceleration", {.serialized = true})
      .Property<&NavMeshAgent::radius, &NavMeshAgent::setRadius>("radius", {.serialized = true})
      .Property<&NavMeshAgent::height, &NavMeshAgent::setHeight>("height", {.serialized = true})
      .Property<&NavMeshAgent::autoTraverseOffMeshLink, &NavMeshAgent::setAutoTraverseOffMeshLink>(
          "autoTraverseOffMeshLink", {.serialized = true})
      .Property<&NavMeshAgent::updatePosition, &NavMeshAgent::setUpdatePosition>("updatePosition")
      .Property<&NavMeshAgent::updateRotation, &NavMeshAgent::setUpdateRotation>("updateRotation",
                                                                                {.serialized = true})
      .Property<&NavMeshAgent::isStopped, &NavMeshAgent::setIsStopped>("isStopped")
      .Property<&NavMeshAgent::velocity>("velocity")
      .Property<&NavMeshAgent::desiredVelocity>("desiredVelocity")
      .Property<&NavMeshAgent::nextPosition>("nextPosition")
      .Property<&NavMeshAgent::hasPath>("hasPath", {.doc = "A destination is set and not reached yet"})
      .Property<&NavMeshAgent::pathPending>("pathPending")
      .Property<&NavMeshAgent::remainingDistance>("remainingDistance")
      .Property<&NavMeshAgent::steeringTarget>("steeringTarget")
      .Property<&NavMeshAgent::isOnNavMesh>("isOnNavMesh")
      .Property<&NavMeshAgent::isOnOffMeshLink>("isOnOffMeshLink")
      .Method<&NavMeshAgent::SetDestination>("SetDestination", {.doc = "False when the agent or the target is off the mesh"})
      .Method<&NavMeshAgent::ResetPath>("ResetPath")
      .Method<&NavMeshAgent::Move>("Move", {.doc = "Moves along the surface, sliding at its edges"})
      .Method<&NavMeshAgent::Warp>("Warp", {.doc = "Onto the nearest mesh point; clears the path"})
      .Method<&NavMeshAgent::CompleteOffMeshLink>("CompleteOffMeshLink");
}

// These entries bind straight to data members, so a write through the registry runs no setter,
// unlike the agent's properties. All of the fields are serialized; the built mesh is reached
// through the methods instead.
void RegisterSurface(TypeRegistry& r) {
  r.Class<NavMeshSurface>(kModule, "NavMeshSurface")
      .Field<&NavMeshSurface::agentTypeID>("agentTypeID", {.serialized = true})
      .Field<&NavMeshSurface::center>("center", {.serialized = true})
      .Field<&NavMeshSurface::size>("size", {.serialized = true})
      .Field<&NavMeshSurface::layerMask>("layerMask", {.serialized = true})
      .Field<&NavMeshSurface::defaultArea>("defaultArea", {.serialized = true})
      .Field<&NavMeshSurface::overrideVoxelSize>("overrideVoxelSize", {.serialized = true})
      .Field<&NavMeshSurface::voxelSize>("voxelSize", {.serialized = true})
      .Field<&NavMeshSurface::overrideTileSize>("overrideTileSize", {.serialized = true})
      .Field<&NavMeshSurface::tileSize>("tileSize", {.serialized = true})
      .Method<&NavMeshSurface::BuildNavMesh>("BuildNavMesh", {.doc = "Collects, builds and replaces the mesh now"})
      .Method<&NavMeshSurface::RemoveData>("RemoveData")
      .Method<&NavMeshSurface::AddData>("AddData");
}

// The area cost functions and RemoveAllNavMeshData are bound directly. The two lambdas adapt
// queries that return details through a NavMeshHit parameter: they pass AllAreas and give back
// only the bool.
void RegisterQueries(TypeRegistry& r) {
  r.StaticClass<NavMesh>(kModule, "NavMesh")
      .Static<[](const Vector3& p, float range) {
        // The hit is required by the call but dropped, so callers learn whether a point exists and
        // not where it is.
        NavMeshHit hit;
        return NavMesh::SamplePosition(p, hit, range, NavMesh::AllAreas);
      }>("CanSample", {.doc = "Whether the mesh has a point within range of p"})
      .Static<[](const Vector3& from, const Vector3& to) {
        NavMeshHit hit;
        return NavMesh::Raycast(from, to, hit, NavMesh::AllAreas);
      }>("Raycast", {.doc = "True when the straight way along the mesh is blocked"})
      .Static<&NavMesh::GetAreaCost>("GetAreaCost")
      .Static<&NavMesh::SetAreaCost>("SetAreaCost")
      .Static<&NavMesh::RemoveAllNavMeshData>("RemoveAllNavMeshData");
}

}  // namespace

// Does not seal the registry and has no guard against a second call on the same one; the once-only
// logic is in EnsureNavigationTypesRegistered.
void RegisterNavigationTypes(TypeRegistry& registry) {
  RegisterAgent(registry);
  RegisterSurface(registry);
  RegisterQueries(registry);
}

void EnsureNavigationTypesRegistered() {
  // The initialiser of a function-local static runs once, even with several threads calling, so
  // repeated calls do not register the classes again.
  static const bool once = [] {
    EnsurePhysicsTypesRegistered();
    RegisterNavigationTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Sealing is outside the once-only block and so runs on each call, after registration is
  // complete. Problems are logged one by one and do not stop the program here.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
