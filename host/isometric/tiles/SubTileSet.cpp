/*
 * Turns the tile sets of a tile's eight neighbours into the one piece that fits, and puts such a
 * piece on a tile. FindProperDir makes the decision: neighbours become a table of match kinds, the
 * rules for the family's type list candidates from it, and the first candidate is translated into
 * a result code. ApplyShape is a separate step that takes a code and leaves the tile alone when
 * the code is no slot. Most rules are free functions that see only the match table and the flag
 * for empty neighbours; Custom also reads the family's own list.
 */
#include "host/isometric/tiles/SubTileSet.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Debug.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "host/scene_utils/InGameDirectionUtil.h"

namespace Velmora::Isometric {
namespace {

using D = InGameDirection;
using M = SubTileSet::matchType;

// A handful of directions; the rules never need more than eight.
struct DirSet {
  std::array<D, 8> items{};
  int count = 0;

  DirSet() = default;
  DirSet(std::initializer_list<D> list) {
    for (D d : list) Push(d);
  }
  void Push(D d) {
    // A ninth direction is dropped silently, so a sum of sets must stay within eight entries or a
    // rule would test fewer neighbours than it names.
    if (count < 8) items[static_cast<std::size_t>(count++)] = d;
  }
  const D* begin() const { return items.data(); }
  const D* end() const { return items.data() + count; }
  bool Has(D d) const { return std::find(begin(), end(), d) != end(); }
};

// Appends b to a copy of a. Duplicates stay, which makes no difference to All and Any but would be
// counted twice by Count.
DirSet operator+(DirSet a, const DirSet& b) {
  for (D d : b) a.Push(d);
  return a;
}

DirSet FromList(const std::vector<D>& list) {
  DirSet s;
  for (D d : list) s.Push(d);
  return s;
}

using Velmora::Util::InGameDirectionUtil;

// The relation's directions for each of the nine directions, asked once:
// the rules ask for them on every tile update.
template <bool sides, bool rights, bool far, bool opposite>
DirSet Related(D d) {
  // Each combination of the four flags is its own instantiation with its own table, filled on
  // first use.
  static const std::array<DirSet, 9> table = [] {
    std::array<DirSet, 9> t{};
    for (int i = 0; i < 9; ++i)
      t[static_cast<std::size_t>(i)] =
          FromList(InGameDirectionUtil::Get(static_cast<D>(i), false, sides, rights, far, opposite));
    return t;
  }();
  const int i = static_cast<int>(d);
  // A code outside 0..8 has no row, and indexing with it would read past the table.
  if (i < 0 || i >= 9) return FromList(InGameDirectionUtil::Get(d, false, sides, rights, far, opposite));
  return table[static_cast<std::size_t>(i)];
}

DirSet Self(D d) { return {d}; }
DirSet Sides(D d) { return Related<true, false, false, false>(d); }
DirSet Rights(D d) { return Related<false, true, false, false>(d); }
DirSet Far(D d) { return Related<false, false, true, false>(d); }
DirSet Opp(D d) { return Related<false, false, false, true>(d); }

template <std::size_t N>
DirSet Of(const std::array<D, N>& list) {
  DirSet s;
  for (D d : list) s.Push(d);
  return s;
}

bool IsCross(D d) { return d == D::Top || d == D::Right || d == D::Down || d == D::Left; }
bool IsDiagonal(D d) { return d == D::LT || d == D::RT || d == D::RD || d == D::LD; }

// The set checks of the rule table over one match table.
class Checks {
 public:
  Checks(const SubTileSet::MatchTable& m, bool allowNull) : m_(m), allow_(allowNull) {}

  // Directions count from 1 and the table from 0: Right (1) reads entry 0, RT (8) entry 7. The
  // centre has no entry, so d must be one of the eight neighbours.
  M At(D d) const { return m_[static_cast<std::size_t>(static_cast<int>(d) - 1)]; }

