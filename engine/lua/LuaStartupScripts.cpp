/*
 * Holds two Lua chunks that the host runs at startup, each taking its dependencies as chunk
 * arguments. The first fills the Engine table with value types, using metatables supplied by the
 * host; the second creates the globals FrameEvents and Routine and returns raise and tick for the
 * host to call. The second copies the global Engine into a local when it runs, so Engine must
 * exist by then for routines to read Engine.Time; otherwise they use the frame and time of the
 * last tick. Its event names match those LuaLooper raises.
 */
#include "engine/lua/LuaStartupScripts.h"

namespace engine::LuaStartupScripts {

// Instance lookups try stored fields, then getters, then methods. Constants are built anew per
// read, so changing one Vector3.zero leaves the next intact. Order matters: Rect uses the V2
// constructor and Bounds uses V3. Vector3.Angle clamps the cosine to [-1, 1], as rounding could
// otherwise make acos return NaN. MoveTowards from (0,0,0) to (10,0,0) by 3 gives (3,0,0) and does
// not overshoot. Rect.Contains excludes the far edges, so a 10 by 10 rect at the origin holds
// (0,0) but not (10,10); Bounds.Contains includes them. Quaternion times Vector3 conjugates
// without dividing, so it expects unit length.
const char* const kValueTypes = R"lua(
local mts, Engine = ...
local sqrt, abs, floor, acos, sin, cos = math.sqrt, math.abs, math.floor, math.acos, math.sin, math.cos
local setmetatable, format, type = setmetatable, string.format, type
local deg, rad = 180 / math.pi, math.pi / 180

-- A value type: methods on the class table, computed properties through
-- getters, fresh constants through consts (value tables are mutable).
local function define(name, getters, consts)
  local mt, methods = mts[name], {}
  mt.__index = function(t, k)
    local g = getters[k]
    if g then return g(t) end
    return methods[k]
  end
  setmetatable(methods, {
    __index = function(_, k) local c = consts[k]; if c then return c() end end,
    __call = function(_, ...) return methods.New(...) end,
  })
  Engine[name] = methods
  return methods, mt
end

local function clamp01(t) if t < 0 then return 0 elseif t > 1 then return 1 end return t end

-- Vector2 ----------------------------------------------------------------
local V2mt = mts.Vector2
local function V2(x, y) return setmetatable({x = x or 0, y = y or 0}, V2mt) end
local Vector2 = define("Vector2", {
  magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y) end,
  sqrMagnitude = function(v) return v.x * v.x + v.y * v.y end,
  normalized = function(v)
    local m = sqrt(v.x * v.x + v.y * v.y)
    if m > 1e-5 then return V2(v.x / m, v.y / m) end
    return V2(0, 0)
  end,
}, {
  zero = function() return V2(0, 0) end, one = function() return V2(1, 1) end,
  up = function() return V2(0, 1) end, down = function() return V2(0, -1) end,
  left = function() return V2(-1, 0) end, right = function() return V2(1, 0) end,
})
Vector2.New = V2
function Vector2.Set(v, x, y) v.x, v.y = x, y; return v end
function Vector2.Clone(v) return V2(v.x, v.y) end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Distance(a, b) local dx, dy = a.x - b.x, a.y - b.y; return sqrt(dx * dx + dy * dy) end
function Vector2.Lerp(a, b, t) t = clamp01(t); return V2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.Scale(a, b) return V2(a.x * b.x, a.y * b.y) end
function Vector2.Normalize(v) local n = v.normalized; v.x, v.y = n.x, n.y; return v end
V2mt.__add = function(a, b) return V2(a.x + b.x, a.y + b.y) end
V2mt.__sub = function(a, b) return V2(a.x - b.x, a.y - b.y) end
V2mt.__mul = function(a, b)
  if type(a) == "number" then return V2(a * b.x, a * b.y) end
  if type(b) == "number" then return V2(a.x * b, a.y * b) end
  return V2(a.x * b.x, a.y * b.y)
end
V2mt.__div = function(a, b) return V2(a.x / b, a.y / b) end
V2mt.__unm = function(a) return V2(-a.x, -a.y) end
V2mt.__eq = function(a, b) local dx, dy = a.x - b.x, a.y - b.y; return dx * dx + dy * dy < 1e-10 end
V2mt.__tostring = function(v) return format("(%.2f, %.2f)", v.x, v.y) end

