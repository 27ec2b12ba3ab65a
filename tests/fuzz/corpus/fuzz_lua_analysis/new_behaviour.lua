local cfg = ac.INIConfig.cspModule(ac.CSPModuleID.NewBehaviour)
cfg:set("AI", "ENABLED", 0)
AC.INICONFIG.CSPMODULE("new_behaviour") : setAndSave ("A", "B", 1)