  bool All(M t, const DirSet& s) const {
    return std::all_of(s.begin(), s.end(), [&](D d) { return At(d) == t; });
  }
  // The whole set must agree on one answer: for Out, {Out, Out} and {Null, Null} pass but {Out,
  // Null} does not.
  bool AllOrEmpty(M t, const DirSet& s) const { return All(t, s) || All(M::Null, s); }
  // Looser than AllOrEmpty: each direction is judged alone, so {Out, Null} passes too.
  bool EachOrEmpty(M t, const DirSet& s) const {
    return std::all_of(s.begin(), s.end(), [&](D d) { return At(d) == t || At(d) == M::Null; });
  }
  bool Any(M t, const DirSet& s) const {
    return std::any_of(s.begin(), s.end(), [&](D d) { return At(d) == t; });
  }
  int Count(M t, const DirSet& s) const {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [&](D d) { return At(d) == t; }));
  }
  // The "if allowed" forms: relaxed only when an empty neighbour may stand in.
  bool AllOrEmptyIfAllowed(M t, const DirSet& s) const { return allow_ ? AllOrEmpty(t, s) : All(t, s); }
  bool EachOrEmptyIfAllowed(M t, const DirSet& s) const { return allow_ ? EachOrEmpty(t, s) : All(t, s); }

 private:
  // Held by reference, so the table must outlive this object.
  const SubTileSet::MatchTable& m_;
  bool allow_;
};

constexpr M Base = M::BaseField;
constexpr M Out = M::OutField;

// Cross pieces are tried before diagonal ones; as the first candidate wins, a tile that fits both
// gets the cross piece.
void NormalCandidates(const Checks& c, std::vector<D>& out) {
  for (D d : SubTileSet::CrossDirections) {
    const DirSet s = Sides(d);
    const DirSet b = Far(d) + Opp(d);
    if (c.Any(Out, b)) continue;
    // One of the two groups has to match outright and only the other may be empty, so empty
    // neighbours alone do not pick a piece.
    if ((c.All(Out, s) && c.AllOrEmptyIfAllowed(Base, b)) || (c.EachOrEmptyIfAllowed(Out, s) && c.All(Base, b)))
      out.push_back(d);
  }
  for (D d : SubTileSet::DiagonalDirections) {
    const DirSet r = Rights(d) + Opp(d);
    if ((c.All(Out, Self(d)) && c.AllOrEmptyIfAllowed(Base, r)) ||
        (c.AllOrEmptyIfAllowed(Out, Self(d)) && c.All(Base, r)))
      out.push_back(d);
  }
  // Strict even when empties are allowed: seven Base neighbours and one empty do not give the
  // centre piece.
  if (c.All(Base, Of(SubTileSet::AllDirections))) out.push_back(D::BaseField);
}

void OneWayCandidates(const Checks& c, std::vector<D>& out) {
  const DirSet diagonals = Of(SubTileSet::DiagonalDirections);
  if (c.All(Base, diagonals) && !c.Any(Base, Of(SubTileSet::CrossDirections))) {
    out.push_back(D::BaseField);
    return;
  }
  // Goes on when exactly one diagonal is Base or exactly three are Out. One Base and three empty
  // pass by the first count; two Base and two Out fail both.
  if (c.Count(Base, diagonals) != 1 && c.Count(Out, diagonals) != 3) return;
  for (D d : SubTileSet::DiagonalDirections) {
    // The piece is named after the corner facing away from Base: Base is looked for at Opp(d), Out
    // at d and Rights(d).
    if (c.AllOrEmptyIfAllowed(Base, Opp(d)) && c.EachOrEmptyIfAllowed(Out, Self(d) + Rights(d))) out.push_back(d);
  }
}

