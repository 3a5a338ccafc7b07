/*
 * Describes the sample classes and enumerations to whichever registry is passed in, without
 * sealing it, so the caller can still add types and must seal it afterwards. The order of the
 * calls is part of the fixture: the tests compare the module list, the serialised field list and
 * the overload choice against it.
 */
#include "RegistryFixtures.h"

namespace reflect_test {

void RegisterTestTypes(TypeRegistry& r) {
  // Registered first, which puts Level.PropSelect at the head of the module list the tests expect.
  r.Enum<Comparer>("Level.PropSelect", "Comparer",
                   {{"Less", 0}, {"Lequal", 1}, {"Equal", 2}, {"Gequal", 3}, {"Greater", 4}});
  // Moving the Pick overloads changes results: 3 fits both int and double and must meet int first,
  // and nil fits both object overloads and must meet Gadget first. In Direction, Right precedes
  // Right_Move, so looking up the name of 1 gives Right.
  r.Class<Gadget>("Test.Kit", "Gadget", {.doc = "A test gadget"})
      .Constructor<>()
      .Constructor<int>({.paramNames = {"level"}})
      .Constructor<std::string_view, int>()
      .Field<&Gadget::level>("level", {.serialized = true, .defaultValue = 0})
      .Field<&Gadget::speed>("speed", {.serialized = true})
      .Field<&Gadget::label>("label", {.serialized = true})
      .Field<&Gadget::compare>("compare", {.serialized = true})
      .Field<&Gadget::numbers>("numbers", {.serialized = true})
      .Field<&Gadget::onChange>("onChange")
      .Field<&Gadget::peer>("peer", {.serialized = true})
      .Property<&Gadget::serial>("serial")
      .Property<&Gadget::title, &Gadget::setTitle>("title")
      .WriteOnlyProperty<&Gadget::setSecret>("secret")
      .Method<&Gadget::Describe>("Describe")
      .Method<&Gadget::Add>("Add")
      .Method<&Gadget::Turn>("Turn")
      .Method<&Gadget::Fail>("Fail")
      .Static<&Gadget::Count>("Count")
      // Overloads in declaration order: first match wins.
      .Method<[](Gadget&, std::int32_t) { return std::string("int"); }>("Pick")
      .Method<[](Gadget&, double) { return std::string("double"); }>("Pick")
      .Method<[](Gadget&, std::string_view) { return std::string("string"); }>("Pick")
      .Method<[](Gadget&, Gadget*) { return std::string("gadget"); }>("Pick")
      .Method<[](Gadget&, Stranger*) { return std::string("stranger"); }>("Pick")
      .Method<[](Gadget&, Comparer) { return std::string("comparer"); }>("Pick")
      .Method<[](Gadget&, double, double) { return std::string("double,double"); }>("Pick")
      .Method<[](Gadget&, bool, std::string_view) { return std::string("bool,string"); }>("Pick")
      // Declared float before int: an integral argument takes the float overload.
      .Method<[](Gadget&, float) { return std::string("float"); }>("Weigh")
      .Method<[](Gadget&, std::int32_t) { return std::string("int"); }>("Weigh")
      .CallbackType<int(int, std::string_view)>("ChangeFunc")
      .Enum<Direction>("Direction", {{"BaseField", 0}, {"No_Move", 0}, {"Right", 1}, {"Right_Move", 1},
                                     {"RD", 2}, {"Left", 5}, {"OutField", 100}, {"Right_Rotate", -1}});
  // Only the field it adds is listed; the others are reached through its base, Gadget.
  r.Class<SubGadget>("Test.Kit", "SubGadget").Constructor<>().Field<&SubGadget::extra>("extra", {.serialized = true});
  // The empty module makes the full name just Stranger. No constructor is registered, so scripts
  // get none to call.
  r.Class<Stranger>("", "Stranger");
}

}  // namespace reflect_test
