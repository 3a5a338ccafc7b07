/*
 * Decides which piece a tile shows from the sets around it. Apply asks each rule family for a
 * result code, falls back to the centre piece of a Normal family or to baseSprite, and lets the
 * highest-priority match change the tile. The query and erase methods work on the same subTiles
 * list, compare by object identity and tolerate null slots. OnAfterLoad and TakeOver keep the
 * families' parent links pointing at the right set when documents are loaded.
 */
#include "host/isometric/tiles/TileSetSprites.h"

#include <algorithm>
#include <utility>

#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {

TileSetSprites::TileSetSprites() = default;
TileSetSprites::~TileSetSprites() = default;

// An empty list gives null even for the default index 0, because 0 is not below a size of 0. A
// slot inside the range can hold null as well, so callers have to check the result in either case.
SubTileSet* TileSetSprites::LookupedSubTileSet() const {
  if (iLastIndex < 0 || static_cast<std::size_t>(iLastIndex) >= subTiles.size()) return nullptr;
  return subTiles[static_cast<std::size_t>(iLastIndex)].get();
}

bool TileSetSprites::Apply(IsoTile* target, const TileSetNeighbours& neighbours, bool bRecordForUndo,
                           std::string_view undoName) {
  if (target == nullptr) return false;
  // The tile may hold the only reference to this set, and copying a
  // prepared tile drops it for a moment.
  const engine::Ref<TileSetSprites> keepAlive(this);
  // The tile is given this set before any rule is tried, so it belongs to the set even when no
  // family fits and Apply returns false.
  target->setTileSetSprites(keepAlive);

  // The family is a raw pointer. It stays valid during Apply because subTiles holds the reference
  // and keepAlive holds this set.
  struct Kept {
    SubTileSet* family;
    InGameDirection result;
  };
  std::vector<Kept> kept;
  for (const engine::Ref<SubTileSet>& family : subTiles) {
    if (family == nullptr) continue;
    const InGameDirection r = family->FindProperDir(neighbours);
    if (r != InGameDirection::None) kept.push_back({family.get(), r});
  }

  if (kept.empty()) {
    // A plain field touching other sets on its diagonals still takes the centre piece.
    auto normal = std::find_if(subTiles.begin(), subTiles.end(), [](const engine::Ref<SubTileSet>& f) {
      // Only the first Normal family in the list is considered for the fallback, even if a later
      // one would have matching diagonals.
      return f != nullptr && f->tileSetType == SubTileSet::Type::Normal;
    });
    if (normal != subTiles.end()) {
      const SubTileSet::MatchTable m = (*normal)->ConvertNeighbourInfo(neighbours);
      const bool touched = std::any_of(SubTileSet::DiagonalDirections.begin(), SubTileSet::DiagonalDirections.end(),
                                       [&](InGameDirection d) {
                                         // Direction codes start at 1 and the match table at 0, so
                                         // direction 1 reads slot 0 and direction 8 reads slot 7.
                                         const auto t = m[static_cast<std::size_t>(static_cast<int>(d) - 1)];
                                         return t == SubTileSet::matchType::BaseField ||
                                                t == SubTileSet::matchType::OutField;
                                       });
      if (touched) kept.push_back({normal->get(), InGameDirection::BaseField});
    }
  }

  if (kept.empty()) {
    target->ChangeBaseSprite(baseSprite, false, bRecordForUndo, undoName);
    return false;
  }

  // Highest priority wins; on a tie the later family in list order.
  const Kept* winner = &kept.front();
  // The comparison uses >= so that a later equal replaces an earlier one: with priorities 1, 3, 3
  // the winner moves from the first to the second and ends on the third.
  for (const Kept& k : kept) {
    if (k.family->iPriority >= winner->family->iPriority) winner = &k;
  }
  return winner->family->ApplyShape(target, winner->result, false, bRecordForUndo, undoName);
}

