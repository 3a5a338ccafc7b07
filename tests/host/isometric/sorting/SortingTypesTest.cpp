/*
 * Loads a prop from stored text through the type registry and compares the resulting components
 * with what was written. The fixture registers the types, the text names objects by id, and the
 * loader turns those ids into pointers between the components and transforms of the loaded tree.
 */
#include "host/isometric/sorting/SortingTypes.h"

#include <string>

#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "tests/host/isometric/sorting/SortingFixture.h"

namespace Velmora::Isometric::test {
namespace {

class SortingTypesTest : public SortingTest {
 protected:
  void SetUp() override {
    SortingTest::SetUp();
    // The global registry outlives a single test, so a function-local static makes registration
    // and sealing run once per process. EXPECT is used since the fatal ASSERT form returns void,
    // which a lambda returning bool does not allow.
    static const bool once = [] {
      engine::EnsureRenderTypesRegistered();
      engine::EnsurePhysicsTypesRegistered();
      engine::TypeRegistry& r = engine::TypeRegistry::Global();
      RegisterSortingTypes(r);
      EXPECT_TRUE(r.Seal().empty());
      return true;
    }();
    (void)once;
  }
};

// A stored standing object: its basis, the chosen transforms and the
// record of the shift already applied come back as they were saved.
TEST_F(SortingTypesTest, StoredSortingObjectsLoadWithTheirBasisAndShiftRecords) {
  // Both ids are used before the object that carries them appears: 2 is the basis listed after the
  // sorting component, 11 is the transform of the child at the end. Loading therefore has to cope
  // with forward references.
  const char* text = R"({"name": "prop", "root": {"name": "prop", "components": [
      {"type": "IsometricSortingOrder", "fields": {"iParticleSortingAdd": 4, "_iExternAdd": 2, "_ISOBasis": {"ref": 2}}},
      {"id": 2, "type": "ISOBasis", "fields": {"isOnGroundObject": false, "bActivated": false,
          "_ISO_Offset": [0, 0.5, 0], "transforms": [{"ref": 11}],
          "_depthedTrasforms": [{"fields": {"_t": {"ref": 11}, "_f": 0.5}}]}}],
    "children": [{"name": "face", "transform": {"id": 11}}]}})";
  engine::DocumentLoader loader(engine::TypeRegistry::Global());
  std::string error;
  engine::Ref<GameObject> prop = loader.LoadTemplate("prop", text, &error);
  ASSERT_TRUE(prop) << error;

  auto* so = prop->GetComponent<IsometricSortingOrder>();
  auto* basis = prop->GetComponent<ISOBasis>();
  ASSERT_TRUE(so != nullptr && basis != nullptr);
  EXPECT_EQ(so->iParticleSortingAdd, 4);
  EXPECT_EQ(so->iExternAdd(), 2);
  EXPECT_EQ(so->_ISOBasis.get(), basis);
  EXPECT_FALSE(basis->isOnGroundObject);
  EXPECT_FALSE(basis->bActivated);
  EXPECT_EQ(basis->_ISO_Offset, Vector3(0, 0.5f, 0));
  engine::Transform* face = prop->transform()->GetChild(0);
  ASSERT_EQ(basis->transforms.size(), 1u);
  EXPECT_EQ(basis->transforms[0].get(), face);
  ASSERT_EQ(basis->_depthedTrasforms.size(), 1u);
  EXPECT_EQ(basis->_depthedTrasforms[0]->_t.get(), face);
  EXPECT_FLOAT_EQ(basis->_depthedTrasforms[0]->_f, 0.5f);
}

}  // namespace
}  // namespace Velmora::Isometric::test
