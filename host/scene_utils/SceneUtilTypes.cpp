/*
 * Describes the scene utilities to the type registry, so that the constructors, fields, properties
 * and functions listed here can be reached by name. RegisterSceneUtilTypes runs three helpers in
 * turn: one for classes of static functions, one for the value ranges, and one for the sequence
 * and frame classes. Many functions are bound by member pointer; a small lambda stands in where an
 * overload has to be chosen, an argument converted or a callback wrapped.
 */
#include "host/scene_utils/SceneUtilTypes.h"

#include <optional>
#include <vector>

#include "engine/reflect/Callback.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/scene_utils/Billboard.h"
#include "host/scene_utils/InGameDirectionUtil.h"
#include "host/scene_utils/Integral.h"
#include "host/scene_utils/LateUpdateUtil.h"
#include "host/scene_utils/RandomBlock.h"
#include "host/scene_utils/Range.h"
#include "host/scene_utils/RangedValue.h"
#include "host/scene_utils/RectUtil.h"
#include "host/scene_utils/Sequencer.h"
#include "host/scene_utils/SpriteItem.h"
#include "host/scene_utils/SpriteSequence.h"
#include "host/scene_utils/TemplateUtil.h"
#include "host/scene_utils/UndoUtil.h"

namespace Velmora::Util {
namespace {

constexpr const char* kUtil = "Velmora.Util";
constexpr const char* kDesigner = "Velmora.RandomDesigner";

// Wraps each float in an engaged optional, since Division takes optional entries. A list bound
// this way can hold no missing entry, but an empty one stays empty and still counts as a single
// entry of 1.
std::vector<std::optional<float>> Entries(const std::vector<float>& list) {
  return std::vector<std::optional<float>>(list.begin(), list.end());
}

void RegisterStatics(engine::TypeRegistry& r) {
  r.StaticClass<InGameDirectionUtil>(kUtil, "InGameDirectionUtil")
      .Static<[](int iDir) { return InGameDirectionUtil::To8WayDir(iDir); }>(
          "To8WayDir", {.doc = "iDir modulo 8 (sign of iDir kept), 0 written as 8"})
      .Static<[](InGameDirection dir, bool self, bool sides, bool rights, bool sidesOfOpposite,
                 bool opposite) {
        return InGameDirectionUtil::Get(dir, self, sides, rights, sidesOfOpposite, opposite);
      }>("Get", {.doc = "Directions around dir: self, sides, rights, sides of the opposite, opposite"});

  // Both Division overloads share one registered name and differ in their parameters; each
  // lambda's call picks its overload, which a bare member pointer could not do without a cast.
  // Sub_Vertical and Sub_Horizontal, which change the rectangle passed in, are not bound here.
  r.StaticClass<RectUtil>(kUtil, "RectUtil")
      .Static<[](const engine::Rect& rt, float a, float b) { return RectUtil::ReSize(rt, a, b); }>("ReSize")
      .Static<[](const engine::Rect& rt, int cols, int rows) { return RectUtil::Division(rt, cols, rows); }>(
          "Division", {.doc = "An even grid, row by row from the bottom"})
      .Static<[](const engine::Rect& rt, const std::vector<float>& xList, const std::vector<float>& yList) {
        // Division takes spans, so the converted lists need names that live until the call is
        // over; the cells come back by value.
        const auto xs = Entries(xList);
        const auto ys = Entries(yList);
        return RectUtil::Division(rt, xs, ys);
      }>("Division", {.doc = "Rows of height rt.height * yList[i], cells of width rt.width * xList[j]"});

  r.StaticClass<Integral>(kUtil, "Integral")
      .Static<[](engine::Callback<float(float)> curve, float xLow, float xHigh, int steps) {
        // A reference capture is enough as long as Integrate calls the curve only before it
        // returns.
        return Integral::Integrate([&curve](float x) { return curve(x); }, xLow, xHigh, steps);
      }>("Integrate", {.doc = "Trapezoid rule of curve(x) over N_steps equal steps"});

  r.StaticClass<TemplateUtil>(kUtil, "TemplateUtil")
      .Static<[](engine::Object* obj) { return TemplateUtil::IsTemplate(obj); }>("IsTemplate");
  // The recording functions of UndoUtil do nothing at run time and are not bound here.
  r.StaticClass<UndoUtil>(kUtil, "UndoUtil")
      .Static<[](engine::Object* obj) { return UndoUtil::Delete(obj); }>("Delete")
      .Static<&UndoUtil::PrintNotSupportedMSG>("PrintNotSupportedMSG");
}

void RegisterRanges(engine::TypeRegistry& r) {
  // Middle and Random are given a getter only, while Left and Right pair a getter with a setter.
  r.Class<RandomBlock>(kUtil, "RandomBlock", {.isRecord = true})
      .Constructor<>()
      .Constructor<float, float>()
      .Field<&RandomBlock::fLeft>("fLeft", {.serialized = true})
      .Field<&RandomBlock::fRight>("fRight", {.serialized = true})
      .Property<&RandomBlock::Left, &RandomBlock::setLeft>("Left")
      .Property<&RandomBlock::Right, &RandomBlock::setRight>("Right")
      .Property<&RandomBlock::Middle>("Middle")
      .Property<&RandomBlock::Random>("Random", {.doc = "Uniform between fLeft and fRight"})
      .Method<&RandomBlock::SetValue>("SetValue")
      .Method<&RandomBlock::ToString>("ToString");

  using RandomDesigner::Range;
  using RandomDesigner::RangedValue;
  r.Class<Range>(kDesigner, "Range", {.isRecord = true})
      .Constructor<>()
      .Constructor<float, float>()
      .Field<&Range::Min>("Min", {.serialized = true})
      .Field<&Range::Max>("Max", {.serialized = true})
      .Method<&Range::GetRandomValue>("GetRandomValue")
      .Method<&Range::Clamp>("Clamp")
      .Method<&Range::GetScaledValue>("GetScaledValue", {.doc = "Min..Max at a 0..1 parameter (clamped)"})
      .Method<&Range::GetRelativePosition>("GetRelativePosition", {.doc = "0..1 position of a value; 0 for an empty range"})
      .Property<&Range::ValueRange>("ValueRange");
  // Min and Max are not listed again, because they belong to Range, the base class registered just
  // above. The private value_ is reached, and serialized, through its getter and setter, which
  // don't clamp to the range.
  r.Class<RangedValue>(kDesigner, "RangedValue", {.isRecord = true})
      .Constructor<>()
      .Property<&RangedValue::value, &RangedValue::setValue>("value", {.serialized = true});
}

void RegisterComponents(engine::TypeRegistry& r) {
  r.Class<LateUpdateUtil>(kUtil, "LateUpdateUtil")
      .Static<[](engine::Callback<void()> method) {
        // The callback is copied into the closure, since it runs after this call has returned and
        // the parameter is gone.
        LateUpdateUtil::Register([method]() { method(); });
      }>("Register", {.doc = "Runs method once, after the next frame's updates"})
      .Static<[](engine::Callback<void()> method) {
        LateUpdateUtil::Register_NextUpdate([method]() { method(); });
      }>("Register_NextUpdate", {.doc = "Runs method once, a frame later than Register"});

  r.Class<Billboard>(kUtil, "Billboard")
      .Field<&Billboard::_fOffsetFromCam>("_fOffsetFromCam", {.doc = "Units along the camera's forward", .serialized = true});

  r.Class<SpriteItem>(kUtil, "SpriteItem", {.isRecord = true})
      .Constructor<>()
      .Field<&SpriteItem::time>("time", {.doc = "Seconds the sprite shows", .serialized = true})
      .Field<&SpriteItem::item>("item", {.serialized = true});
  r.Class<SpriteSequence>(kUtil, "SpriteSequence")
      .Constructor<>()
      .Field<&SpriteSequence::sequence>("sequence", {.serialized = true})
      .Method<&SpriteSequence::Do>("Do")
      .Property<&SpriteSequence::TotalTime>("TotalTime");
  // _iLastIndex and _fTotalTime are exposed but not marked serialized: Update works them out at
  // run time.
  r.Class<Sequencer>(kUtil, "Sequencer")
      .Field<&Sequencer::SS>("SS", {.serialized = true})
      .Field<&Sequencer::bUseGlobalTime>("bUseGlobalTime", {.doc = "Game time instead of fLocalTime", .serialized = true})
      .Field<&Sequencer::fLocalTime>("fLocalTime", {.serialized = true})
      .Field<&Sequencer::_iLastIndex>("_iLastIndex")
      .Field<&Sequencer::_fTotalTime>("_fTotalTime")
      .Field<&Sequencer::bIncludeChild>("bIncludeChild", {.serialized = true})
      .Field<&Sequencer::targets>("targets", {.serialized = true})
      .Method<&Sequencer::Do>("Do");
}

}  // namespace

void RegisterSceneUtilTypes(engine::TypeRegistry& registry) {
  RegisterStatics(registry);
  RegisterRanges(registry);
  RegisterComponents(registry);
}

}  // namespace Velmora::Util
