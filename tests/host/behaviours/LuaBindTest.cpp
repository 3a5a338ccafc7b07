/*
 * Checks that LuaBind turns serialized variables into fields of a Lua table. Add collects
 * variables whose values are Base64 text over raw bytes, Commit hands the list to the component,
 * and Bind, called from Lua, decodes each one by its type. Empty, short or malformed data must
 * give the type's default and not an error, while an unknown type raises one.
 */
#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "host/luaservices/LuaBind.h"
#include "tests/host/behaviours/BehaviourFixture.h"

namespace Corvane::test {
namespace {

using LuaBindHelp::Framework::LuaBind;
using LuaBindHelp::Framework::Variable;
using LuaBindHelp::Framework::VariableArray;
using LuaBindHelp::Framework::VariableType;

std::string Base64(const void* data, std::size_t size) {
  // Every started group of three bytes gives four characters: 2 bytes give 4, 12 bytes give 16.
  // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator, and
  // returns the length without it.
  std::string out(4 * ((size + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                static_cast<const unsigned char*>(data), static_cast<int>(size));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

template <class T>
std::string Bytes(const T& value) {
  // Encodes the value's bytes as they lie in memory, so it suits plain types such as integers and
  // floats and follows the machine's byte order.
  return Base64(&value, sizeof value);
}

std::string Floats(std::vector<float> v) { return Base64(v.data(), v.size() * sizeof(float)); }

class LuaBindTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    bind_ = engine::GameObject::Create("bound")->AddComponent<LuaBind>();
    Global("lb", bind_);
  }

  // Only gathers the variable in list_. The component sees nothing of it until Commit.
  void Add(const char* name, VariableType type, std::string data, engine::Object* object = nullptr) {
    auto v = engine::MakeRef<Variable>();
    v->name = name;
    v->variableType = type;
    v->dataValue = std::move(data);
    v->objectValue = engine::Ref<engine::Object>(object);
    list_.push_back(v);
  }
  void Commit() {
    bind_->variables = engine::MakeRef<VariableArray>();
    bind_->variables->setVariables(list_);
  }

  LuaBind* bind_ = nullptr;
  std::vector<engine::Ref<Variable>> list_;
};

TEST_F(LuaBindTest, EveryVariableTypeDecodesIntoTheTable) {
  engine::GameObject* target = engine::GameObject::Create("target");
  const std::uint8_t yes = 1;
  const std::uint8_t no = 0;
  // The value is 2^32 + 5. In little-endian order its first four bytes hold 5 and the rest hold
  // the high part, so a reader of four bytes gets 5.
  const std::int64_t wide = (std::int64_t{1} << 32) | 5;  // an 8-byte payload: the low four bytes count
  // Types 0 to 5 all carry an object reference, so they share one target and need no data.
  for (int t = 0; t <= 5; ++t) Add(("obj" + std::to_string(t)).c_str(), static_cast<VariableType>(t), "", target);
  Add("yes", VariableType::Boolean, Bytes(yes));
  Add("no", VariableType::Boolean, Bytes(no));
  Add("boolEmpty", VariableType::Boolean, "");
  Add("int", VariableType::Integer, Bytes(std::int32_t{-123456}));
  Add("intWide", VariableType::Integer, Bytes(wide));
  // Two bytes are too few for an integer, and the next entry is not Base64 at all. Both must read
  // as 0.
  Add("intShort", VariableType::Integer, Base64("\x01\x02", 2));
  Add("intBad", VariableType::Integer, "!!!!");
  Add("float", VariableType::Float, Bytes(1.5f));
  Add("floatEmpty", VariableType::Float, "");
  // Six bytes, because the accented letter takes two in UTF-8. The Lua side writes the same two
  // bytes in decimal, as \195\169.
  Add("text", VariableType::String, Base64("h\xc3\xa9llo", 6));
  Add("textEmpty", VariableType::String, "");
  Add("color", VariableType::Color, Floats({0.25f, 0.5f, 0.75f, 0.5f}));
  Add("colorEmpty", VariableType::Color, "");
  Add("colorBad", VariableType::Color, "abc");
  Add("v2", VariableType::Vector2, Floats({1, 2}));
  Add("v3", VariableType::Vector3, Floats({1, 2, 3}));
  // Two floats are 8 bytes where a Vector3 needs 12. The result is the zero vector, not a
  // half-filled (1, 2, 0).
  Add("v3Short", VariableType::Vector3, Floats({1, 2}));
  Add("v4", VariableType::Vector4, Floats({1, 2, 3, 4}));
  Add("v4Empty", VariableType::Vector4, "");
  Add("   ", VariableType::Integer, Bytes(std::int32_t{9}));  // a blank name is skipped
  Commit();

  // The count of 25 is 6 objects, 3 booleans, 4 integers, 2 floats, 2 strings, 3 colours and 5
  // vectors. Defaults are therefore stored under their names, and the blank name is the only one
  // left out.
  EXPECT_TRUE(Lua(R"(
    local t = {}
    lb:Bind(t)
    for i = 0, 5 do assert(t["obj" .. i].name == "target", i) end
    assert(t.yes == true and t.no == false and t.boolEmpty == false)
    assert(t.int == -123456 and t.intWide == 5 and t.intShort == 0 and t.intBad == 0, t.intWide)
    assert(t.float == 1.5 and t.floatEmpty == 0)
    assert(t.text == "h\195\169llo" and t.textEmpty == "")
    local c = t.color
    assert(c.r == 0.25 and c.g == 0.5 and c.b == 0.75 and c.a == 0.5)
    assert(t.colorEmpty == Engine.Color.white and t.colorBad == Engine.Color.white)
    assert(t.v2.x == 1 and t.v2.y == 2)
    assert(t.v3 == Engine.Vector3(1, 2, 3) and t.v3Short == Engine.Vector3.zero)
    assert(t.v4.w == 4 and t.v4Empty == Engine.Vector4.zero)
    assert(t["   "] == nil)
    local n = 0
    for _ in pairs(t) do n = n + 1 end
    assert(n == 25, n)
  )"));
}

TEST_F(LuaBindTest, UnknownTypeIsNotSupportedAndNoVariablesBindNothing) {
  EXPECT_TRUE(Lua("local t = {}; lb:Bind(t); assert(next(t) == nil)"));
  Add("odd", static_cast<VariableType>(14), Bytes(std::int32_t{1}));
  Commit();
  // The message is compared whole, so the error must reach Lua without a position in front of it.
  // A target that is not a table must fail as well.
  EXPECT_TRUE(Lua(R"(
    local ok, err = pcall(function() lb:Bind({}) end)
    assert(not ok and err == "not supported", tostring(err))
    local ok2 = pcall(function() lb:Bind(3) end)
    assert(not ok2)
  )"));
}

}  // namespace
}  // namespace Corvane::test
