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
-- Each phase prints one line per check and a closing verdict, on which the runner passes it. A phase
-- leaves through os.exit once the engine has stopped: the tool's own teardown of a session that has
-- exported frees the export's channels twice now and then, and an exit with the engine still running
-- lets the audio thread run on into a half torn-down process.

local phase, work = arg[1], arg[2]
local sessionDir = work .. "/session"
local sessionName = "morvane"
local exportDir = work .. "/renders"
local trackName = "Bass"
local rate = 48000
local renderSeconds = 4
local analysedSeconds = 1.5 -- the end of each render, after the envelope and filters settled
local floatWavPreset = "3f0c2b6e-8d41-4a7e-9c55-5b1e7d2a9f60"
local toneHz = 40
local subHz = 55 -- the sub of the default key, A
local savedLevel = 0.8
local presetName = "Round trip"
local movedAwayFromPreset = { Enable = 0, Level = 0.3, Drive = 0.6, HPF = 0.5, Key = 0.2 }
local promptLoadMs = 2000 -- a load takes well under a millisecond; a frozen one never returns
local settleDeadlineMs = 10000
local failures = 0

local expectedParameters = {
	{ name = "Enable", default = 1.0, toggled = true },
	{ name = "Level", default = 0.5 },
	{ name = "Drive", default = 0.0 },
	{ name = "HPF", default = 0.0 },
	{ name = "Key", default = 0.8 },
}

local function check (ok, what)
	print ((ok and "ok   " or "FAIL ") .. what)
	if not ok then failures = failures + 1 end
	return ok
end

local function finish ()
	AudioEngine:stop (false)
	print (failures == 0 and "ardour: all checks passed" or ("ardour: " .. failures .. " checks failed"))
	io.stdout:flush ()
	os.exit (failures == 0 and 0 or 1, false)
end

local function dB (x) return 20 * math.log (x, 10) end

-- One channel of a 32-bit float WAV file, as a table of samples.
local function readLeftChannel (path)
	local file = assert (io.open (path, "rb"), "no render at " .. path)
	local bytes = file:read ("a")
	file:close ()
	local position, channels, samples = 13, nil, {}
	while position < #bytes do
		local id, size = string.unpack ("<c4I4", bytes, position)
		if id == "fmt " then
			channels = string.unpack ("<I2", bytes, position + 10)
		elseif id == "data" then
			for offset = position + 8, position + 7 + size, 4 * channels do
				samples[#samples + 1] = string.unpack ("<f", bytes, offset)
			end
		end
		position = position + 8 + size + size % 2
	end
	return samples
end

-- RMS after a 100 Hz second-order low-pass: the level below 100 Hz.
local function lowBandLevel (samples, from)
	local w = 2 * math.pi * 100 / rate
	local alpha = math.sin (w) / (2 * 0.7071)
	local a0 = 1 + alpha
	local b0, b1 = (1 - math.cos (w)) / 2 / a0, (1 - math.cos (w)) / a0
	local a1, a2 = -2 * math.cos (w) / a0, (1 - alpha) / a0
	local x1, x2, y1, y2, sum = 0, 0, 0, 0, 0
	for i = 1, #samples do
		local y = b0 * samples[i] + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2
		x2, x1, y2, y1 = x1, samples[i], y1, y
		if i >= from then sum = sum + y * y end
	end
	return math.sqrt (sum / (#samples - from + 1))
end

-- Amplitude of one frequency (Hann-windowed Goertzel) over the samples from `from` on.
local function amplitudeAt (samples, from, hz)
	local n = #samples - from + 1
	local coefficient = 2 * math.cos (2 * math.pi * hz / rate)
	local s1, s2, windowSum = 0, 0, 0
	for i = 0, n - 1 do
		local window = 0.5 - 0.5 * math.cos (2 * math.pi * i / (n - 1))
		windowSum = windowSum + window
		local s = samples[from + i] * window + coefficient * s1 - s2
		s2, s1 = s1, s
	end
	local power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
	return 2 * math.sqrt (math.max (power, 0)) / windowSum
end

-- A render made by this phase or an earlier one, with its levels.
local function rendered (name)
	local samples = readLeftChannel (exportDir .. "/" .. name .. ".wav")
	local from = #samples - math.floor (analysedSeconds * rate) + 1
	return { samples = samples, low = lowBandLevel (samples, from), sub = amplitudeAt (samples, from, subHz) }
end

local function render (name)
	local export = Session:simple_export ()
	export:set_name (name)
	export:set_folder (exportDir)
	export:set_range (0, renderSeconds * rate)
	assert (export:set_preset (floatWavPreset), "the float WAV export preset was not found")
	assert (export:check_outputs () and export:run_export (), "the export of " .. name .. " failed")
	local result = rendered (name)
	print (string.format ("     %-10s level below 100 Hz %6.1f dB, %d Hz %6.1f dB", name, dB (result.low), subHz, dB (result.sub)))
	return result
end

local function identical (a, b)
	if #a ~= #b then return false end
	for i = 1, #a do
		if a[i] ~= b[i] then return false end
	end
	return true
end

local function startEngine ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	backend:set_device_name ("Silence")
	backend:set_sample_rate (rate)
	assert (AudioEngine:start (false) == 0, "the dummy audio engine did not start")
end

local function parameterIndex (plugin, name)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == name then return i end
	end
	return -1
end

local function checkListedParameters (plugin)
	for i, expected in ipairs (expectedParameters) do
		local index = i - 1
		local _, result = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
		local d = result[2]
		check (plugin:parameter_label (index) == expected.name and plugin:parameter_is_input (index)
		       and d.lower == 0 and d.upper == 1 and math.abs (d.normal - expected.default) < 1e-6
		       and d.toggled == (expected.toggled or false),
		       string.format ("parameter %d listed as %s, %g to %g, default %g%s", index, plugin:parameter_label (index),
		                      d.lower, d.upper, d.normal, d.toggled and ", on/off" or ""))
	end
end

local function morvaneOn (track)
	local morvane = track:nth_plugin (1)
	if not check (not morvane:isnil () and morvane:display_name () == "Morvane", "Morvane is on " .. trackName) then
		error ("nothing to test without it")
	end
	return morvane, morvane:to_plugininsert ():plugin (0)
end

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

local function save ()
	check (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
end

local phases = {}

function phases.create ()
	assert (create_session (sessionDir, sessionName, rate), "could not create the session")
	local track = Session:new_audio_track (2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	check (track:n_inputs ():n_audio () == 2 and track:n_outputs ():n_audio () == 2, "stereo track " .. trackName)

	local tone = ARDOUR.LuaAPI.new_luaproc (Session, "Morvane Test Tone")
	local scanned = ARDOUR.LuaAPI.new_plugin (Session, "Morvane", ARDOUR.PluginType.VST3, "")
	if not check (not tone:isnil () and not scanned:isnil (), "the scanned Morvane and the test tone can be inserted") then
		error ("nothing to test without them")
	end
	track:add_processor_by_index (tone, 0, nil, true)
	track:add_processor_by_index (scanned, 1, nil, true)
	local morvane, plugin = morvaneOn (track)
	check (plugin:name () == "Morvane" and plugin:maker () == "QUILLON-AUDIO", "listed as Morvane by QUILLON-AUDIO")
	checkListedParameters (plugin)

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

startEngine ()
if phase ~= "create" then
	assert (load_session (sessionDir, sessionName), "could not open the saved session")
end
assert (phases[phase], "usage: session.lua create|on|off|level|reload|preset WORK_DIR") ()
finish ()
