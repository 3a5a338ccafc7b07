-- Entry script of the demo: the host runs it once, then calls Main.
-- Host classes are looked up when called, so the script also loads in a bare state.
local function log(text) Corvane.Util.Log(text) end

function Main(sceneName)
  log("lua: Main running in scene " .. tostring(sceneName))
  local frames = 0
  FrameEvents.Update:Add(function()
    frames = frames + 1
    if frames == 10 then log("lua: 10 frames driven from Lua") end
  end)
end

function OnLevelWasLoaded(sceneName, buildIndex)
  log("lua: scene " .. sceneName .. " loaded (build index " .. tostring(buildIndex) .. ")")
end

function OnApplicationQuit()
  log("lua: OnApplicationQuit")
end
