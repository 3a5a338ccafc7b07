-- Settings of the demo game.
return {
  -- Frames after which the game reports that Lua drives it.
  reportFrame = 10,
  -- Frames after which the game scene ends the run; 0 runs on.
  quitFrame = 30,
  player = "Quibrel",
}
