// Rule evaluation of one family over an eight-entry neighbour table; no scene needed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/Ref.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "host/isometric/tiles/TileSetSprites.h"

namespace Velmora::Isometric {
namespace {

using D = InGameDirection;
using T = SubTileSet::Type;

// The three sets around a grass tile: its own, the family's out field, and a third one.
struct Sets {
  // The Refs keep the three sets alive while tables and families refer to them by bare pointer, so
  // a Sets object has to outlive whatever it builds.
  engine::Ref<TileSetSprites> grass = engine::MakeRef<TileSetSprites>();
  engine::Ref<TileSetSprites> water = engine::MakeRef<TileSetSprites>();
  engine::Ref<TileSetSprites> sand = engine::MakeRef<TileSetSprites>();

  // One letter per direction in table order (Right, RD, Down, LD, Left, LT, Top, RT):
  // B base (grass), O out field (water), X another set (sand), . no neighbour.
  TileSetNeighbours Table(const std::string& letters) const {
    TileSetNeighbours table{};
    // at() throws when a row has fewer than eight letters, so a mistyped case fails instead of
    // reading past the end. Letters after the eighth are ignored, and an unknown letter counts as
    // no neighbour, just like the dot.
    for (std::size_t i = 0; i < table.size(); ++i) {
      switch (letters.at(i)) {
        case 'B': table[i] = grass.get(); break;
        case 'O': table[i] = water.get(); break;
        case 'X': table[i] = sand.get(); break;
        default: table[i] = nullptr; break;
      }
    }
    return table;
  }

