/*
 * Describes the engine's own types to a TypeRegistry so that scripts can create, read, write and
 * call them by name. Each group is added as a chain of calls that take the C++ getter, setter or
 * function as a template argument and the script name as a string. EnsureEngineTypesRegistered is
 * the entry point: it fills the global registry once, installs the method call hook and then seals
 * the registry. Scene events take another route: SceneEvents holds the functions that scripts
 * assign, and Forward subscribes to SceneManager so that each event reaches its holder.
 */
#include "engine/reflect/EngineTypes.h"

#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/MethodCalls.h"
#include "engine/reflect/ScriptScene.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

// Searches the global registry, whichever registry the bindings themselves were added to. The
// lambdas below are template arguments and cannot capture a registry, so they come here instead.
// The lookup happens at each call, so a class registered after this code ran is found too. An
// unknown name gives null, which callers must test.
const ClassInfo* ClassNamed(std::string_view name) { return TypeRegistry::Global().FindClass(name); }

// The numbers are written out by hand beside the names, so a change to one of these C++ enums has
// to be repeated here or scripts will see the wrong value.
void RegisterEnums(TypeRegistry& r) {
  r.Enum<Space>(kModule, "Space", {{"World", 0}, {"Self", 1}});
  r.Enum<LoadSceneMode>(kModule, "LoadSceneMode", {{"Single", 0}, {"Additive", 1}});
  // These values are bits that can be combined, and this is the one enum here registered with the
  // final true. The last two are sums: DontSave is 4 + 16 + 32 = 52, and HideAndDontSave adds 1
  // and 8 to that, giving 61, so it leaves out HideInInspector (2).
  r.Enum<HideFlags>(kModule, "HideFlags",
                    {{"None", 0}, {"HideInHierarchy", 1}, {"HideInInspector", 2}, {"DontSaveInEditor", 4},
                     {"NotEditable", 8}, {"DontSaveInBuild", 16}, {"DontUnloadUnusedAsset", 32}, {"DontSave", 52},
                     {"HideAndDontSave", 61}},
                    true);
  // The values have gaps, such as 2 followed by 7, so they must not be used as positions in a
  // list.
  r.Enum<RuntimePlatform>(kModule, "RuntimePlatform",
                          {{"OSXEditor", 0}, {"OSXPlayer", 1}, {"WindowsPlayer", 2}, {"WindowsEditor", 7},
                           {"IPhonePlayer", 8}, {"Android", 11}, {"LinuxPlayer", 13}, {"LinuxEditor", 16},
                           {"WebGLPlayer", 17}});
  r.Enum<NetworkReachability>(kModule, "NetworkReachability",
                              {{"NotReachable", 0}, {"ReachableViaCarrierDataNetwork", 1},
                               {"ReachableViaLocalAreaNetwork", 2}});
  r.Enum<LogType>(kModule, "LogType", {{"Error", 0}, {"Assert", 1}, {"Warning", 2}, {"Log", 3}, {"Exception", 4}});
}

