-- Starts the game once its modules are in the Lua cache: settings from
-- conf/, texts from talk/, the game itself from game/ (one small pack each).
local M = {}

local function log(text) Corvane.Util.Log(text) end

function M.Start(from)
  local conf = require("conf.democonf")
  local talk = require("talk.demotalk")
  local game = require("game.demogame")
  log("lua: game modules loaded (started by " .. from .. ")")
  game.Start(conf, talk)
end

return M