void TwoWayCandidates(const Checks& c, std::vector<D>& out) {
  for (D d : SubTileSet::CrossDirections) {
    if (c.AllOrEmptyIfAllowed(Out, Opp(d)) && c.EachOrEmptyIfAllowed(Out, Sides(d)) && c.All(Base, Far(d)))
      out.push_back(d);
  }
  // Two corners are enough because x already pairs each with its opposite.
  for (D d : {D::RT, D::LT}) {
    const DirSet x = Self(d) + Opp(d);
    const DirSet y = Rights(d);
    // Empties in x may pass for Out only when some direction in y is Base. With no Base in y, x
    // must really be Out, so empty neighbours alone pick nothing.
    const bool outSide = c.Any(Base, y) ? c.EachOrEmptyIfAllowed(Out, x) : c.All(Out, x);
    if (outSide && c.AllOrEmptyIfAllowed(Base, y)) out.push_back(d);
  }
}

// Empties may stand in for Out only; the Base directions must hold neighbours of the parent set.
// The Ex rules below split the same way.
void ThreeWayCandidates(const Checks& c, std::vector<D>& out) {
  for (D d : SubTileSet::DiagonalDirections) {
    if (c.EachOrEmptyIfAllowed(Out, Sides(d) + Opp(d)) && c.All(Base, Self(d) + Rights(d))) out.push_back(d);
  }
}

void Ex3DiagonalCandidates(const Checks& c, std::vector<D>& out) {
  for (D d : SubTileSet::CrossDirections) {
    // An OtherField neighbour fails both tests, so a single one among the tested directions
    // rejects d.
    if (c.EachOrEmptyIfAllowed(Out, Self(d) + Rights(d)) && c.All(Base, Sides(d) + Far(d) + Opp(d)))
      out.push_back(d);
  }
}

// ThreeWay wants Out at Opp(d) and does not look at Far(d); here both must be Base.
void Ex2TogetherCandidates(const Checks& c, std::vector<D>& out) {
  for (D d : SubTileSet::DiagonalDirections) {
    if (c.EachOrEmptyIfAllowed(Out, Sides(d)) && c.All(Base, Self(d) + Rights(d) + Far(d) + Opp(d)))
      out.push_back(d);
  }
}

// Apart_H with pair = Left, Right; Apart_V with pair = Top, Down.
void Ex2ApartCandidates(const Checks& c, const DirSet& pair, std::vector<D>& out) {
  // Both ends face the same Out test, so only the Base directions tell them apart, and the order
  // of the pair decides a tie.
  for (D d : pair) {
    if (c.EachOrEmptyIfAllowed(Out, pair) && c.All(Base, Sides(d) + Rights(d) + Far(d))) out.push_back(d);
  }
  for (D d : SubTileSet::DiagonalDirections) {
    DirSet off;  // sides of d off the pair
    DirSet on;   // sides of d on the pair
    // Each side lands in exactly one set: those off the pair must be Out, those on it Base.
    for (D s : Sides(d)) (pair.Has(s) ? on : off).Push(s);
    if (c.EachOrEmptyIfAllowed(Out, Opp(d) + off) && c.All(Base, Self(d) + Rights(d) + on)) out.push_back(d);
  }
}

void Ex1DiagonalCandidates(const Checks& c, std::vector<D>& out) {
  for (D d : SubTileSet::CrossDirections) {
    // The piece is named after the end facing away from Out: Opp(d) may be Out, while d and the
    // other tested directions must be Base.
    if (c.AllOrEmptyIfAllowed(Out, Opp(d)) && c.All(Base, Self(d) + Sides(d) + Rights(d) + Far(d)))
      out.push_back(d);
  }
}

// Value 9 lies in the gap between Ex_1_Diagonal (8) and Custom (10), so it counts as unknown.
bool IsKnownType(SubTileSet::Type type) {
  const int v = static_cast<int>(type);
  return (v >= 0 && v <= 8) || v == 10;
}

// The two overloads let SlotOf serve lists of owning references and lists of plain pointers alike;
// neither passes on ownership.
template <class T>
T* Raw(const engine::Ref<T>& p) { return p.get(); }
template <class T>
T* Raw(T* p) { return p; }

template <class P>
auto SlotOf(const std::vector<P>& list, int slot) -> decltype(Raw(list.front())) {
  // Checks the list's real length, not iFieldCount, since the lists are public and can be shorter
  // than nine.
  if (slot < 0 || static_cast<std::size_t>(slot) >= list.size()) return nullptr;
  return Raw(list[static_cast<std::size_t>(slot)]);
}

