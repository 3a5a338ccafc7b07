-- sprotoparser: schema text -> schema bundle for sproto.core.newproto.
--
--   local parser = require "sprotoparser"
--   local bundle = parser.parse(text [, chunkname])
--
-- Plain Lua 5.1 (no LPeg needed). The bundle is a group struct of the
-- meta-schema below, in the ordinary wire encoding:
--   .type     { name 0 : string  fields 1 : *field }
--   .field    { name 0 : string  buildin 1 : integer  type 2 : integer  tag 3 : integer
--               array 4 : boolean  key 5 : integer  map 6 : boolean }
--   .protocol { name 0 : string  tag 1 : integer  request 2 : integer  response 3 : integer
--               confirm 4 : boolean }
--   .group    { type 0 : *type  protocol 1 : *protocol }

local M = {}

local BUILTIN = { integer = 0, boolean = 1, string = 2, binary = 2, double = 3 }
local MAX_DECIMAL = 18

local function fail(message)
  error(message, 0)
end

---------------------------------------------------------------------------
-- Tokens: names (dotted references allowed), numbers, punctuation.

local function tokenize(text, chunkname)
  local tokens = {}
  local pos, line, len = 1, 1, #text
  local function syntax_error()
    fail(string.format("syntax error at [%s] line (%d)", chunkname, line))
  end
  while pos <= len do
    local c = text:sub(pos, pos)
    if c == "\n" then
      line = line + 1
      pos = pos + 1
    elseif c:match("%s") then
      pos = pos + 1
    elseif c == "#" then
      pos = (text:find("\n", pos, true) or len + 1)
    elseif c:match("[%a_]") then
      local word = text:match("^[%w_%.]+", pos)
      for segment in (word .. "."):gmatch("([^%.]*)%.") do
        if not segment:match("^[%a_][%w_]*$") then syntax_error() end
      end
      tokens[#tokens + 1] = { kind = "name", value = word, line = line }
      pos = pos + #word
    elseif c:match("%d") then
      local digits = text:match("^%d+", pos)
      if text:sub(pos + #digits, pos + #digits):match("[%a_]") then syntax_error() end
      tokens[#tokens + 1] = { kind = "number", value = tonumber(digits), line = line }
      pos = pos + #digits
    elseif c:match("[%.{}:%*%(%)]") then
      tokens[#tokens + 1] = { kind = c, line = line }
      pos = pos + 1
    else
      syntax_error()
    end
  end
  tokens[#tokens + 1] = { kind = "eof", line = line }
  return tokens
end

---------------------------------------------------------------------------
-- Grammar:
--   schema   := { "." typedef | protocol }
--   typedef  := NAME "{" { "." typedef | field } "}"
--   field    := NAME NUMBER ":" ["*"] NAME [ "(" [NAME | NUMBER] ")" ]
--   protocol := NAME NUMBER "{" { ("request" | "response") (NAME | "nil" | "{" body "}") } "}"

local Parser = {}
Parser.__index = Parser

function Parser:peek() return self.tokens[self.index] end

function Parser:next()
  local token = self.tokens[self.index]
  self.index = self.index + 1
  return token
end

function Parser:syntax_error(token)
  fail(string.format("syntax error at [%s] line (%d)", self.chunkname, (token or self:peek()).line))
end

function Parser:expect(kind)
  local token = self:next()
  if token.kind ~= kind then self:syntax_error(token) end
  return token
end

function Parser:simple_name()
  local token = self:expect("name")
  if token.value:find(".", 1, true) then self:syntax_error(token) end
  return token.value
end

function Parser:define_type(fullname, line)
  if self.types[fullname] then fail("redefine type " .. fullname) end
  local t = { name = fullname, fields = {}, line = line }
  self.types[fullname] = t
  self.type_list[#self.type_list + 1] = t
  return t
end

-- Reads fields and nested types up to the closing brace.
function Parser:type_body(t)
  local names, tags = {}, {}
  while true do
    local token = self:peek()
    if token.kind == "}" then
      self:next()
      return
    elseif token.kind == "." then
      self:next()
      local line = self:peek().line
      local name = self:simple_name()
      self:expect("{")
      self:type_body(self:define_type(t.name .. "." .. name, line))
    elseif token.kind == "name" then
      local field = self:field(t)
      if names[field.name] then fail("redefine " .. field.name .. " in type " .. t.name) end
      if tags[field.tag] then fail("redefine tag " .. field.tag .. " in type " .. t.name) end
      names[field.name], tags[field.tag] = true, true
      t.fields[#t.fields + 1] = field
    else
      self:syntax_error(token)
    end
  end
end

function Parser:field(t)
  local field = { line = self:peek().line, scope = t.name }
  field.name = self:simple_name()
  field.tag = self:expect("number").value
  self:expect(":")
  if self:peek().kind == "*" then
    self:next()
    field.array = true
  end
  field.typename = self:expect("name").value
  if self:peek().kind == "(" then
    self:next()
    local token = self:peek()
    if token.kind == "name" then
      field.key = self:simple_name()
    elseif token.kind == "number" then
      field.decimal = self:next().value
    else
      field.key = ""  -- *T(): two-field map
    end
    self:expect(")")
  end
  return field
end

function Parser:protocol()
  local proto = { name = self:expect("name").value, line = self:peek().line }
  proto.tag = self:expect("number").value
  self:expect("{")
  while true do
    local token = self:next()
    if token.kind == "}" then break end
    if token.kind ~= "name" or (token.value ~= "request" and token.value ~= "response") then
      self:syntax_error(token)
    end
    local which = token.value
    if proto[which] ~= nil or (which == "response" and proto.confirm) then
      fail("redefine " .. which .. " in protocol " .. proto.name)
    end
    local value = self:peek()
    if value.kind == "{" then
      self:next()
      local inline = self:define_type(proto.name .. "." .. which, value.line)
      self:type_body(inline)
      proto[which] = inline.name
    elseif value.kind == "name" and value.value == "nil" and which == "response" then
      self:next()
      proto.confirm = true
    elseif value.kind == "name" then
      self:next()
      proto[which] = value.value
    else
      self:syntax_error(value)
    end
  end
  return proto
end

function Parser:schema()
  while true do
    local token = self:peek()
    if token.kind == "eof" then return end
    if token.kind == "." then
      self:next()
      local line = self:peek().line
      local name = self:simple_name()
      self:expect("{")
      self:type_body(self:define_type(name, line))
    elseif token.kind == "name" then
      local proto = self:protocol()
      for _, p in ipairs(self.protocols) do
        if p.tag == proto.tag then fail("redefined protocol tag " .. proto.tag .. " at " .. proto.name) end
        if p.name == proto.name then fail("redefined protocol name " .. proto.name) end
      end
      self.protocols[#self.protocols + 1] = proto
    else
      self:syntax_error(token)
    end
  end
end

---------------------------------------------------------------------------
-- Checks and reference resolution.

-- A reference inside type A.B may name A.B.X, A.X or X (innermost first).
local function resolve(types, scope, ref)
  while scope do
    local candidate = types[scope .. "." .. ref]
    if candidate then return candidate end
    scope = scope:match("^(.*)%.[^%.]+$")
  end
  return types[ref]
end

local function check_field(types, t, field)
  local builtin = BUILTIN[field.typename]
  if builtin then
    field.builtin = builtin
    if field.typename == "binary" then field.type = 1 end
    if field.key then fail("Invalid main index for " .. field.typename .. " in type " .. t.name) end
    if field.decimal then
      if field.typename ~= "integer" or field.decimal > MAX_DECIMAL then
        fail("Invalid decimal " .. field.typename .. "(" .. field.decimal .. ") in type " .. t.name)
      end
      if field.decimal > 0 then field.type = field.decimal end
    end
    return
  end
  local sub = resolve(types, t.name, field.typename)
  if not sub then fail("Undefined type " .. field.typename .. " in type " .. t.name) end
  if field.decimal then fail("Invalid decimal on type " .. field.typename .. " in type " .. t.name) end
  field.subtype = sub
  if field.key == nil then return end
  if not field.array then fail("Invalid main index on non-array " .. field.name .. " in type " .. t.name) end
  if field.key == "" then
    -- *T(): T has two fields; the key is its built-in field with the smallest tag.
    local key
    if #sub.fields == 2 then
      for _, f in ipairs(sub.fields) do
        if BUILTIN[f.typename] and not f.array and (key == nil or f.tag < key.tag) then key = f end
      end
    end
    if not key then fail("Invalid map definition: " .. t.name .. "." .. field.name) end
    field.keytag, field.map = key.tag, true
    return
  end
  for _, f in ipairs(sub.fields) do
    if f.name == field.key then
      if not BUILTIN[f.typename] or f.array then
        fail("Invalid main index " .. field.key .. " in type " .. sub.name)
      end
      field.keytag = f.tag
      return
    end
  end
  fail("Can't find main index " .. field.key .. " in type " .. sub.name)
end

local function check_protocol(types, proto)
  for _, which in ipairs({ "request", "response" }) do
    local ref = proto[which]
    if ref then
      local t = types[ref]
      if not t then fail("Undefined " .. which .. " type " .. ref .. " in protocol " .. proto.name) end
      proto[which .. "_type"] = t
    end
  end
end

-- Byte order, whatever the C locale says.
local function byte_less(a, b)
  local n = math.min(#a, #b)
  for i = 1, n do
    local x, y = a:byte(i), b:byte(i)
    if x ~= y then return x < y end
  end
  return #a < #b
end

---------------------------------------------------------------------------
-- The bundle's own encoding.

local function u16(n)
  return string.char(n % 256, math.floor(n / 256) % 256)
end

local function u32(n)
  return string.char(n % 256, math.floor(n / 0x100) % 256, math.floor(n / 0x10000) % 256,
                     math.floor(n / 0x1000000) % 256)
end

-- `values[tag]` (tags 0..maxtag) are booleans, integers or byte strings.
local function encode_struct(values, maxtag)
  local records, data = {}, {}
  local last = -1
  for tag = 0, maxtag do
    local v = values[tag]
    if v ~= nil then
      local gap = tag - last - 1
      if gap > 0 then records[#records + 1] = u16(2 * gap - 1) end
      if type(v) == "boolean" then
        records[#records + 1] = u16(v and 4 or 2)
      elseif type(v) == "number" and v >= 0 and v <= 0x7FFE then
        records[#records + 1] = u16((v + 1) * 2)
      elseif type(v) == "number" then
        records[#records + 1] = u16(0)
        if v < 0x80000000 then
          data[#data + 1] = u32(4) .. u32(v)
        else
          data[#data + 1] = u32(8) .. u32(v % 0x100000000) .. u32(math.floor(v / 0x100000000))
        end
      else
        records[#records + 1] = u16(0)
        data[#data + 1] = u32(#v) .. v
      end
      last = tag
    end
  end
  return u16(#records) .. table.concat(records) .. table.concat(data)
end

local function encode_array(items)
  local parts = {}
  for i, item in ipairs(items) do parts[i] = u32(#item) .. item end
  return table.concat(parts)
end

local function encode_field(field, ids)
  local values = { [0] = field.name, [1] = field.builtin, [2] = field.type, [3] = field.tag }
  if field.subtype then values[2] = ids[field.subtype.name] end
  if field.array then values[4] = true end
  if field.keytag then values[5] = field.keytag end
  if field.map then values[6] = true end
  return encode_struct(values, 6)
end

local function encode_type(t, ids)
  local fields = {}
  for i, f in ipairs(t.fields) do fields[i] = encode_field(f, ids) end
  return encode_struct({ [0] = t.name, [1] = #fields > 0 and encode_array(fields) or nil }, 1)
end

local function encode_protocol(p, ids)
  local values = { [0] = p.name, [1] = p.tag }
  if p.request_type then values[2] = ids[p.request_type.name] end
  if p.response_type then values[3] = ids[p.response_type.name] end
  if p.confirm then values[4] = true end
  return encode_struct(values, 4)
end

function M.parse(text, chunkname)
  assert(type(text) == "string", "schema text must be a string")
  local parser = setmetatable({
    tokens = tokenize(text, chunkname or "=text"),
    index = 1,
    chunkname = chunkname or "=text",
    types = {},
    type_list = {},
    protocols = {},
  }, Parser)
  parser:schema()

  local types = parser.types
  for _, t in ipairs(parser.type_list) do
    for _, f in ipairs(t.fields) do check_field(types, t, f) end
    table.sort(t.fields, function(a, b) return a.tag < b.tag end)
  end
  for _, p in ipairs(parser.protocols) do check_protocol(types, p) end

  local ordered = {}
  for i, t in ipairs(parser.type_list) do ordered[i] = t end
  table.sort(ordered, function(a, b) return byte_less(a.name, b.name) end)
  local ids = {}
  for i, t in ipairs(ordered) do ids[t.name] = i - 1 end
  table.sort(parser.protocols, function(a, b) return a.tag < b.tag end)

  local encoded_types, encoded_protocols = {}, {}
  for i, t in ipairs(ordered) do encoded_types[i] = encode_type(t, ids) end
  for i, p in ipairs(parser.protocols) do encoded_protocols[i] = encode_protocol(p, ids) end
  return encode_struct({
    [0] = #encoded_types > 0 and encode_array(encoded_types) or nil,
    [1] = #encoded_protocols > 0 and encode_array(encoded_protocols) or nil,
  }, 1)
end

return M
