/*
 * Describes the script-facing components and their data records to the type registry, so they can
 * be reached by name. Most members go through templates that derive the argument handling from the
 * C++ signature. Members that take or return a Lua table use hand-written thunks instead, which
 * check the object, read the table from the arguments and report failures through the result
 * writer. Fields marked serialized are the ones meant for stored documents.
 */
#include "host/luaservices/BehaviourTypes.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ArgReader.h"
#include "engine/reflect/BindingThunks.h"
#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/luaservices/AniCBParam.h"
#include "host/luaservices/AnimatorCBHelper.h"
#include "host/luaservices/KaAnimationEvent.h"
#include "host/luaservices/LuaBehaviour.h"
#include "host/luaservices/LuaBind.h"
#include "host/luaservices/LuaMonoBehavior.h"
#include "host/luaservices/LuaTableArgs.h"
#include "host/luaservices/ScriptReference.h"
#include "host/luaservices/SortLayerReference.h"
#include "host/luaservices/Variable.h"
#include "host/luaservices/VariableArray.h"

namespace Corvane {
namespace {

using engine::ArgReader;
using engine::Object;
using engine::ResultWriter;
using namespace LuaBindHelp::Framework;

// Used for the plain data types below, which also get a constructor; the component classes are
// registered without either.
constexpr engine::ClassOptions kRecord{.isRecord = true};
constexpr const char* kFramework = "LuaBindHelp.Framework";

// LuaMonoBehavior.luaTable: the registry has no table kind, so both
// accessors are hand-written over the Lua stack.
bool GetLuaTable(Object* self, ResultWriter& out) {
  auto* behaviour = engine::detail::CheckSelf<LuaMonoBehavior>(self, out);
  // No behaviour to read from: nothing is written as a result and the call is reported as failed.
  if (behaviour == nullptr) return false;
  LuaTableArgs::Write(out, behaviour->luaTable());
  return true;
}

bool SetLuaTable(Object* self, ArgReader& in, ResultWriter& out) {
  auto* behaviour = engine::detail::CheckSelf<LuaMonoBehavior>(self, out);
  if (behaviour == nullptr) return false;
  engine::LuaTableRef table;
  // Index 0 is the first argument, which the message counts as #1. The behaviour's present table
  // stays untouched when the read fails.
  if (!LuaTableArgs::Read(in, 0, table)) {
    out.Error("bad argument #1: expected table");
    return false;
  }
  behaviour->setLuaTable(std::move(table));
  return true;
}

// LuaBindHelp.Framework.LuaBind.Bind(self, classTable)
bool BindThunk(Object* self, ArgReader& in, ResultWriter& out) {
  auto* bind = engine::detail::CheckSelf<LuaBind>(self, out);
  if (bind == nullptr) return false;
  engine::LuaTableRef table;
  // The object arrives separately as self and is not counted, so bind:Bind(t) has a count of 1. A
  // call with no argument, or with two, ends in the error.
  if (in.Count() != 1 || !LuaTableArgs::Read(in, 0, table)) {
    out.Error("invalid arguments to method: LuaBindHelp.Framework.LuaBind.Bind");
    return false;
  }
  // An exception derived from std::exception becomes a script error carrying its message, instead
  // of unwinding into the code that called the thunk.
  try {
    bind->Bind(std::move(table));
  } catch (const std::exception& e) {
    out.Error(e.what());
    return false;
  }
  return true;
}

void RegisterLuaMonoBehavior(engine::TypeRegistry& r) {
  auto builder = r.Class<LuaMonoBehavior>("", "LuaMonoBehavior");
  // Declared as Variant for want of a table kind, so the declared type alone does not tell that a
  // table is required; SetLuaTable enforces it at run time.
  builder.info().AddField("luaTable", engine::ValueType::Of(engine::ValueKind::Variant), &GetLuaTable, &SetLuaTable,
                          false, true, {.doc = "Table whose functions receive the component's events"});
}

void RegisterClicksAndEvents(engine::TypeRegistry& r) {
  // Only data is marked serialized; click handlers are added at run time through the methods and
  // are not part of a document.
  r.Class<LuaBehaviour>("", "LuaBehaviour")
      .Field<&LuaBehaviour::data>("data", {.serialized = true})
      .Method<&LuaBehaviour::AddClick>("AddClick", {.doc = "Calls luafunc() on each click of go's Button"})
      .Method<&LuaBehaviour::RemoveClick>("RemoveClick")
      .Method<&LuaBehaviour::ClearClick>("ClearClick");
  r.Class<KaAnimationEvent>("", "KaAnimationEvent")
      .Method<&KaAnimationEvent::SetLuaFunc>("SetLuaFunc")
      .Method<&KaAnimationEvent::CallbackInt>("CallbackInt")
      .Method<&KaAnimationEvent::CallbackString>("CallbackString")
      .Method<&KaAnimationEvent::CallbackObject>("CallbackObject");
  // Neither field is marked serialized, since addCB creates and fills these components at run
  // time.
  r.Class<AniCBParam>("", "AniCBParam")
      .Field<&AniCBParam::baseClipName>("baseClipName")
      .Field<&AniCBParam::animator>("animator");
  // The registered name "AniCB" has to stay equal to the functionName that addCB writes into its
  // events. CBFunc is registered as a callback type because addCB takes one from the script.
  r.Class<AnimatorCBHelper>("", "AnimatorCBHelper")
      .Method<&AnimatorCBHelper::init>("init")
      .Method<&AnimatorCBHelper::addCB>("addCB", {.doc = "cb(param) when the base clip's override ends"})
      .Method<&AnimatorCBHelper::hasClip>("hasClip")
      .Method<&AnimatorCBHelper::AniCB>("AniCB", {.doc = "Receiver of the end events"})
      .CallbackType<void(engine::Object*)>("CBFunc");
  r.Class<SortLayerReference>("", "SortLayerReference", kRecord)
      .Constructor<>()
      .Field<&SortLayerReference::sortingLayerOrder>("sortingLayerOrder", {.serialized = true})
      .Field<&SortLayerReference::sortingLayerName>("sortingLayerName", {.serialized = true});
}

// Enums are registered ahead of the records whose fields use them, and Variable ahead of the array
// that holds it; keep that order when adding types.
void RegisterLuaBind(engine::TypeRegistry& r) {
  // The names and numbers are written out by hand, so a value added to the C++ enum needs its pair
  // here as well. The numbers must match the enum, or a variable would be taken for another type.
  r.Enum<VariableType>(kFramework, "VariableType",
                       {{"Object", 0}, {"GameObject", 1}, {"Component", 2}, {"Text", 3}, {"Image", 4},
                        {"Button", 5}, {"Boolean", 6}, {"Integer", 7}, {"Float", 8}, {"String", 9},
                        {"Color", 10}, {"Vector2", 11}, {"Vector3", 12}, {"Vector4", 13}});
  r.Enum<ScriptReferenceType>(kFramework, "ScriptReferenceType", {{"TextAsset", 0}, {"Filename", 1}});
  // The value's bytes are stored as text: a 1 held in four bytes is 01 00 00 00 in little-endian
  // order, which gives "AQAAAA==" in Base64.
  r.Class<Variable>(kFramework, "Variable", kRecord)
      .Constructor<>()
      .Field<&Variable::name>("name", {.serialized = true})
      .Field<&Variable::objectValue>("objectValue", {.serialized = true})
      .Field<&Variable::dataValue>("dataValue", {.doc = "Base64 of the value's little-endian bytes", .serialized = true})
      .Field<&Variable::variableType>("variableType", {.serialized = true})
      .Method<&Variable::GetValue>("GetValue");
  // Documents need the setter; scripts are expected to read the list only.
  r.Class<VariableArray>(kFramework, "VariableArray", kRecord)
      .Constructor<>()
      .Property<&VariableArray::variables, &VariableArray::setVariables>("variables", {.serialized = true});
  // All three fields are marked serialized, so a document can hold both text and filename,
  // whatever type says.
  r.Class<ScriptReference>(kFramework, "ScriptReference", kRecord)
      .Constructor<>()
      .Field<&ScriptReference::text>("text", {.serialized = true})
      .Field<&ScriptReference::filename>("filename", {.serialized = true})
      .Field<&ScriptReference::type>("type", {.serialized = true})
      .Method<&ScriptReference::OnBeforeSerialize>("OnBeforeSerialize");
  // Bind is registered raw because it takes a Lua table: BindThunk does the argument checks that
  // the templates do for other methods, and the parameter list given here only describes it.
  r.Class<LuaBind>(kFramework, "LuaBind")
      .Raw("Bind", &BindThunk, {{engine::ValueType::Of(engine::ValueKind::Variant), "classTable"}}, engine::ValueType(),
           false, false)
      .Field<&LuaBind::variables>("variables", {.serialized = true})
      .Field<&LuaBind::script>("script", {.serialized = true});
}

}  // namespace

// The single entry point for this group; a new registration function takes effect only once it is
// called from here.
void RegisterBehaviourTypes(engine::TypeRegistry& registry) {
  RegisterLuaMonoBehavior(registry);
  RegisterClicksAndEvents(registry);
  RegisterLuaBind(registry);
}

}  // namespace Corvane
