-- Morvane in Ardour, run by ardour7-lua with the dummy audio backend (see ardour-session-test.sh),
-- one phase per process: the tool's export is not reliable when repeated within one process.
--   create  a stereo track with a steady 40 Hz tone into Morvane; the five parameters as the DAW
--           lists them; a render with the plug-in switched out; saves
--   on      reopens the session, switches the plug-in in, renders: the sub must be there
--   off     Enable off: the render must equal the one without the plug-in
--   level   Enable on, Level 0.8: the sub must rise in proportion; saves
--   reload  reopens the saved session: Level must be back and heard as before
--   preset  saves a user preset (Ardour writes a .vstpreset), moves all five parameters, loads the
--           preset: the load must return at once, Ardour's controls must come back to the preset's
--           values and the render must sound like the preset again
--   damaged reopens the saved session after the runner damaged Morvane's state in it (the size of
--           the framework's chunk in the state made 0x80000000): the session must open, with Morvane
--           on its track and every value within its range
-- Each phase prints one line per check and a closing verdict, on which the runner passes it. A phase
-- leaves through os.exit once the engine has stopped: the tool's own teardown of a session that has
-- exported frees the export's channels twice now and then, and an exit with the engine still running
-- lets the audio thread run on into a half torn-down process.

dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "support.lua")
local savedLevel = 0.8
local presetName = "Round trip"
local movedAwayFromPreset = { Enable = 0, Level = 0.3, Drive = 0.6, HPF = 0.5, Key = 0.2 }
local promptLoadMs = 2000 -- a load takes well under a millisecond; a frozen one never returns
local settleDeadlineMs = 10000

local function setParameter (morvane, plugin, name, value)
	ARDOUR.LuaAPI.set_processor_param (morvane, parameterIndex (plugin, name), value)
end

-- Each parameter as Ardour's control (what its mixer strip and generic controls show) and as the
-- plug-in's value Ardour reads and sends.
local function shownValues (morvane, plugin)
	local values = {}
	for i, expected in ipairs (expectedParameters) do
		local control = morvane:to_plugininsert ():to_automatable ():automation_control (
			Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i - 1), false)
		values[expected.name] = { control = control:get_value (),
		                          plugin = ARDOUR.LuaAPI.get_processor_param (morvane, parameterIndex (plugin, expected.name)) }
	end
	return values
end

local function showsValues (shown, wanted)
	for name, value in pairs (wanted) do
		if math.abs (shown[name].control - value) > 1e-3 or math.abs (shown[name].plugin - value) > 1e-3 then
			return false
		end
	end
	return true
end

