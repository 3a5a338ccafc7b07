// The Lua wrapper scripts use ("sproto"): typed encode/decode by name, packed
// variants, defaults by protocol, and the RPC host with sessions.

#include <gtest/gtest.h>

#include <string>

#include "tests/luamodules/sproto/SprotoTestState.h"

namespace {

using corvane_test::SprotoTestState;

// Drives the Lua wrapper from schema text to exchanged messages. The fixture parses one schema
// into the global sp, whose methods encode and decode by type name. Two hosts built from it then
// play client and server: attach gives a function that makes request bytes, and dispatch reads
// bytes and returns what they hold. The package type describes the header placed before each
// message, so a host cannot work without it.
constexpr const char* kSchema = R"(
.package { type 0 : integer  session 1 : integer  ud 2 : string }
.Person { name 0 : string  age 1 : integer }
login 1 {
  request { user 0 : string  pass 1 : string }
  response { ok 0 : boolean  who 1 : Person }
}
heartbeat 2 {}
logout 3 { request Person  response nil }
)";

class SprotoWrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.SetGlobalString("SCHEMA", kSchema);
    ASSERT_EQ(state_.Run("sproto = require 'sproto'  sp = sproto.parse(SCHEMA)"), "");
  }
  SprotoTestState state_;
};

TEST_F(SprotoWrapper, EncodesAndDecodesByTypeName) {
  // The encoded message takes 15 bytes: six for count and words, four for the length and five for
  // "Alice". Seven of them are zero, which packing squeezes, hence the shorter packed form.
  EXPECT_EQ(state_.Eval(R"(
    local bytes = sp:encode("Person", { name = "Alice", age = 13 })
    local back, used = sp:decode("Person", bytes)
    local packed = sp:pencode("Person", { name = "Alice", age = 13 })
    local unpacked = sp:pdecode("Person", packed)
    return describe(back) .. used .. describe(unpacked) .. tostring(#packed < #bytes)
      .. tostring(sp:exist_type("login.request")) .. tostring(sp:exist_type("Nope")))"),
            "{age=13,name=\"Alice\"}15{age=13,name=\"Alice\"}truetruefalse");
  EXPECT_NE(state_.Run("sp:encode('Nope', {})").find("unknown type Nope"), std::string::npos);
}

TEST_F(SprotoWrapper, DefaultsOfProtocolMessages) {
  // With a kind, default looks up the protocol's message; without one it takes a type name.
  // heartbeat declares no request, so its result is nil and not an empty table.
  EXPECT_EQ(state_.Eval("return describe(sp:default('login', 'REQUEST')) .. describe(sp:default('login', 'RESPONSE'))"
                        " .. tostring(sp:default('heartbeat', 'REQUEST')) .. describe(sp:default('Person'))"),
            "{pass=\"\",user=\"\"}{ok=false,who={__type=\"Person\"}}nil{age=0,name=\"\"}");
}

TEST_F(SprotoWrapper, RequestAndResponseTravelThroughHosts) {
  // The client must be the host that sent the request: a reply carries only its session number,
  // and attach remembers which response type belongs to it. Session 7 therefore decodes as login's
  // response. Requests use different sessions so that pending ones stay apart. The user data is
  // the fifth result of dispatch, after the responder.
  EXPECT_EQ(state_.Eval(R"(
    local server = sp:host("package")
    local client = sp:host("package")
    local send = client:attach(sp)

    local out = {}
    local kind, name, args, respond = server:dispatch(send("login", { user = "u", pass = "p" }, 7))
    out[#out + 1] = kind .. " " .. name .. " " .. describe(args)
    local reply = respond({ ok = true, who = { name = "u", age = 30 } })
    local rkind, session, result = client:dispatch(reply)
    out[#out + 1] = rkind .. " " .. session .. " " .. describe(result)

    -- No session: no responder. No request type: no arguments.
    local k2, n2, a2, r2 = server:dispatch(send("heartbeat"))
    out[#out + 1] = k2 .. " " .. n2 .. " " .. tostring(a2) .. " " .. tostring(r2)

    -- "response nil": the reply carries no body.
    local _, n3, a3, r3 = server:dispatch(send("logout", { name = "u" }, 8, "ud-x"))
    local k4, s4, a4 = client:dispatch(r3())
    out[#out + 1] = n3 .. " " .. describe(a3) .. " " .. k4 .. " " .. s4 .. " " .. tostring(a4)

    -- The user data field rides in the header.
    local _, _, _, _, ud = server:dispatch(send("logout", { name = "v" }, 9, "token"))
    out[#out + 1] = ud
    return table.concat(out, "\n"))"),
            "REQUEST login {pass=\"p\",user=\"u\"}\n"
            "RESPONSE 7 {ok=true,who={age=30,name=\"u\"}}\n"
            "REQUEST heartbeat nil nil\n"
            "logout {name=\"u\"} RESPONSE 8 nil\n"
            "token");
  // A header without a type is taken as a response, and session 5 was never sent by this host. It
  // is packed first because dispatch expects packed bytes.
  EXPECT_NE(state_.Run("sp:host('package'):dispatch(sp:host('package'):attach(sp)('login', {}, nil)) "
                       "local h = sp:host('package') h:dispatch(sproto.pack(sp:encode('package', { session = 5 })))")
                .find("Unknown session"),
            std::string::npos);
}

TEST_F(SprotoWrapper, SharedObjectsOutliveTheirWrappers) {
  // Two full collections give a finalizer on the dropped wrapper its chance to run; the object in
  // slot 5 must still work afterwards. sharenew does not take ownership, so the snippet deletes
  // cobj itself, and only after the last use through again.
  EXPECT_EQ(state_.Eval(R"(
    local cobj = core.newproto(parser.parse(".P { a 0 : integer }"))
    core.saveproto(cobj, 5)
    local shared = sproto.sharenew(core.loadproto(5))
    shared = nil
    collectgarbage()
    collectgarbage()
    local again = sproto.sharenew(core.loadproto(5))
    local back = again:decode("P", again:encode("P", { a = 12 }))
    core.deleteproto(cobj)
    return back.a)"),
            "12");
}

}  // namespace
