--[==[ header
]] still ]==] physics.teleportCarTo(1, ac.SpawnSet.Pits)
if sim.raceSessionType == 1 then physics.setAILevel( 0x0 , 1) end
-- physics.setCarVelocity(2)
print("--") physics.setAISplineOffset(3, 1)
