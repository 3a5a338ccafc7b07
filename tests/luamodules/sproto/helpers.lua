-- Globals shared by the sproto suites.
core = require "sproto.core"
parser = require "sprotoparser"

function hex(s)
  return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end):gsub(" $", ""))
end

function unhex(h)
  h = h:gsub("[%s|]", "")
  return (h:gsub("..", function(b) return string.char(tonumber(b, 16)) end))
end

-- Deep equality; NaN equals NaN so doubles round-trip checks can include it.
function same(a, b)
  if a ~= a and b ~= b then return true end
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do
    if not same(v, b[k]) then return false end
  end
  for k in pairs(b) do
    if a[k] == nil then return false end
  end
  return true
end

-- A readable dump for failure messages.
function describe(v, depth)
  depth = depth or 0
  if type(v) ~= "table" then return type(v) == "string" and string.format("%q", v) or tostring(v) end
  if depth > 6 then return "{...}" end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(x, y) return tostring(x) < tostring(y) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. describe(v[k], depth + 1) end
  return "{" .. table.concat(parts, ",") .. "}"
end

-- Loads a schema text into a core object and a querytype shortcut.
function load_schema(text)
  local cobj = assert(core.newproto(parser.parse(text)), "newproto refused the bundle")
  return cobj, function(name) return assert(core.querytype(cobj, name), "no type " .. name) end
end

-- Schemas loaded through load_schema are freed when the test state closes.
loaded_schemas = {}
local plain_load = load_schema
function load_schema(text)
  local cobj, T = plain_load(text)
  loaded_schemas[#loaded_schemas + 1] = cobj
  return cobj, T
end

function free_schemas()
  for _, cobj in ipairs(loaded_schemas) do core.deleteproto(cobj) end
  loaded_schemas = {}
end
