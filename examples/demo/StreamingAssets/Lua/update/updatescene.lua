-- The update scene: all the scripts it runs come with
-- the package (the shipped overlay), before any content arrives.
local M = {}

local function log(text) Corvane.Util.Log(text) end

function M.Run()
  local frames = 0
  FrameEvents.Update:Add(function()
    frames = frames + 1
    if frames == 10 then log("lua: 10 frames driven from Lua") end
  end)
end

return M