local function describeValues (shown)
	local text = {}
	for _, expected in ipairs (expectedParameters) do
		local value = shown[expected.name]
		text[#text + 1] = string.format ("%s %.2f/%.2f", expected.name, value.control, value.plugin)
	end
	return table.concat (text, ", ")
end

local function milliseconds () return ARDOUR.LuaAPI.monotonic_time () / 1000 end

-- Waits for a condition with a deadline as a guard only; returns whether it held and after how long.
local function waitFor (condition, deadlineMs)
	local started = milliseconds ()
	while not condition () do
		if milliseconds () - started > deadlineMs then return false, deadlineMs end
		ARDOUR.LuaAPI.usleep (5000)
	end
	return true, milliseconds () - started
end

local phases = {}

function phases.create ()
	local track = createToneTrackInto (function ()
		return ARDOUR.LuaAPI.new_plugin (Session, "Morvane", ARDOUR.PluginType.VST3, "")
	end, "the scanned Morvane")
	local morvane, plugin = morvaneOn (track)
	check (plugin:name () == "Morvane" and plugin:maker () == "QUILLON-AUDIO", "listed as Morvane by QUILLON-AUDIO")
	checkListedParameters (plugin, 0)

	morvane:deactivate ()
	render ("dry")
	save ()
end

function phases.on ()
	local morvane = morvaneOn (Session:route_by_name (trackName))
	morvane:activate ()
	local dry, on = rendered ("dry"), render ("on")
	check (dB (on.low) > dB (dry.low) + 1, "switched on, the level below 100 Hz rises")
	check (dB (on.sub) > dB (dry.sub) + 40, "switched on, the sub at " .. subHz .. " Hz appears")
	save ()
end

function phases.off ()
	local morvane, plugin = morvaneOn (Session:route_by_name (trackName))
	setParameter (morvane, plugin, "Enable", 0)
	check (identical (render ("off").samples, rendered ("dry").samples), "Enable off: the render equals the one without the plug-in")
	save ()
end

function phases.level ()
	local morvane, plugin = morvaneOn (Session:route_by_name (trackName))
	setParameter (morvane, plugin, "Enable", 1)
	setParameter (morvane, plugin, "Level", savedLevel)
	local ratio = render ("level").sub / rendered ("on").sub
	check (math.abs (ratio - savedLevel / 0.5) < 0.1,
	       string.format ("Level %g raises the sub by %.2f (expected %.2f)", savedLevel, ratio, savedLevel / 0.5))
	save ()
end

function phases.reload ()
	local morvane, plugin = morvaneOn (Session:route_by_name (trackName))
	local level = ARDOUR.LuaAPI.get_processor_param (morvane, parameterIndex (plugin, "Level"))
	check (math.abs (level - savedLevel) < 1e-3, "Level restored as " .. level)
	local saved, reloaded = rendered ("level"), render ("reloaded")
	check (math.abs (dB (reloaded.sub) - dB (saved.sub)) < 0.5, string.format (
	       "the reopened session sounds as saved: sub %.1f dB, saved %.1f dB", dB (reloaded.sub), dB (saved.sub)))
end

function phases.preset ()
	local morvane, plugin = morvaneOn (Session:route_by_name (trackName))
	local presetValues = {}
	for name, value in pairs (shownValues (morvane, plugin)) do presetValues[name] = value.plugin end
	plugin:save_preset (presetName)
	local preset = plugin:preset_by_label (presetName)
	if not check (preset ~= nil and preset.user, "user preset \"" .. presetName .. "\" saved") then
		return
	end

	for name, value in pairs (movedAwayFromPreset) do setParameter (morvane, plugin, name, value) end
	local moved = render ("moved")
	check (dB (moved.sub) < dB (rendered ("level").sub) - 20, "moved away from the preset, its sub is gone")

	print ("     loading the preset") -- a freeze stops the log here
	io.stdout:flush ()
	local started = milliseconds ()
	local loaded = plugin:load_preset (preset)
	local took = milliseconds () - started
	check (loaded and took < promptLoadMs, string.format ("the preset loads and returns in %.1f ms", took))

	local settled, after = waitFor (function () return showsValues (shownValues (morvane, plugin), presetValues) end,
	                                settleDeadlineMs)
	check (settled, string.format ("Ardour's controls and the plug-in show the preset %s %.0f ms: %s",
	                               settled and "after" or "not even after", after,
	                               describeValues (shownValues (morvane, plugin))))
	local saved, reloaded = rendered ("level"), render ("preset")
	check (math.abs (dB (reloaded.sub) - dB (saved.sub)) < 0.5, string.format (
	       "the preset sounds as saved: sub %.1f dB, saved %.1f dB", dB (reloaded.sub), dB (saved.sub)))
end

function phases.damaged ()
	local morvane, plugin = morvaneOn (Session:route_by_name (trackName))
	local values, inRange = {}, true
	for _, expected in ipairs (expectedParameters) do
		local value = ARDOUR.LuaAPI.get_processor_param (morvane, parameterIndex (plugin, expected.name))
		inRange = inRange and value == value and value >= 0 and value <= 1
		values[#values + 1] = string.format ("%s %.2f", expected.name, value)
	end
	check (inRange, "the session opens with Morvane's state damaged: " .. table.concat (values, ", "))
end

runPhase (phases)