-- Vector3 ----------------------------------------------------------------
local V3mt = mts.Vector3
local function V3(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, V3mt) end
local function len3(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end
local Vector3 = define("Vector3", {
  magnitude = len3,
  sqrMagnitude = function(v) return v.x * v.x + v.y * v.y + v.z * v.z end,
  normalized = function(v)
    local m = len3(v)
    if m > 1e-5 then return V3(v.x / m, v.y / m, v.z / m) end
    return V3(0, 0, 0)
  end,
}, {
  zero = function() return V3(0, 0, 0) end, one = function() return V3(1, 1, 1) end,
  up = function() return V3(0, 1, 0) end, down = function() return V3(0, -1, 0) end,
  left = function() return V3(-1, 0, 0) end, right = function() return V3(1, 0, 0) end,
  forward = function() return V3(0, 0, 1) end, back = function() return V3(0, 0, -1) end,
})
Vector3.New = V3
function Vector3.Set(v, x, y, z) v.x, v.y, v.z = x, y, z; return v end
function Vector3.Clone(v) return V3(v.x, v.y, v.z) end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b)
  return V3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x)
end
function Vector3.Distance(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return sqrt(dx * dx + dy * dy + dz * dz)
end
function Vector3.Lerp(a, b, t)
  t = clamp01(t)
  return V3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.Scale(a, b) return V3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Normalize(v) local n = v.normalized; v.x, v.y, v.z = n.x, n.y, n.z; return v end
function Vector3.Angle(a, b)
  local d = len3(a) * len3(b)
  if d < 1e-15 then return 0 end
  local c = (a.x * b.x + a.y * b.y + a.z * b.z) / d
  if c > 1 then c = 1 elseif c < -1 then c = -1 end
  return acos(c) * deg
end
function Vector3.MoveTowards(a, b, maxDelta)
  local d = b - a
  local m = len3(d)
  if m <= maxDelta or m == 0 then return V3(b.x, b.y, b.z) end
  return a + d / m * maxDelta
end
V3mt.__add = function(a, b) return V3(a.x + b.x, a.y + b.y, a.z + b.z) end
V3mt.__sub = function(a, b) return V3(a.x - b.x, a.y - b.y, a.z - b.z) end
V3mt.__mul = function(a, b)
  if type(a) == "number" then return V3(a * b.x, a * b.y, a * b.z) end
  if type(b) == "number" then return V3(a.x * b, a.y * b, a.z * b) end
  return V3(a.x * b.x, a.y * b.y, a.z * b.z)
end
V3mt.__div = function(a, b) return V3(a.x / b, a.y / b, a.z / b) end
V3mt.__unm = function(a) return V3(-a.x, -a.y, -a.z) end
V3mt.__eq = function(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return dx * dx + dy * dy + dz * dz < 1e-10
end
V3mt.__tostring = function(v) return format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end

-- Vector4 ----------------------------------------------------------------
local V4mt = mts.Vector4
local function V4(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, V4mt) end
local Vector4 = define("Vector4", {
  magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w) end,
  sqrMagnitude = function(v) return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w end,
}, {
  zero = function() return V4(0, 0, 0, 0) end, one = function() return V4(1, 1, 1, 1) end,
})
Vector4.New = V4
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
V4mt.__add = function(a, b) return V4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
V4mt.__sub = function(a, b) return V4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
V4mt.__mul = function(a, b)
  if type(a) == "number" then a, b = b, a end
  return V4(a.x * b, a.y * b, a.z * b, a.w * b)
end
V4mt.__eq = function(a, b) return (a - b).sqrMagnitude < 1e-10 end
V4mt.__tostring = function(v) return format("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w) end

-- Integer vectors --------------------------------------------------------
local V2Imt = mts.Vector2Int
local function V2I(x, y) return setmetatable({x = floor(x or 0), y = floor(y or 0)}, V2Imt) end
local Vector2Int = define("Vector2Int", {
  magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y) end,
}, { zero = function() return V2I(0, 0) end, one = function() return V2I(1, 1) end })
Vector2Int.New = V2I
V2Imt.__add = function(a, b) return V2I(a.x + b.x, a.y + b.y) end
V2Imt.__sub = function(a, b) return V2I(a.x - b.x, a.y - b.y) end
V2Imt.__eq = function(a, b) return a.x == b.x and a.y == b.y end
V2Imt.__tostring = function(v) return format("(%d, %d)", v.x, v.y) end

local V3Imt = mts.Vector3Int
local function V3I(x, y, z) return setmetatable({x = floor(x or 0), y = floor(y or 0), z = floor(z or 0)}, V3Imt) end
local Vector3Int = define("Vector3Int", {
  magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end,
}, { zero = function() return V3I(0, 0, 0) end, one = function() return V3I(1, 1, 1) end })
Vector3Int.New = V3I
V3Imt.__add = function(a, b) return V3I(a.x + b.x, a.y + b.y, a.z + b.z) end
V3Imt.__sub = function(a, b) return V3I(a.x - b.x, a.y - b.y, a.z - b.z) end
V3Imt.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
V3Imt.__tostring = function(v) return format("(%d, %d, %d)", v.x, v.y, v.z) end

-- Quaternion (angles in degrees; Euler applies z, then x, then y) ----------
local Qmt = mts.Quaternion
local function Q(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, Qmt) end
local function qmul(a, b)
  return Q(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
           a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
           a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
local Quaternion = define("Quaternion", {
  normalized = function(q)
    local m = sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w)
    if m < 1e-15 then return Q(0, 0, 0, 1) end
    return Q(q.x / m, q.y / m, q.z / m, q.w / m)
  end,
}, { identity = function() return Q(0, 0, 0, 1) end })
Quaternion.New = Q
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local hx, hy, hz = x * rad / 2, y * rad / 2, z * rad / 2
  return qmul(qmul(Q(0, sin(hy), 0, cos(hy)), Q(sin(hx), 0, 0, cos(hx))), Q(0, 0, sin(hz), cos(hz)))
end
function Quaternion.AngleAxis(angle, axis)
  local n = axis.normalized
  if n.sqrMagnitude == 0 then return Q(0, 0, 0, 1) end
  local h = angle * rad / 2
  local s = sin(h)
  return Q(n.x * s, n.y * s, n.z * s, cos(h))
end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Quaternion.Inverse(q) return Q(-q.x, -q.y, -q.z, q.w) end
function Quaternion.Angle(a, b)
  local d = abs(Quaternion.Dot(a, b))
  if d > 1 then d = 1 end
  return 2 * acos(d) * deg
end
function Quaternion.Lerp(a, b, t)
  t = clamp01(t)
  if Quaternion.Dot(a, b) < 0 then b = Q(-b.x, -b.y, -b.z, -b.w) end
  return Q(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t).normalized
end
Qmt.__mul = function(a, b)
  if getmetatable(b) == V3mt then
    local p = qmul(qmul(a, Q(b.x, b.y, b.z, 0)), Q(-a.x, -a.y, -a.z, a.w))
    return V3(p.x, p.y, p.z)
  end
  return qmul(a, b)
end
Qmt.__eq = function(a, b) return Quaternion.Dot(a, b) > 0.999999 end
Qmt.__tostring = function(q) return format("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w) end

-- Colours ------------------------------------------------------------------
local Cmt = mts.Color
local function C(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, Cmt) end
local Color = define("Color", {
  grayscale = function(c) return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b end,
}, {
  red = function() return C(1, 0, 0, 1) end, green = function() return C(0, 1, 0, 1) end,
  blue = function() return C(0, 0, 1, 1) end, white = function() return C(1, 1, 1, 1) end,
  black = function() return C(0, 0, 0, 1) end, yellow = function() return C(1, 0.92156863, 0.015686275, 1) end,
  cyan = function() return C(0, 1, 1, 1) end, magenta = function() return C(1, 0, 1, 1) end,
  gray = function() return C(0.5, 0.5, 0.5, 1) end, grey = function() return C(0.5, 0.5, 0.5, 1) end,
  clear = function() return C(0, 0, 0, 0) end,
})
Color.New = C
function Color.Lerp(a, b, t)
  t = clamp01(t)
  return C(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
end
Cmt.__add = function(a, b) return C(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a) end
Cmt.__sub = function(a, b) return C(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a) end
Cmt.__mul = function(a, b)
  if type(a) == "number" then a, b = b, a end
  if type(b) == "number" then return C(a.r * b, a.g * b, a.b * b, a.a * b) end
  return C(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a)
end
Cmt.__div = function(a, b) return C(a.r / b, a.g / b, a.b / b, a.a / b) end
Cmt.__eq = function(a, b)
  return abs(a.r - b.r) < 1e-5 and abs(a.g - b.g) < 1e-5 and abs(a.b - b.b) < 1e-5 and abs(a.a - b.a) < 1e-5
end
Cmt.__tostring = function(c) return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end

local C32mt = mts.Color32
local Color32 = define("Color32", {}, {})
function Color32.New(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 0}, C32mt) end
C32mt.__eq = function(a, b) return a.r == b.r and a.g == b.g and a.b == b.b and a.a == b.a end
C32mt.__tostring = function(c) return format("RGBA(%d, %d, %d, %d)", c.r, c.g, c.b, c.a) end

-- Rect -----------------------------------------------------------------------
local Rmt = mts.Rect
local function R(x, y, w, h) return setmetatable({x = x or 0, y = y or 0, width = w or 0, height = h or 0}, Rmt) end
local Rect = define("Rect", {
  xMin = function(r) return r.x end, yMin = function(r) return r.y end,
  xMax = function(r) return r.x + r.width end, yMax = function(r) return r.y + r.height end,
  position = function(r) return V2(r.x, r.y) end, size = function(r) return V2(r.width, r.height) end,
  center = function(r) return V2(r.x + r.width / 2, r.y + r.height / 2) end,
}, { zero = function() return R(0, 0, 0, 0) end })
Rect.New = R
function Rect.Contains(r, p)
  return p.x >= r.x and p.x < r.x + r.width and p.y >= r.y and p.y < r.y + r.height
end
function Rect.Overlaps(a, b)
  return b.x + b.width > a.x and b.x < a.x + a.width and b.y + b.height > a.y and b.y < a.y + a.height
end
Rmt.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
Rmt.__tostring = function(r)
  return format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height)
end

-- Bounds (center and extents, i.e. half the size) ---------------------------
local Bmt = mts.Bounds
local function B(center, size)
  center = center or V3(0, 0, 0)
  size = size or V3(0, 0, 0)
  return setmetatable({center = V3(center.x, center.y, center.z), extents = size * 0.5}, Bmt)
end
local Bounds = define("Bounds", {
  size = function(b) return b.extents * 2 end,
  min = function(b) return b.center - b.extents end,
  max = function(b) return b.center + b.extents end,
}, {})
Bounds.New = B
function Bounds.SetMinMax(b, mn, mx)
  b.extents = (mx - mn) * 0.5
  b.center = mn + b.extents
end
function Bounds.Contains(b, p)
  local mn, mx = b.min, b.max
  return p.x >= mn.x and p.x <= mx.x and p.y >= mn.y and p.y <= mx.y and p.z >= mn.z and p.z <= mx.z
end
function Bounds.Encapsulate(b, p)
  local mn, mx = b.min, b.max
  if getmetatable(p) == Bmt then
    Bounds.Encapsulate(b, p.min)
    Bounds.Encapsulate(b, p.max)
    return
  end
  Bounds.SetMinMax(b, V3(math.min(mn.x, p.x), math.min(mn.y, p.y), math.min(mn.z, p.z)),
                      V3(math.max(mx.x, p.x), math.max(mx.y, p.y), math.max(mx.z, p.z)))
end
function Bounds.Intersects(a, b)
  local amn, amx, bmn, bmx = a.min, a.max, b.min, b.max
  return amn.x <= bmx.x and amx.x >= bmn.x and amn.y <= bmx.y and amx.y >= bmn.y and
         amn.z <= bmx.z and amx.z >= bmn.z
end
Bmt.__eq = function(a, b) return a.center == b.center and a.extents == b.extents end
Bmt.__tostring = function(b) return "Center: " .. tostring(b.center) .. ", Extents: " .. tostring(b.extents) end

-- Matrix4x4 (column-major fields m<row><column>) ------------------------------
local Mmt = mts.Matrix4x4
local Matrix4x4 = define("Matrix4x4", {}, {
  identity = function()
    return setmetatable({m00 = 1, m10 = 0, m20 = 0, m30 = 0, m01 = 0, m11 = 1, m21 = 0, m31 = 0,
                         m02 = 0, m12 = 0, m22 = 1, m32 = 0, m03 = 0, m13 = 0, m23 = 0, m33 = 1}, Mmt)
  end,
})
function Matrix4x4.MultiplyPoint3x4(m, p)
  return V3(m.m00 * p.x + m.m01 * p.y + m.m02 * p.z + m.m03,
            m.m10 * p.x + m.m11 * p.y + m.m12 * p.z + m.m13,
            m.m20 * p.x + m.m21 * p.y + m.m22 * p.z + m.m23)
end
)lua";