// Leaves exactly nine entries. A list of 11 loses entries 9 and 10; missing entries are added as
// null or, for FieldTypes, as Sprite (0).
template <class T>
void FitSlots(std::vector<T>& list, const char* field, const std::string& owner) {
  if (list.size() > static_cast<std::size_t>(SubTileSet::iFieldCount)) {
    engine::Debug::LogWarning("SubTileSet \"" + owner + "\": " + field + " has " + std::to_string(list.size()) +
                              " entries, only the first 9 slots are used");
  }
  list.resize(static_cast<std::size_t>(SubTileSet::iFieldCount));
}

}  // namespace

// Gives every list its nine slots at once, so a family made in code can be indexed without
// OnAfterLoad.
SubTileSet::SubTileSet()
    : FieldTypes(iFieldCount, RelativeShape::Sprite),
      DirectionalSprites(iFieldCount),
      DirectionalTiles(iFieldCount),
      CustomOutField(iFieldCount) {}

SubTileSet::~SubTileSet() = default;

SubTileSet::MatchTable SubTileSet::ConvertNeighbourInfo(const TileSetNeighbours& tilesetSprites) const {
  MatchTable m{};
  for (std::size_t i = 0; i < m.size(); ++i) {
    const TileSetSprites* set = tilesetSprites[i];
    // Null is tested first, so an unset parent or outField never matches an empty neighbour.
    if (set == nullptr) {
      m[i] = matchType::Null;
    } else if (set == parent) {
      // The parent goes before the out field: if both are the same set, the neighbour counts as
      // BaseField.
      m[i] = matchType::BaseField;
    } else if (set == outField) {
      m[i] = matchType::OutField;
    } else {
      m[i] = matchType::OtherField;
    }
  }
  return m;
}

std::vector<InGameDirection> SubTileSet::CollectCandidates(const MatchTable& m) const {
  std::vector<InGameDirection> multiResult;
  const Checks c(m, bAllowNullOutField);
  // There is no default case: an unknown type leaves the list empty, just like a known type with
  // no fitting piece.
  switch (tileSetType) {
    case Type::Normal: NormalCandidates(c, multiResult); break;
    case Type::OneWay: OneWayCandidates(c, multiResult); break;
    case Type::TwoWay: TwoWayCandidates(c, multiResult); break;
    case Type::ThreeWay: ThreeWayCandidates(c, multiResult); break;
    case Type::Ex_3_Diagonal: Ex3DiagonalCandidates(c, multiResult); break;
    case Type::Ex_2_Diagonal_Together: Ex2TogetherCandidates(c, multiResult); break;
    case Type::Ex_2_Diagonal_Apart_H: Ex2ApartCandidates(c, {D::Left, D::Right}, multiResult); break;
    case Type::Ex_2_Diagonal_Apart_V: Ex2ApartCandidates(c, {D::Top, D::Down}, multiResult); break;
    case Type::Ex_1_Diagonal: Ex1DiagonalCandidates(c, multiResult); break;
    // Custom has one piece, the centre, and all eight directions must agree with its list.
    // bAllowNullOutField plays no part: an empty neighbour needs an empty slot.
    case Type::Custom: {
      for (int d = 1; d <= 8; ++d) {
        const TileSetSprites* e = CustomOutFieldAt(d);
        bool fits = false;
        switch (m[static_cast<std::size_t>(d - 1)]) {
          case matchType::Null: fits = e == nullptr; break;
          case matchType::BaseField: fits = e == parent; break;
          case matchType::OutField: fits = e == outField; break;
          // The match table no longer tells which set this was, so a slot naming any set besides
          // parent and outField fits.
          case matchType::OtherField: fits = e != nullptr && e != parent && e != outField; break;
        }
        // One mismatch settles it; multiResult is still empty here, which reads as no fit.
        if (!fits) return multiResult;
      }
      multiResult.push_back(D::BaseField);
      break;
    }
  }
  return multiResult;
}