void RegisterObjects(TypeRegistry& r) {
  // Destroy is registered twice under one name, and the two forms differ in their argument count.
  // The lambdas fix one call shape each, because a pointer to an overloaded function is ambiguous
  // as a template argument and carries no default arguments.
  r.Class<Object>(kModule, "Object")
      .Property<&Object::name, &Object::setName>("name")
      .Method<&Object::GetInstanceID>("GetInstanceID")
      .Static<[](Object* o) { Object::Destroy(o); }>("Destroy")
      .Static<[](Object* o, float delay) { Object::Destroy(o, delay); }>("Destroy")
      .Static<[](Object* o) { Object::DestroyImmediate(o); }>("DestroyImmediate");

  // ConstructorFn takes a factory, so an object constructed by a script comes from
  // GameObject::Create. Component lookups take a class name and turn it into a type id through
  // ClassNamed; a name that is not registered gives null, the same result as a component that is
  // not there. A Property with one function is read-only, so activeSelf can be read but is changed
  // through SetActive.
  r.Class<GameObject>(kModule, "GameObject")
      .ConstructorFn<[]() { return GameObject::Create(); }>()
      .ConstructorFn<[](std::string name) { return GameObject::Create(std::move(name)); }>()
      .Property<&GameObject::transform>("transform")
      .Property<&GameObject::scene>("scene")
      .Property<&GameObject::activeSelf>("activeSelf")
      .Property<&GameObject::activeInHierarchy>("activeInHierarchy")
      .Property<&GameObject::layer, &GameObject::setLayer>("layer")
      .Property<&GameObject::tag, [](GameObject& g, std::string_view t) { g.setTag(t); }>("tag")
      .Property<&GameObject::hideFlags, &GameObject::setHideFlags>("hideFlags")
      .Method<&GameObject::SetActive>("SetActive")
      .Method<[](GameObject& g, std::string_view t) { return g.CompareTag(t); }>("CompareTag")
      .Method<[](GameObject& g, std::string_view type) -> Component* {
        const ClassInfo* cls = ClassNamed(type);
        return cls != nullptr ? g.GetComponent(cls->type()) : nullptr;
      }>("GetComponent", {.doc = "The first component of the named registered class, or nil"})
      .Method<[](GameObject& g, std::string_view type) -> Component* {
        const ClassInfo* cls = ClassNamed(type);
        // All three conditions are tested before Create runs, so a refused name makes no object.
        // The base check also keeps the cast below from meeting something that is not a component,
        // for example when a script passes the name of a data asset class.
        if (cls == nullptr || !cls->canCreate() || !TypeIds::IsA(cls->type(), Component::StaticTypeId()))
          return nullptr;
        return g.AddComponent(cls->Create().Cast<Component>());
      }>("AddComponent", {.doc = "Adds a component of the named registered class"})
      .Method<[](GameObject& g, std::string_view type, bool includeInactive) -> Component* {
        const ClassInfo* cls = ClassNamed(type);
        return cls != nullptr ? g.GetComponentInChildren(cls->type(), includeInactive) : nullptr;
      }>("GetComponentInChildren")
      .Method<[](GameObject& g, std::string_view type) -> Component* {
        const ClassInfo* cls = ClassNamed(type);
        return cls != nullptr ? g.GetComponentInParent(cls->type()) : nullptr;
      }>("GetComponentInParent")
      .Static<[](std::string_view name) { return GameObject::Find(name); }>("Find")
      .Static<[](std::string_view tag) { return GameObject::FindWithTag(tag); }>("FindWithTag")
      .Static<[](std::string_view tag) { return GameObject::FindGameObjectsWithTag(tag); }>("FindGameObjectsWithTag");

  // The tag has no setter here, unlike on GameObject, so a script changes it through the
  // component's gameObject.
  r.Class<Component>(kModule, "Component")
      .Property<&Component::gameObject>("gameObject")
      .Property<&Component::transform>("transform")
      .Property<&Component::tag>("tag")
      .Method<[](Component& c, std::string_view t) { return c.CompareTag(t); }>("CompareTag")
      .Method<[](Component& c, std::string_view type) -> Component* {
        const ClassInfo* cls = ClassNamed(type);
        return cls != nullptr ? c.GetComponent(cls->type()) : nullptr;
      }>("GetComponent");

  // The enabled property is the only one in these registrations marked serialized. Invoke and
  // InvokeRepeating take the method by name, with a delay and, for the second, a repeat rate.
  // CancelInvoke has two forms: with no argument it is not limited to one method, and with a name
  // it cancels that method.
  r.Class<Behaviour>(kModule, "Behaviour")
      .Property<&Behaviour::enabled, &Behaviour::setEnabled>("enabled", {.serialized = true})
      .Property<&Behaviour::isActiveAndEnabled>("isActiveAndEnabled")
      .Method<[](Behaviour& b, std::string_view method, float delay) { b.Invoke(method, delay); }>("Invoke")
      .Method<[](Behaviour& b, std::string_view method, float delay, float rate) {
        b.InvokeRepeating(method, delay, rate);
      }>("InvokeRepeating")
      .Method<[](Behaviour& b) { b.CancelInvoke(); }>("CancelInvoke")
      .Method<[](Behaviour& b, std::string_view method) { b.CancelInvoke(method); }>("CancelInvoke");

  // No constructor is registered, so scripts work with operations the engine hands them. They can
  // read isDone and progress, but set only priority and allowSceneActivation.
  r.Class<AsyncOperation>(kModule, "AsyncOperation")
      .Property<&AsyncOperation::isDone>("isDone")
      .Property<&AsyncOperation::progress>("progress")
      .Property<&AsyncOperation::priority, &AsyncOperation::setPriority>("priority")
      .Property<&AsyncOperation::allowSceneActivation, &AsyncOperation::setAllowSceneActivation>(
          "allowSceneActivation");
}