  // Builds a family of grass that reacts to water. With allowNull an empty neighbour may stand in
  // for the out field. Without a parent some result codes change, as CandidateToResultCode shows.
  // The family is not added to the grass set's own list; a test that needs that does it itself.
  engine::Ref<SubTileSet> Family(T type, bool allowNull = true, bool withParent = true) const {
    auto f = engine::MakeRef<SubTileSet>();
    f->tileSetType = type;
    f->outField = water.get();
    f->parent = withParent ? grass.get() : nullptr;
    f->bAllowNullOutField = allowNull;
    return f;
  }
};

// One row of the rule table: a family type, its eight neighbours and the code that FindProperDir
// must answer.
struct RuleCase {
  // Becomes part of the generated test name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  T type;
  bool allowNull;
  // Read by position: "BBBBBOBO" has the out field at LT and RT and the base set everywhere else.
  const char* neighbours;  // Right RD Down LD Left LT Top RT
  D expected;
};

// Lets gtest print a failing parameter by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

class FindProperDirTest : public ::testing::TestWithParam<RuleCase> {};

// Each row builds its own sets and family, so no row can affect another. The neighbour string is
// added to the failure message because the case name alone does not show the table.
TEST_P(FindProperDirTest, AnswersTheExpectedResultCode) {
  const RuleCase& c = GetParam();
  Sets sets;
  engine::Ref<SubTileSet> family = sets.Family(c.type, c.allowNull);
  EXPECT_EQ(family->FindProperDir(sets.Table(c.neighbours)), c.expected) << c.neighbours;
}

// Rows come in pairs that differ in one point, so a failure names the broken rule. Normal answers
// Top for "BBBBBOBO", with the out field on both sides of Top. An empty LT gives the same answer
// if allowed and None if not, and the out field at Down, opposite Top, blocks it. In "BOBBBBBO" RT
// alone would fit the diagonal, but Right is tried first and wins. OneWay points away from its
// single base diagonal: base at LD gives RT.
INSTANTIATE_TEST_SUITE_P(
    SubTileSetRules, FindProperDirTest,
    ::testing::Values(
        // Normal
        RuleCase{"NormalAllBaseIsCentre", T::Normal, true, "BBBBBBBB", D::BaseField},
        RuleCase{"NormalOutAtBothTopSidesIsTop", T::Normal, true, "BBBBBOBO", D::Top},
        RuleCase{"NormalOutOnlyAtRTIsRT", T::Normal, true, "BBBBBBBO", D::RT},
        RuleCase{"NormalEmptyLTStandsInForOut", T::Normal, true, "BBBBB.BO", D::Top},
        RuleCase{"NormalEmptyLTRefusedWhenNotAllowed", T::Normal, false, "BBBBB.BO", D::None},
        RuleCase{"NormalOutBehindBlocksTheCross", T::Normal, true, "BBOBBOBO", D::None},
        RuleCase{"NormalOutAtCrossOnlyFitsNothing", T::Normal, true, "BBBBBBOB", D::None},
        RuleCase{"NormalNoNeighboursFitsNothing", T::Normal, true, "........", D::None},
        RuleCase{"NormalOtherSetsFitNothing", T::Normal, true, "XXXXXXXX", D::None},
        RuleCase{"NormalCrossComesBeforeDiagonal", T::Normal, true, "BOBBBBBO", D::Right},
        // OneWay
        RuleCase{"OneWayBaseDiagonalsOnlyIsCentre", T::OneWay, true, "OBOBOBOB", D::BaseField},
        RuleCase{"OneWayTwoBaseDiagonalsIsNone", T::OneWay, true, ".B.B....", D::None},
        RuleCase{"OneWaySingleBaseDiagonalPointsAway", T::OneWay, true, "OOOBOOOO", D::RT},
        RuleCase{"OneWayThreeOutDiagonalsWithEmptyOpposite", T::OneWay, true, ".O.O...O", D::RD},
        RuleCase{"OneWayEmptyOppositeRefusedWhenNotAllowed", T::OneWay, false, ".O.O...O", D::None},
        RuleCase{"OneWayTwoOutDiagonalsIsNone", T::OneWay, true, ".O.....O", D::None},
        // TwoWay
        RuleCase{"TwoWayOutAcrossTopIsTop", T::TwoWay, true, "BBOBBOBO", D::Top},
        RuleCase{"TwoWayDiagonalPair", T::TwoWay, true, "OBOOOBOO", D::RT},
        // ThreeWay
        RuleCase{"ThreeWayEndPiece", T::ThreeWay, true, "BOBBOBOB", D::LT},
        RuleCase{"ThreeWayEmptySidesAllowed", T::ThreeWay, true, "B.BB.B.B", D::LT},
        RuleCase{"ThreeWayEmptySidesRefused", T::ThreeWay, false, "B.BB.B.B", D::None},
        // Ex_* families
        RuleCase{"Ex3DiagonalTop", T::Ex_3_Diagonal, true, "OBBBOBOB", D::Top},
        RuleCase{"Ex2TogetherLT", T::Ex_2_Diagonal_Together, true, "BBBBOBOB", D::LT},
        RuleCase{"Ex2ApartHLeftBeforeRight", T::Ex_2_Diagonal_Apart_H, true, "OBBBOBBB", D::Left},
        RuleCase{"Ex2ApartVTopBeforeDown", T::Ex_2_Diagonal_Apart_V, true, "BBOBBBOB", D::Top},
        RuleCase{"Ex2ApartHDiagonalPiece", T::Ex_2_Diagonal_Apart_H, true, "BOBBBBOB", D::LT},
        RuleCase{"Ex2ApartHBaseOnThePairFitsNothing", T::Ex_2_Diagonal_Apart_H, true, "BBBBBBBB", D::None},
        RuleCase{"Ex1DiagonalOutOpposite", T::Ex_1_Diagonal, true, "BBOBBBBB", D::Top},
        RuleCase{"Ex1DiagonalEmptyOppositeAllowed", T::Ex_1_Diagonal, true, "BB.BBBBB", D::Top},
        RuleCase{"Ex1DiagonalEmptyOppositeRefused", T::Ex_1_Diagonal, false, "BB.BBBBB", D::None},
        // Values outside the enumeration: no candidate list
        RuleCase{"UnknownTypeEmptyDiagonalsIsParent", static_cast<T>(9), true, "B.B.B.B.", D::ParentField},
        RuleCase{"UnknownTypeDiagonalNeighbourIsNone", static_cast<T>(9), true, "BBB.B.B.", D::None}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// A candidate position and the code it must turn into for a family of the given type, with or
// without a parent.
struct ConversionCase {
  T type;
  D candidate;
  bool withParent;
  D expected;
};

// Some candidates name a piece that the family does not draw itself and turn into ParentField or
// OutField. ThreeWay keeps LT, but Top becomes ParentField and the centre OutField. The Apart_H
// family keeps Right and hands Down to the parent, while Apart_V keeps Down and hands over Left.
// Without a parent, a candidate that would become ParentField stays as it is: ThreeWay Top remains
// Top. OutField does not depend on the parent, as the OneWay and TwoWay rows show.
TEST(SubTileSetRules, CandidateToResultCode) {
  const ConversionCase cases[] = {
      {T::ThreeWay, D::Top, true, D::ParentField},
      {T::ThreeWay, D::Top, false, D::Top},
      {T::ThreeWay, D::BaseField, true, D::OutField},
      {T::ThreeWay, D::LT, true, D::LT},
      {T::Ex_1_Diagonal, D::RD, true, D::ParentField},
      {T::Ex_1_Diagonal, D::BaseField, true, D::OutField},
      {T::Ex_2_Diagonal_Together, D::BaseField, true, D::ParentField},
      {T::Ex_2_Diagonal_Together, D::Left, true, D::ParentField},
      {T::Ex_2_Diagonal_Together, D::BaseField, false, D::BaseField},
      {T::Ex_2_Diagonal_Apart_H, D::Down, true, D::ParentField},
      {T::Ex_2_Diagonal_Apart_H, D::Right, true, D::Right},
      {T::Ex_2_Diagonal_Apart_H, D::BaseField, true, D::OutField},
      {T::Ex_2_Diagonal_Apart_V, D::Left, true, D::ParentField},
      {T::Ex_2_Diagonal_Apart_V, D::Down, true, D::Down},
      {T::Ex_3_Diagonal, D::BaseField, true, D::ParentField},
      {T::Ex_3_Diagonal, D::RT, true, D::ParentField},
      {T::Ex_3_Diagonal, D::RT, false, D::RT},
      {T::OneWay, D::Top, true, D::OutField},
      {T::OneWay, D::Top, false, D::OutField},
      {T::OneWay, D::BaseField, true, D::BaseField},
      {T::TwoWay, D::BaseField, false, D::OutField},
      {T::TwoWay, D::RD, true, D::RD},
      {T::Normal, D::BaseField, true, D::BaseField},
      {T::Normal, D::Top, true, D::Top},
  };
  Sets sets;
  for (const ConversionCase& c : cases) {
    // The family is built anew for each row, because type and parent both differ. Empty neighbours
    // play no part here, as no table is passed.
    auto family = sets.Family(c.type, true, c.withParent);
    EXPECT_EQ(family->GetDirectionalSprite_withTileSetSprites(c.candidate), c.expected)
        << SubTileSet::TypeName(c.type) << " candidate " << static_cast<int>(c.candidate)
        << (c.withParent ? " with parent" : " without parent");
  }
}

TEST(SubTileSetRules, CustomMatchesEachSlotAgainstItsExpectedSet) {
  Sets sets;
  auto family = sets.Family(T::Custom);
  // Stone appears in no table below. A slot that expects it can only be satisfied by the looser
  // rule for "other" sets, not by an exact match.
  engine::Ref<TileSetSprites> stone = engine::MakeRef<TileSetSprites>();
  // Right grass, RD water, Down sand, the rest empty.
  family->CustomOutField = {nullptr, sets.grass.get(), sets.water.get(), sets.sand.get(), nullptr,
                            nullptr, nullptr,          nullptr,          nullptr};
  // CustomOutField is indexed by direction number, with slot 0 for the centre, while the table
  // starts at Right with index 0. Slot 1 is thus compared with the first letter: B, O and X meet
  // grass, water and sand, and the five dots meet empty slots. A full match answers the centre
  // piece.
  EXPECT_EQ(family->FindProperDir(sets.Table("BOX.....")), D::BaseField);
  // Any set other than none, parent and out field satisfies an "other" slot.
  family->CustomOutField[3] = stone.get();
  EXPECT_EQ(family->FindProperDir(sets.Table("BOX.....")), D::BaseField);
  // Mismatches: an empty slot expecting a set, a set where none is expected, the
  // out field where the parent is expected, the parent standing in for "other".
  EXPECT_EQ(family->FindProperDir(sets.Table("BO......")), D::None);
  // Grass stands at LD, where slot 4 is empty. Custom treats an empty slot as "no neighbour
  // allowed", not as "anything goes".
  EXPECT_EQ(family->FindProperDir(sets.Table("BOXB....")), D::None);
  // Water stands at Right, where slot 1 expects the parent. Parent and out field are matched
  // strictly, unlike the "other" sets.
  EXPECT_EQ(family->FindProperDir(sets.Table("OOX.....")), D::None);
  // Slot 3 now expects the parent. Sand at Down, which fitted both as the exact set and as
  // "other", no longer does.
  family->CustomOutField[3] = sets.grass.get();
  EXPECT_EQ(family->FindProperDir(sets.Table("BOX.....")), D::None);
}

TEST(SubTileSetRules, MatchTableClassifiesNeighboursInOrder) {
  Sets sets;
  auto family = sets.Family(T::Normal);
  // The pattern repeats after four letters, so each of the four classes is checked at two
  // positions, and the result must keep the order of the table.
  const SubTileSet::MatchTable m = family->ConvertNeighbourInfo(sets.Table("BOX.BOX."));
  using MT = SubTileSet::matchType;
  const SubTileSet::MatchTable expected = {MT::BaseField, MT::OutField, MT::OtherField, MT::Null,
                                           MT::BaseField, MT::OutField, MT::OtherField, MT::Null};
  EXPECT_EQ(m, expected);
  // A family that reacts to its own set: the parent check comes first.
  family->outField = sets.grass.get();
  // Each neighbour here equals both the parent and the out field. Were the out field compared
  // first, the answer would be OutField and the centre piece could never fit.
  EXPECT_EQ(family->ConvertNeighbourInfo(sets.Table("BBBBBBBB"))[0], MT::BaseField);
}

TEST(SubTileSetRules, IsRelativeFollowsOutFieldOrCustomSlots) {
  Sets sets;
  auto normal = sets.Family(T::Normal);
  EXPECT_TRUE(normal->IsRelative(sets.water.get()));
  EXPECT_FALSE(normal->IsRelative(sets.sand.get()));
  // Null never counts as related, so a tile without a set is not taken for a relative.
  EXPECT_FALSE(normal->IsRelative(nullptr));

  auto custom = sets.Family(T::Custom);
  EXPECT_FALSE(custom->IsRelative(sets.water.get()));  // Custom looks only at its slots
  // One matching slot is enough, whatever its direction; slot 5 stands for Left.
  custom->CustomOutField[5] = sets.sand.get();
  EXPECT_TRUE(custom->IsRelative(sets.sand.get()));
  EXPECT_FALSE(custom->IsRelative(nullptr));  // empty slots do not relate to "none"

  // From here the question goes to the whole set: it is related to itself and to whatever its
  // families relate to. Water qualifies only through the Normal family put in the list here. The
  // neighbour search prefers the farthest hit for the same two kinds of relatives.
  sets.grass->subTiles = {normal};
  EXPECT_TRUE(sets.grass->IsRelative(sets.grass.get()));
  EXPECT_TRUE(sets.grass->IsRelative(sets.water.get()));
  EXPECT_FALSE(sets.grass->IsRelative(sets.sand.get()));
  EXPECT_FALSE(sets.grass->IsRelative(nullptr));
}

TEST(SubTileSetRules, EditorConveniences) {
  Sets sets;
  sets.water->setName("Water");
  auto family = sets.Family(T::Ex_2_Diagonal_Apart_V);
  family->UpdateName();
  // The name is built from the out field's name and the type. It does not follow later changes by
  // itself, so UpdateName has to be called again after either one is changed.
  EXPECT_EQ(family->name(), "[Sub]_Water_Ex_2_Diagonal_Apart_V");
  family->outField = nullptr;
  family->tileSetType = T::OneWay;
  family->UpdateName();
  // A missing out field is written as "Null" instead of failing.
  EXPECT_EQ(family->name(), "[Sub]_Null_OneWay");

  // The family has a parent, but grass has no base sprite yet, so null is the answer until one is
  // assigned below.
  EXPECT_EQ(family->GetParentBaseSprite(), nullptr);
  sets.grass->baseSprite = engine::MakeRef<engine::Sprite>();
  EXPECT_EQ(family->GetParentBaseSprite(), sets.grass->baseSprite.get());
  family->InitBaseSprite();
  // Nine slots are the centre and the eight directions. ASSERT stops the test here if the size is
  // wrong, before the loop reads the slots.
  ASSERT_EQ(family->DirectionalSprites.size(), 9u);
  for (int slot = 0; slot < SubTileSet::iFieldCount; ++slot)
    EXPECT_EQ(family->DirectionalSpriteAt(slot), sets.grass->baseSprite.get()) << slot;

  auto orphan = sets.Family(T::Normal, true, false);
  orphan->InitBaseSprite();  // nothing without a parent
  EXPECT_EQ(orphan->GetParentBaseSprite(), nullptr);
  // Reading a slot that was never filled answers null, so a family without a parent can be queried
  // before it has sprites.
  EXPECT_EQ(orphan->DirectionalSpriteAt(0), nullptr);
}

}  // namespace
}  // namespace Velmora::Isometric
