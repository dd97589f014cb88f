-- The LV2 bundle in Ardour, run by ardour7-lua with the dummy audio backend like session.lua (see
-- ardour-session-test.sh), one phase per process:
--   create     a stereo track with a steady 40 Hz tone into the LV2 Morvane; its five parameters
--              as Ardour's generic controls and automation list them (control ports after the
--              framework's nine ports), Key with its twelve keys by name; Level automated, 0.2 for
--              two seconds then 0.9; saves
--   automated  reopens the session and renders: the sub follows the automation (4.5 times louder
--              in the second half) and the control shows the automated value
--   reload     reopens the saved session, automation off, Level set to 0.6 on its control: heard
--              in proportion to the automated 0.9
dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "support.lua")
local pluginUri = "https://quillon-audio.com/plugins/morvane"
local firstParameterPort = 9
local levelPort = firstParameterPort + 1
local automatedLevels = { 0.2, 0.9 }
local setLevel = 0.6
local halfSeconds = renderSeconds / 2
local settleSeconds = 0.75 -- the envelope and the level's ramp, after each change

local function levelControl (morvane)
	return morvane:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, levelPort), false)
end

-- The sub's amplitude in each half of a render, after it settled.
local function halves (name)
	local samples = rendered (name).samples
	local function at (startSeconds)
		local from = math.floor ((startSeconds + settleSeconds) * rate) + 1
		return amplitudeAt (samples, from, subHz, math.floor ((startSeconds + halfSeconds) * rate))
	end
	return at (0), at (halfSeconds)
end

-- Ardour offers Key's values by the names of the keys, at the values a key click gives (k / 11).
local function checkKeysByName (plugin, keyPort)
	local _, result = plugin:get_parameter_descriptor (keyPort, ARDOUR.ParameterDescriptor ())
	local points = ARDOUR.LuaAPI.desc_scale_points (result[2])
	local offered = 0
	for _ in pairs (points) do
		offered = offered + 1
	end
	local atTheirValues = true
	for k, name in ipairs ({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }) do
		atTheirValues = atTheirValues and points[name] ~= nil and math.abs (points[name] - (k - 1) / 11) < 1e-6
	end
	check (offered == 12 and atTheirValues, string.format ("Key offers its keys by name: %d of 12, C to B at k / 11", offered))
end

local phases = {}

function phases.create ()
	local track = createToneTrackInto (function ()
		return ARDOUR.LuaAPI.new_plugin (Session, pluginUri, ARDOUR.PluginType.LV2, "")
	end, "the LV2 Morvane")
	local morvane, plugin = morvaneOn (track)
	check (plugin:name () == "Morvane" and plugin:maker () == "QUILLON-AUDIO", "listed as Morvane by QUILLON-AUDIO")
	checkListedParameters (plugin, firstParameterPort)
	checkKeysByName (plugin, firstParameterPort + 4)

	local control = levelControl (morvane)
	local list = control:alist ()
	local switchAt = halfSeconds * rate
	list:add (Temporal.timepos_t (0), automatedLevels[1], false, true)
	-- The list interpolates between its points (in musical time, where a sample apart is the same
	-- point): the switch takes 10 ms, well before the second half is measured.
	list:add (Temporal.timepos_t (switchAt - rate / 100), automatedLevels[1], false, true)
	list:add (Temporal.timepos_t (switchAt), automatedLevels[2], false, true)
	list:add (Temporal.timepos_t (renderSeconds * rate), automatedLevels[2], false, true)
	control:set_automation_state (ARDOUR.AutoState.Play)
	check (control:automation_state () == ARDOUR.AutoState.Play, "Level automated in the session")
	save ()
end

function phases.automated ()
	local morvane = morvaneOn (Session:route_by_name (trackName))
	render ("automated")
	local first, second = halves ("automated")
	local expected = automatedLevels[2] / automatedLevels[1]
	check (math.abs (second / first - expected) < 0.1 * expected, string.format (
	       "the sub follows Level's automation: %.2f times louder after the change (expected %.2f)", second / first, expected))
	-- The export leaves the playhead at the start, where the automation says 0.2.
	local shown = levelControl (morvane):get_value ()
	check (math.abs (shown - automatedLevels[1]) < 1e-3, "the Level control shows the automation's value at the playhead: " .. shown)
	save ()
end

function phases.reload ()
	local morvane = morvaneOn (Session:route_by_name (trackName))
	local control = levelControl (morvane)
	check (control:automation_state () == ARDOUR.AutoState.Play, "the automation came back with the session")
	control:set_automation_state (ARDOUR.AutoState.Off)
	control:set_value (setLevel, PBD.GroupControlDisposition.NoGroup)
	render ("set")
	local _, automated = halves ("automated")
	local _, set = halves ("set")
	check (math.abs (set / automated - setLevel / automatedLevels[2]) < 0.05, string.format (
	       "Level %g on its control is heard: %.2f of the automated %g (expected %.2f)", setLevel, set / automated,
	       automatedLevels[2], setLevel / automatedLevels[2]))
end

runPhase (phases)