// Members with a single C++ form are passed as plain member pointers, while SetParent, Translate,
// Rotate and LookAt are overloaded and need a lambda for each form. Some forms share an argument
// count and differ only by type: the second argument of Translate may be a Space or a Transform,
// and that of Rotate a Space or an angle. A new form must stay distinguishable in the same way.
// The three-number forms pack x, y and z into a Vector3. lossyScale, the two matrices, root and
// childCount have no setter and are read-only.
void RegisterTransform(TypeRegistry& r) {
  r.Class<Transform>(kModule, "Transform")
      .Property<&Transform::localPosition, &Transform::setLocalPosition>("localPosition")
      .Property<&Transform::localRotation, &Transform::setLocalRotation>("localRotation")
      .Property<&Transform::localScale, &Transform::setLocalScale>("localScale")
      .Property<&Transform::localEulerAngles, &Transform::setLocalEulerAngles>("localEulerAngles")
      .Property<&Transform::position, &Transform::setPosition>("position")
      .Property<&Transform::rotation, &Transform::setRotation>("rotation")
      .Property<&Transform::eulerAngles, &Transform::setEulerAngles>("eulerAngles")
      .Property<&Transform::lossyScale>("lossyScale")
      .Property<&Transform::localToWorldMatrix>("localToWorldMatrix")
      .Property<&Transform::worldToLocalMatrix>("worldToLocalMatrix")
      .Property<&Transform::right, &Transform::setRight>("right")
      .Property<&Transform::up, &Transform::setUp>("up")
      .Property<&Transform::forward, &Transform::setForward>("forward")
      .Property<&Transform::parent, &Transform::setParent>("parent")
      .Property<&Transform::root>("root")
      .Property<&Transform::childCount>("childCount")
      .Property<&Transform::hasChanged, &Transform::setHasChanged>("hasChanged")
      .Method<[](Transform& t, Transform* p) { t.SetParent(p); }>("SetParent")
      .Method<[](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); }>("SetParent")
      .Method<&Transform::GetChild>("GetChild")
      .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
      .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
      .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
      .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
      .Method<&Transform::Find>("Find")
      .Method<&Transform::IsChildOf>("IsChildOf")
      .Method<&Transform::DetachChildren>("DetachChildren")
      .Method<[](Transform& t, const Vector3& v) { t.Translate(v); }>("Translate")
      .Method<[](Transform& t, const Vector3& v, Space s) { t.Translate(v, s); }>("Translate")
      .Method<[](Transform& t, const Vector3& v, Transform* rel) { t.Translate(v, rel); }>("Translate")
      .Method<[](Transform& t, float x, float y, float z) { t.Translate(Vector3(x, y, z)); }>("Translate")
      .Method<[](Transform& t, const Vector3& e) { t.Rotate(e); }>("Rotate")
      .Method<[](Transform& t, const Vector3& e, Space s) { t.Rotate(e, s); }>("Rotate")
      .Method<[](Transform& t, const Vector3& axis, float angle) { t.Rotate(axis, angle); }>("Rotate")
      .Method<[](Transform& t, float x, float y, float z) { t.Rotate(Vector3(x, y, z)); }>("Rotate")
      .Method<&Transform::RotateAround>("RotateAround")
      .Method<[](Transform& t, Transform* target) { t.LookAt(target); }>("LookAt")
      .Method<[](Transform& t, const Vector3& p) { t.LookAt(p); }>("LookAt")
      .Method<[](Transform& t, Transform* target, const Vector3& up) { t.LookAt(target, up); }>("LookAt")
      .Method<[](Transform& t, const Vector3& p, const Vector3& up) { t.LookAt(p, up); }>("LookAt")
      .Method<&Transform::TransformPoint>("TransformPoint")
      .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
      .Method<&Transform::TransformDirection>("TransformDirection")
      .Method<&Transform::InverseTransformDirection>("InverseTransformDirection")
      .Method<&Transform::TransformVector>("TransformVector")
      .Method<&Transform::InverseTransformVector>("InverseTransformVector");
}

// The script holders of SceneManager's events: one Lua function each,
// replaced by assigning, released by assigning nil.
struct SceneEvents {
  // These holders are static, so there is one set for the whole program, shared by all registries.
  // Their signatures must match the CallbackType entries in RegisterScenes.
  static inline Callback<void(Scene, LoadSceneMode)> sceneLoaded;
  static inline Callback<void(Scene)> sceneUnloaded;
  static inline Callback<void(Scene, Scene)> activeSceneChanged;

  // Guards against subscribing twice. RegisterScenes can run for more than one registry, and a
  // second round of Add would make each script function run twice per event.
  static void Forward() {
    static bool done = false;
    if (done) return;
    done = true;
    // The lambda captures nothing and reads the static holder when the event fires, so a script
    // can replace its function without any change to the subscription. Inside it, sceneLoaded is
    // this struct's holder, not the SceneManager event of the same name.
    SceneManager::sceneLoaded().Add([](Scene s, LoadSceneMode m) { sceneLoaded(s, m); });
    SceneManager::sceneUnloaded().Add([](Scene s) { sceneUnloaded(s); });
    SceneManager::activeSceneChanged().Add([](Scene from, Scene to) { activeSceneChanged(from, to); });
  }
};