// The identity test comes before the families are asked, so a set without families is still
// related to itself. Null is related to nothing.
bool TileSetSprites::IsRelative(const TileSetSprites* _compareWith) const {
  if (_compareWith == nullptr) return false;
  if (_compareWith == this) return true;
  return std::any_of(subTiles.begin(), subTiles.end(), [&](const engine::Ref<SubTileSet>& f) {
    return f != nullptr && f->IsRelative(_compareWith);
  });
}

// Null answers false at once; without that check it would match families that have no out field.
bool TileSetSprites::Contain(const TileSetSprites* outfield) const {
  if (outfield == nullptr) return false;
  return std::any_of(subTiles.begin(), subTiles.end(),
                     [&](const engine::Ref<SubTileSet>& f) { return f != nullptr && f->outField == outfield; });
}

// The null check matters because an empty slot would otherwise compare equal to a null argument.
bool TileSetSprites::Contain(const SubTileSet* sub) const {
  if (sub == nullptr) return false;
  return std::any_of(subTiles.begin(), subTiles.end(), [&](const engine::Ref<SubTileSet>& f) { return f.get() == sub; });
}

// Unlike Contain, this accepts null and then returns the families that have no out field.
std::vector<engine::Ref<SubTileSet>> TileSetSprites::Get(const TileSetSprites* outfield) const {
  std::vector<engine::Ref<SubTileSet>> found;
  for (const engine::Ref<SubTileSet>& f : subTiles) {
    if (f != nullptr && f->outField == outfield) found.push_back(f);
  }
  return found;
}

// Contain runs first so that find_if is sure to find an element, since erasing the end iterator is
// undefined. A successful call removes the first matching slot and also drops null slots, so
// indexes such as iLastIndex may afterwards refer to another family. A failed call leaves the list
// unchanged.
bool TileSetSprites::Erase(const SubTileSet* sub) {
  if (!Contain(sub)) return false;
  auto it = std::find_if(subTiles.begin(), subTiles.end(), [&](const engine::Ref<SubTileSet>& f) { return f.get() == sub; });
  subTiles.erase(it);
  std::erase_if(subTiles, [](const engine::Ref<SubTileSet>& f) { return f == nullptr; });
  return true;
}

// Removes only the first family with this out field; call it again until it returns false to
// remove the rest.
bool TileSetSprites::Erase(const TileSetSprites* outfield) {
  if (outfield == nullptr) return false;
  auto it = std::find_if(subTiles.begin(), subTiles.end(),
                         [&](const engine::Ref<SubTileSet>& f) { return f != nullptr && f->outField == outfield; });
  if (it == subTiles.end()) return false;
  const engine::Ref<SubTileSet> sub = *it;  // keep it alive while erasing
  return Erase(sub.get());
}

SubTileSet* TileSetSprites::Add(const TileSetSprites* outfield, bool bAllowNullOutField) {
  (void)outfield;
  (void)bAllowNullOutField;
  return nullptr;
}

void TileSetSprites::OnAfterLoad() {
  for (const engine::Ref<SubTileSet>& f : subTiles) {
    if (f == nullptr) continue;
    // A parent named in the document is kept. During a cyclic load, this is the temporary copy,
    // and TakeOver later redirects the link to the shell.
    if (f->parent == nullptr) f->parent = this;
    f->OnAfterLoad();
  }
}

// Moves the content but not the identity: references already handed out point at this object, so
// it has to be filled in place instead of being replaced. The loaded copy gives up its sprite and
// families.
void TileSetSprites::TakeOver(TileSetSprites& loaded) {
  setName(loaded.name());
  baseSprite = std::move(loaded.baseSprite);
  subTiles = std::move(loaded.subTiles);
  iLastIndex = loaded.iLastIndex;
  for (const engine::Ref<SubTileSet>& f : subTiles) {
    // Families that took the loaded copy as parent would otherwise name an object that is dropped
    // after the load. Links to other sets are left alone.
    if (f != nullptr && f->parent == &loaded) f->parent = this;
  }
}

}  // namespace Velmora::Isometric
