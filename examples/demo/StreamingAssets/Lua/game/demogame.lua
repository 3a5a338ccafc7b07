-- The demo game: greets the player, counts frames and ends the run.
local M = {}

local function log(text) Corvane.Util.Log(text) end

function M.Start(conf, talk)
  log("lua: " .. talk.Say("welcome", {name = conf.player}))
  local frames = 0
  FrameEvents.Update:Add(function()
    frames = frames + 1
    if frames == conf.reportFrame then log("lua: " .. frames .. " frames driven from Lua") end
    if conf.quitFrame > 0 and frames == conf.quitFrame then
      log("lua: " .. talk.Say("farewell", {name = conf.player}))
      Engine.Application.Quit()
    end
  end)
end

return M