void RegisterScenes(TypeRegistry& r) {
  // Scripts see ScriptScene under the name Scene. Each getter goes through scene() when it is
  // called, so a script that keeps the value reads the current isLoaded or rootCount and not a
  // copy from the time it got it.
  r.Class<ScriptScene>(kModule, "Scene")
      .Property<[](const ScriptScene& s) { return s.scene().name(); }>("name")
      .Property<[](const ScriptScene& s) { return s.scene().path(); }>("path")
      .Property<[](const ScriptScene& s) { return s.scene().buildIndex(); }>("buildIndex")
      .Property<[](const ScriptScene& s) { return s.scene().isLoaded(); }>("isLoaded")
      .Property<[](const ScriptScene& s) { return s.scene().rootCount(); }>("rootCount")
      .Property<[](const ScriptScene& s) { return s.scene().handle(); }>("handle")
      .Method<[](const ScriptScene& s) { return s.scene().IsValid(); }>("IsValid")
      .Method<[](const ScriptScene& s) { return s.scene().GetRootGameObjects(); }>(
          "GetRootGameObjects", {.doc = "The scene's root objects in hierarchy order"});

  // Loading accepts a name or a build index, each with or without a mode, so LoadScene("Main") and
  // LoadScene(2) pick different forms by argument type. The async index forms first turn the index
  // into a name with GetBuildSceneName and then load by name, whereas LoadScene passes the index
  // straight on. The three event fields expose the SceneEvents holders, which a script sets by
  // assignment, and the CallbackType entries register the signatures those fields use.
  r.StaticClass<SceneManager>(kModule, "SceneManager")
      .Static<[](std::string_view name) { SceneManager::LoadScene(name); }>("LoadScene")
      .Static<[](std::string_view name, LoadSceneMode mode) { SceneManager::LoadScene(name, mode); }>("LoadScene")
      .Static<[](int index) { SceneManager::LoadScene(index); }>("LoadScene")
      .Static<[](int index, LoadSceneMode mode) { SceneManager::LoadScene(index, mode); }>("LoadScene")
      .Static<[](std::string_view name) { return SceneManager::LoadSceneAsync(name); }>("LoadSceneAsync")
      .Static<[](std::string_view name, LoadSceneMode mode) { return SceneManager::LoadSceneAsync(name, mode); }>(
          "LoadSceneAsync")
      .Static<[](int index) { return SceneManager::LoadSceneAsync(SceneManager::GetBuildSceneName(index)); }>(
          "LoadSceneAsync")
      .Static<[](int index, LoadSceneMode mode) {
        return SceneManager::LoadSceneAsync(SceneManager::GetBuildSceneName(index), mode);
      }>("LoadSceneAsync")
      .Static<[](std::string_view name) { return SceneManager::UnloadSceneAsync(name); }>("UnloadSceneAsync")
      .Static<[](Scene scene) { return SceneManager::UnloadSceneAsync(scene); }>("UnloadSceneAsync")
      .Static<&SceneManager::GetActiveScene>("GetActiveScene")
      .Static<&SceneManager::SetActiveScene>("SetActiveScene", {.doc = "Only loaded scenes can become active"})
      .Static<&SceneManager::GetSceneAt>("GetSceneAt")
      .Static<[](std::string_view name) { return SceneManager::GetSceneByName(name); }>("GetSceneByName")
      .Static<&SceneManager::GetSceneByBuildIndex>("GetSceneByBuildIndex")
      .Static<[](std::string_view name) { return SceneManager::CreateScene(name); }>(
          "CreateScene", {.doc = "A new empty loaded scene; invalid when the name is taken"})
      .Static<&SceneManager::MoveGameObjectToScene>("MoveGameObjectToScene",
                                                    {.doc = "Moves a root object and its tree"})
      .Static<[](Object* o) { SceneManager::DontDestroyOnLoad(o); }>("DontDestroyOnLoad")
      .Static<[]() { return SceneManager::GetActiveScene().name(); }>(
          "GetActiveSceneName", {.doc = "Name of the active scene (GetActiveScene().name)"})
      .Property<&SceneManager::sceneCount>("sceneCount")
      .Property<&SceneManager::sceneCountInBuildSettings>("sceneCountInBuildSettings")
      .Field<&SceneEvents::sceneLoaded>("sceneLoaded", {.doc = "fn(scene, mode) after a scene is loaded"})
      .Field<&SceneEvents::sceneUnloaded>("sceneUnloaded", {.doc = "fn(scene) after a scene is unloaded"})
      .Field<&SceneEvents::activeSceneChanged>("activeSceneChanged",
                                               {.doc = "fn(previous, active) when the active scene changes"})
      .CallbackType<void(Scene, LoadSceneMode)>("SceneLoaded")
      .CallbackType<void(Scene)>("SceneUnloaded")
      .CallbackType<void(Scene, Scene)>("ActiveSceneChanged");
  // Without this call scripts could still assign the event fields, but nothing would ever invoke
  // them.
  SceneEvents::Forward();
}

