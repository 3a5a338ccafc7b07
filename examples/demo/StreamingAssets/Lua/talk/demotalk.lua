-- Player-facing texts of the demo, by key; "{name}" is filled in.
local lines = {
  welcome = "欢迎，{name}！",
  farewell = "再见，{name}。",
}

local M = {}

function M.Say(key, values)
  local text = lines[key] or key
  return (text:gsub("{(%w+)}", function(name) return tostring(values[name] or "") end))
end

return M