InGameDirection SubTileSet::GetDirectionalSprite_withTileSetSprites(InGameDirection d) const {
  // Without a parent there is no plain look to point to, so the direction goes on to the second
  // switch: for Apart_H, Top then stays Top.
  if (parent != nullptr) {
    bool looksLikeParent = false;
    switch (tileSetType) {
      case Type::ThreeWay: looksLikeParent = IsCross(d); break;
      case Type::Ex_1_Diagonal: looksLikeParent = IsDiagonal(d); break;
      case Type::Ex_2_Diagonal_Together: looksLikeParent = d == D::BaseField || IsCross(d); break;
      case Type::Ex_2_Diagonal_Apart_H: looksLikeParent = d == D::Top || d == D::Down; break;
      case Type::Ex_2_Diagonal_Apart_V: looksLikeParent = d == D::Right || d == D::Left; break;
      case Type::Ex_3_Diagonal: looksLikeParent = d == D::BaseField || IsDiagonal(d); break;
      default: break;
    }
    if (looksLikeParent) return D::ParentField;
  }
  // For Ex_1_Diagonal, BaseField becomes OutField here, LT has already become ParentField if there
  // is a parent, and Top is returned as it came.
  switch (tileSetType) {
    case Type::OneWay:
      if (IsCross(d)) return D::OutField;
      break;
    case Type::TwoWay:
    case Type::ThreeWay:
    case Type::Ex_2_Diagonal_Apart_H:
    case Type::Ex_2_Diagonal_Apart_V:
    case Type::Ex_1_Diagonal:
      if (d == D::BaseField) return D::OutField;
      break;
    default: break;
  }
  return d;
}

InGameDirection SubTileSet::FindProperDir(const TileSetNeighbours& tilesetSprites) const {
  const MatchTable m = ConvertNeighbourInfo(tilesetSprites);
  // An unknown type has no rules to run: four empty diagonals give ParentField, anything else
  // None.
  if (!IsKnownType(tileSetType)) {
    const bool allDiagonalsEmpty = std::all_of(DiagonalDirections.begin(), DiagonalDirections.end(), [&](D d) {
      return m[static_cast<std::size_t>(static_cast<int>(d) - 1)] == matchType::Null;
    });
    return allDiagonalsEmpty ? D::ParentField : D::None;
  }
  const std::vector<InGameDirection> multiResult = CollectCandidates(m);
  if (multiResult.empty()) return D::None;
  return GetDirectionalSprite_withTileSetSprites(multiResult.front());
}

bool SubTileSet::IsRelative(const TileSetSprites* compareWith) const {
  // Unused slots of CustomOutField and an unset outField are null, so a null argument would
  // otherwise count as related.
  if (compareWith == nullptr) return false;
  if (tileSetType == Type::Custom) {
    // Searches all nine slots, the centre included, while the Custom rule reads only 1..8.
    return std::any_of(CustomOutField.begin(), CustomOutField.end(),
                       [&](const TileSetSprites* e) { return e == compareWith; });
  }
  return compareWith == outField;
}