void RegisterStatics(TypeRegistry& r) {
  // Only fixedDeltaTime, timeScale and maximumDeltaTime can be set by scripts; the other values
  // are read-only.
  r.StaticClass<Time>(kModule, "Time")
      .Property<&Time::deltaTime>("deltaTime")
      .Property<&Time::unscaledDeltaTime>("unscaledDeltaTime")
      .Property<&Time::time>("time")
      .Property<&Time::unscaledTime>("unscaledTime")
      .Property<&Time::realtimeSinceStartup>("realtimeSinceStartup")
      .Property<&Time::timeSinceLevelLoad>("timeSinceLevelLoad")
      .Property<&Time::frameCount>("frameCount")
      .Property<&Time::fixedDeltaTime, &Time::setFixedDeltaTime>("fixedDeltaTime")
      .Property<&Time::fixedTime>("fixedTime")
      .Property<&Time::timeScale, &Time::setTimeScale>("timeScale")
      .Property<&Time::maximumDeltaTime, &Time::setMaximumDeltaTime>("maximumDeltaTime")
      .Property<&Time::inFixedTimeStep>("inFixedTimeStep");

  // targetFrameRate and runInBackground are the two writable settings. The cast on Quit selects
  // the overload without arguments, since the bare name would be ambiguous.
  r.StaticClass<Application>(kModule, "Application")
      .Property<&Application::platform>("platform")
      .Property<&Application::isMobilePlatform>("isMobilePlatform")
      .Property<&Application::isEditor>("isEditor")
      .Property<&Application::version>("version")
      .Property<&Application::identifier>("identifier")
      .Property<&Application::productName>("productName")
      .Property<&Application::companyName>("companyName")
      .Property<&Application::dataPath>("dataPath")
      .Property<&Application::persistentDataPath>("persistentDataPath")
      .Property<&Application::streamingAssetsPath>("streamingAssetsPath")
      .Property<&Application::temporaryCachePath>("temporaryCachePath")
      .Property<&Application::targetFrameRate, &Application::setTargetFrameRate>("targetFrameRate")
      .Property<&Application::runInBackground, &Application::setRunInBackground>("runInBackground")
      .Property<&Application::isPlaying>("isPlaying")
      .Property<&Application::isFocused>("isFocused")
      .Property<&Application::internetReachability>("internetReachability")
      .Static<static_cast<void (*)()>(&Application::Quit)>("Quit");

  // Each lambda narrows the call to plain strings and booleans, the forms a script can supply.
  // Assert takes the condition alone or with a message.
  r.StaticClass<Debug>(kModule, "Debug")
      .Static<[](std::string_view m) { Debug::Log(m); }>("Log")
      .Static<[](std::string_view m) { Debug::LogWarning(m); }>("LogWarning")
      .Static<[](std::string_view m) { Debug::LogError(m); }>("LogError")
      .Static<[](bool c) { Debug::Assert(c); }>("Assert")
      .Static<[](bool c, std::string_view m) { Debug::Assert(c, m); }>("Assert");
}

}  // namespace

// Enums go in before the classes whose signatures use them, such as Space in Transform and
// LoadSceneMode in SceneManager. A new group has to be called from here to become visible to
// scripts.
void RegisterCoreTypes(TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterObjects(registry);
  RegisterTransform(registry);
  RegisterStatics(registry);
  RegisterScenes(registry);
}

void EnsureEngineTypesRegistered() {
  // Initialising a local static runs the lambda exactly once, even if several threads arrive
  // together, so repeated calls do not register the types again.
  static const bool once = [] {
    RegisterCoreTypes(TypeRegistry::Global());
    InstallMethodCallHook();
    return true;
  }();
  (void)once;
  // Sealing stands outside the one-time block, so it runs on every call to this function. The
  // problems it returns are logged as errors and do not stop the caller, so the log is the place
  // to look when a binding is wrong.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
