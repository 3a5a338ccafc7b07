-- sproto: the script-facing wrapper over sproto.core.
--
--   local sproto = require "sproto"
--   local sp = sproto.parse(schema_text)      -- or sproto.new(bundle)
--   local bytes = sp:encode("Person", { name = "Alice" })
--   local person, used = sp:decode("Person", bytes)
--
-- Type and protocol lookups are cached per object. Objects made by new/parse
-- free their schema when collected; sharenew objects (loadproto) never do.

local core = require "sproto.core"
local parser = require "sprotoparser"

local sproto = {}
local host = {}

local sproto_mt = { __index = sproto }
local host_mt = { __index = host }

-- Lua 5.1 and LuaJIT run __gc only for userdata, so a proxy carries it.
local function attach_collector(obj, cobj)
  if newproxy then
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = function() core.deleteproto(cobj) end
    obj.__gcproxy = proxy
  else
    setmetatable(obj, { __index = sproto, __gc = function() core.deleteproto(cobj) end })
  end
end

local function wrap(cobj)
  local obj = {
    __cobj = cobj,
    __tcache = {},
    __pcache = {},
  }
  return setmetatable(obj, sproto_mt)
end

function sproto.new(bundle)
  local cobj = assert(core.newproto(bundle), "invalid sproto bundle")
  local obj = wrap(cobj)
  attach_collector(obj, cobj)
  return obj
end

function sproto.sharenew(cobj)
  return wrap(cobj)
end

function sproto.parse(text, chunkname)
  return sproto.new(parser.parse(text, chunkname))
end

local function querytype(self, typename)
  local v = self.__tcache[typename]
  if not v then
    v = assert(core.querytype(self.__cobj, typename), "unknown type " .. tostring(typename))
    self.__tcache[typename] = v
  end
  return v
end

function sproto:exist_type(typename)
  if self.__tcache[typename] then return true end
  return core.querytype(self.__cobj, typename) ~= nil
end

function sproto:encode(typename, tbl)
  return core.encode(querytype(self, typename), tbl)
end

function sproto:decode(typename, ...)
  return core.decode(querytype(self, typename), ...)
end

function sproto:pencode(typename, tbl)
  return core.pack(core.encode(querytype(self, typename), tbl))
end

function sproto:pdecode(typename, ...)
  return core.decode(querytype(self, typename), core.unpack(...))
end

local function queryproto(self, pname)
  local v = self.__pcache[pname]
  if not v then
    local tag_or_name, req, resp = core.protocol(self.__cobj, pname)
    assert(tag_or_name, "unknown protocol " .. tostring(pname))
    if type(pname) == "number" then
      v = { tag = pname, name = tag_or_name, request = req, response = resp }
    else
      v = { tag = tag_or_name, name = pname, request = req, response = resp }
    end
    self.__pcache[v.name] = v
    self.__pcache[v.tag] = v
  end
  return v
end

sproto.queryproto = queryproto

function sproto:exist_proto(pname)
  if self.__pcache[pname] then return true end
  return core.protocol(self.__cobj, pname) ~= nil
end

function sproto:request_encode(protoname, tbl)
  local p = queryproto(self, protoname)
  if p.request then return core.encode(p.request, tbl), p.tag end
  return "", p.tag
end

function sproto:response_encode(protoname, tbl)
  local p = queryproto(self, protoname)
  return core.encode(p.response, tbl)
end

function sproto:request_decode(protoname, ...)
  local p = queryproto(self, protoname)
  if p.request then return core.decode(p.request, ...), p.name end
  return nil, p.name
end

function sproto:response_decode(protoname, ...)
  local p = queryproto(self, protoname)
  return core.decode(p.response, ...)
end

-- Defaults of a type, or of a protocol's "REQUEST" / "RESPONSE" type.
function sproto:default(typename, which)
  if which == nil then return core.default(querytype(self, typename)) end
  local p = queryproto(self, typename)
  if which == "REQUEST" then
    if p.request then return core.default(p.request) end
  elseif which == "RESPONSE" then
    if p.response then return core.default(p.response) end
  else
    error("Invalid type " .. tostring(which))
  end
  return nil
end

sproto.pack = core.pack
sproto.unpack = core.unpack

---------------------------------------------------------------------------
-- RPC: a message is the packed concatenation of a header struct
-- ({ type = protocol tag, session = n, ud = ... }) and the body.

function sproto:host(packagename)
  packagename = packagename or "package"
  local obj = {
    __proto = self,
    __package = assert(core.querytype(self.__cobj, packagename), "type " .. packagename .. " not found"),
    __session = {},
  }
  return setmetatable(obj, host_mt)
end

local function gen_response(self, response, session)
  return function(args, ud)
    local header = core.encode(self.__package, { type = nil, session = session, ud = ud })
    if response then
      return core.pack(header .. core.encode(response, args))
    end
    return core.pack(header)
  end
end

function host:dispatch(...)
  local bin = core.unpack(...)
  local header, size = core.decode(self.__package, bin)
  local content = bin:sub(size + 1)
  if header.type then
    local proto = queryproto(self.__proto, header.type)
    local result
    if proto.request then result = core.decode(proto.request, content) end
    if header.session then
      return "REQUEST", proto.name, result, gen_response(self, proto.response, header.session), header.ud
    end
    return "REQUEST", proto.name, result, nil, header.ud
  end
  local session = assert(header.session, "session not found")
  local response = assert(self.__session[session], "Unknown session")
  self.__session[session] = nil
  if response == true then return "RESPONSE", session, nil, header.ud end
  return "RESPONSE", session, (core.decode(response, content)), header.ud
end

function host:attach(sp)
  return function(name, args, session, ud)
    local proto = queryproto(sp, name)
    local header = core.encode(self.__package, { type = proto.tag, session = session, ud = ud })
    if session then
      self.__session[session] = proto.response or true
    end
    if proto.request then
      return core.pack(header .. core.encode(proto.request, args))
    end
    return core.pack(header)
  end
end

return sproto
