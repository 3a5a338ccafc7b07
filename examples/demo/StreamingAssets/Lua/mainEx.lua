-- Entry script of the demo: the host runs it once, then calls Main.
-- The update scene needs only this file and update/ (the shipped overlay);
-- any other scene starts the game, whose modules (core/, conf/, talk/,
-- game/) come from the small packs, the full pack or the package's pair.
-- Host classes are looked up when called, so the script also loads in a bare state.
local function log(text) Corvane.Util.Log(text) end

local gameStarted = false

-- Main and InitLuaAddressableCB may both arrive (a small package pair, then
-- the small packs); the game starts once.
local function StartGame(from)
  if gameStarted then return end
  gameStarted = true
  require("core.gamestart").Start(from)
end

function Main(sceneName)
  log("lua: Main running in scene " .. tostring(sceneName))
  if sceneName == "update" then
    require("update.updatescene").Run()
  else
    StartGame("Main")
  end
end

-- The host calls this once the small packs are in the Lua cache.
function InitLuaAddressableCB()
  StartGame("InitLuaAddressableCB")
end

function OnLevelWasLoaded(sceneName, buildIndex)
  log("lua: scene " .. sceneName .. " loaded (build index " .. tostring(buildIndex) .. ")")
end

function OnApplicationQuit()
  log("lua: OnApplicationQuit")
end