bool SubTileSet::ApplyShape(IsoTile* target, InGameDirection outDir, bool bNullable, bool bUndoable,
                            std::string_view UndoName) const {
  const int dir = static_cast<int>(outDir);
  if (target == nullptr || dir < 0 || dir >= iFieldCount) return false;  // OutField, ParentField: keep the look
  // Mirrored pieces share a slot.
  D slotDir = outDir;
  if (tileSetType == Type::Ex_2_Diagonal_Apart_V && outDir == D::Down) slotDir = D::Top;
  if (tileSetType == Type::Ex_2_Diagonal_Apart_H && outDir == D::Right) slotDir = D::Left;
  if (tileSetType == Type::TwoWay && outDir == D::RD) slotDir = D::LT;
  if (tileSetType == Type::TwoWay && outDir == D::LD) slotDir = D::RT;
  const int slot = static_cast<int>(slotDir);

  // The shape is read at the direction's own entry, the piece at the shared slot: for Apart_V,
  // Down takes its shape from Down and its sprite or tile from Top. Changing the shape of a shared
  // piece therefore means changing both entries.
  switch (FieldTypeAt(dir)) {
    case RelativeShape::Tile: {
      // Copying clears the tile's set, which may be what keeps the parent and this family alive.
      const engine::Ref<SubTileSet> keepSelf(const_cast<SubTileSet*>(this));
      const engine::Ref<TileSetSprites> keepParent(parent);
      target->Copycat(DirectionalTileAt(slot), true, true, true, bUndoable, UndoName, false, false);
      // The copy clears the set (templates carry none); the tile stays in the family's set.
      target->setTileSetSprites(keepParent);
      return true;
    }
    case RelativeShape::Sprite:
      // An empty slot hands over a null sprite. bNullable matters to this branch only; the tile
      // branch does not use it.
      target->ChangeBaseSprite(engine::Ref<engine::Sprite>(DirectionalSpriteAt(slot)), bNullable, bUndoable, UndoName);
      return true;
    // Count or an unknown stored number ends here with the target untouched.
    default: return false;
  }
}

engine::Sprite* SubTileSet::GetParentBaseSprite() const {
  return parent != nullptr ? parent->baseSprite.get() : nullptr;
}

void SubTileSet::InitBaseSprite() {
  if (parent == nullptr) return;
  // Replaces the whole list, so sprites already chosen for single slots are lost.
  DirectionalSprites.assign(static_cast<std::size_t>(iFieldCount), parent->baseSprite);
}

// A TwoWay family without an out field is named "[Sub]_Null_TwoWay".
void SubTileSet::UpdateName() {
  const std::string out = outField != nullptr ? outField->name() : std::string("Null");
  setName(engine::Debug::Format("%s_%s_%s", "[Sub]", out.c_str(), TypeName(tileSetType).c_str()));
}

SubTileSet::RelativeShape SubTileSet::FieldTypeAt(int slot) const {
  // A missing entry reads as Sprite, the same default the constructor sets.
  if (slot < 0 || static_cast<std::size_t>(slot) >= FieldTypes.size()) return RelativeShape::Sprite;
  return FieldTypes[static_cast<std::size_t>(slot)];
}

// These three hand out borrowed pointers, null for a missing or empty slot.
engine::Sprite* SubTileSet::DirectionalSpriteAt(int slot) const { return SlotOf(DirectionalSprites, slot); }
IsoTile* SubTileSet::DirectionalTileAt(int slot) const { return SlotOf(DirectionalTiles, slot); }
TileSetSprites* SubTileSet::CustomOutFieldAt(int slot) const { return SlotOf(CustomOutField, slot); }

// Each list is fitted on its own: a document with nine sprites and no tiles ends up with nine null
// tiles.
void SubTileSet::OnAfterLoad() {
  FitSlots(FieldTypes, "FieldTypes", name());
  FitSlots(DirectionalSprites, "DirectionalSprites", name());
  FitSlots(DirectionalTiles, "DirectionalTiles", name());
  FitSlots(CustomOutField, "CustomOutField", name());
}

std::string SubTileSet::TypeName(Type type) {
  switch (type) {
    case Type::Normal: return "Normal";
    case Type::OneWay: return "OneWay";
    case Type::TwoWay: return "TwoWay";
    case Type::ThreeWay: return "ThreeWay";
    case Type::Ex_3_Diagonal: return "Ex_3_Diagonal";
    case Type::Ex_2_Diagonal_Together: return "Ex_2_Diagonal_Together";
    case Type::Ex_2_Diagonal_Apart_H: return "Ex_2_Diagonal_Apart_H";
    case Type::Ex_2_Diagonal_Apart_V: return "Ex_2_Diagonal_Apart_V";
    case Type::Ex_1_Diagonal: return "Ex_1_Diagonal";
    case Type::Custom: return "Custom";
  }
  // Reached for values without an enumerator, so 9 gives "9".
  return std::to_string(static_cast<int>(type));
}

}  // namespace Velmora::Isometric
