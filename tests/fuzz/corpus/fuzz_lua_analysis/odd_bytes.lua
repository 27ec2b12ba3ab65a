-- caféâ€¨physics.setAICaution(
0)---[[ x ]]--[=[