// Remove marks an entry, and the list is rebuilt after a raise, so indices hold still during the
// loop. callCurrent copies the shared cur variables before calling, because a nested raise
// overwrites them. Routine.Start runs the function at once up to its first yield. Seconds(2) at
// time 5 sets untilTime to 7 and resumes on the first tick at 7 or later; a frame wait needs a
// higher frame number; an operation wait ends when it is nil, null or done. tick fixes its count
// first, so routines started during it wait for the next one.
const char* const kFrameEvents = R"lua(
local report, IsNull = ...
local traceback = debug and debug.traceback or function(m) return m end
local create, resume, status, yield = coroutine.create, coroutine.resume, coroutine.status, coroutine.yield
local Engine = Engine

local function handler(e) return traceback(tostring(e), 2) end

-- Listener lists. Listeners added while an event is raised run from the next
-- raise on; removed ones are skipped at once. One failing listener is logged
-- and does not stop the others.
local Signal = {}
Signal.__index = Signal
local function newSignal(name) return setmetatable({name = name, list = {}, removed = 0}, Signal) end

function Signal:Add(fn, owner)
  assert(type(fn) == "function", "FrameEvents: a listener must be a function")
  local l = self.list
  l[#l + 1] = {fn = fn, owner = owner}
end

function Signal:Remove(fn, owner)
  for _, e in ipairs(self.list) do
    if e.fn == fn and e.owner == owner and not e.gone then
      e.gone = true
      self.removed = self.removed + 1
      return true
    end
  end
  return false
end

function Signal:Clear()
  for _, e in ipairs(self.list) do e.gone = true end
  self.removed = #self.list
end

local curFn, curOwner, curArg
local function callCurrent()
  local fn, owner, arg = curFn, curOwner, curArg
  if owner ~= nil then fn(owner, arg) else fn(arg) end
end

local function raiseSignal(sig, arg)
  local l = sig.list
  for i = 1, #l do
    local e = l[i]
    if not e.gone then
      curFn, curOwner, curArg = e.fn, e.owner, arg
      local ok, err = xpcall(callCurrent, handler)
      if not ok then report(err) end
    end
  end
  if sig.removed > 0 then
    local kept = {}
    for _, e in ipairs(l) do if not e.gone then kept[#kept + 1] = e end end
    sig.list, sig.removed = kept, 0
  end
end

local events = {
  Update = newSignal("Update"),
  LateUpdate = newSignal("LateUpdate"),
  FixedUpdate = newSignal("FixedUpdate"),
}
FrameEvents = events

-- Routines: coroutines resumed by the per-frame driver after Update.
local routines = {}
local frame, now = 0, 0

local function clock()
  local Time = Engine and Engine.Time
  if Time then return Time.frameCount, Time.time end
  return frame, now
end

local function step(r, ...)
  local ok, kind, arg = resume(r.co, ...)
  if not ok then
    r.done = true
    report(traceback(r.co, tostring(kind)))
    return
  end
  if status(r.co) == "dead" then
    r.done = true
    return
  end
  local f, t = clock()
  r.kind = kind
  if kind == "seconds" then
    r.untilTime = t + (tonumber(arg) or 0)
  elseif kind == "operation" then
    r.op = arg
  else
    r.kind, r.frame = "frame", f
  end
end

Routine = {}
function Routine.Start(fn, ...)
  assert(type(fn) == "function", "Routine.Start needs a function")
  local r = {co = create(fn)}
  routines[#routines + 1] = r
  step(r, ...)
  return r
end
function Routine.Stop(r) if r then r.done = true end end
function Routine.IsRunning(r) return r ~= nil and not r.done end
function Routine.Frame() return yield("frame") end
function Routine.Seconds(s) return yield("seconds", s) end
function Routine.Operation(op) return yield("operation", op) end

local function ready(r)
  local kind = r.kind
  if kind == "frame" then return frame > r.frame end
  if kind == "seconds" then return now >= r.untilTime end
  if kind == "operation" then
    local op = r.op
    return op == nil or IsNull(op) or op.isDone
  end
  return true
end

local function tick(f, t)
  frame, now = f, t
  local n = #routines
  for i = 1, n do
    local r = routines[i]
    if not r.done and ready(r) then step(r) end
  end
  local kept = {}
  for _, r in ipairs(routines) do if not r.done then kept[#kept + 1] = r end end
  routines = kept
end

local function raise(name, arg)
  local sig = events[name]
  if sig then raiseSignal(sig, arg) end
end

return {raise = raise, tick = tick}
)lua";

}  // namespace engine::LuaStartupScripts
