-- Morvane in Ardour, run by ardour7-lua with the dummy audio backend (see ardour-session-test.sh).
-- "create": a stereo track with a steady 40 Hz tone into Morvane; the five parameters as the DAW
-- lists them; renders with the plug-in switched out, on, with Enable off and with Level 0.8; saves.
-- "reload": opens the saved session in a fresh process and checks Level came back and is heard.
-- Prints one line per check and exits 1 if any failed.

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
	print (failures == 0 and "ardour: all checks passed" or ("ardour: " .. failures .. " checks failed"))
	io.stdout:flush ()
	os.exit (failures == 0 and 0 or 1)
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

local function render (name)
	local export = Session:simple_export ()
	export:set_name (name)
	export:set_folder (exportDir)
	export:set_range (0, renderSeconds * rate)
	assert (export:set_preset (floatWavPreset), "the float WAV export preset was not found")
	assert (export:check_outputs () and export:run_export (), "the export of " .. name .. " failed")
	local samples = readLeftChannel (exportDir .. "/" .. name .. ".wav")
	local from = #samples - math.floor (analysedSeconds * rate) + 1
	local result = { samples = samples, low = lowBandLevel (samples, from), sub = amplitudeAt (samples, from, subHz) }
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

local function createSession ()
	assert (create_session (sessionDir, sessionName, rate), "could not create the session")
	local track = Session:new_audio_track (2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	check (track:n_inputs ():n_audio () == 2 and track:n_outputs ():n_audio () == 2, "stereo track " .. trackName)

	local tone = ARDOUR.LuaAPI.new_luaproc (Session, "Morvane Test Tone")
	local morvane = ARDOUR.LuaAPI.new_plugin (Session, "Morvane", ARDOUR.PluginType.VST3, "")
	if not check (not tone:isnil () and not morvane:isnil (), "the scanned Morvane and the test tone can be inserted") then
		finish ()
	end
	track:add_processor_by_index (tone, 0, nil, true)
	track:add_processor_by_index (morvane, 1, nil, true)
	local plugin = morvane:to_plugininsert ():plugin (0)
	check (plugin:name () == "Morvane" and plugin:maker () == "QUILLON-AUDIO", "listed as Morvane by QUILLON-AUDIO")
	checkListedParameters (plugin)

	morvane:deactivate ()
	local dry = render ("dry")
	morvane:activate ()
	local on = render ("on")
	check (dB (on.low) > dB (dry.low) + 1, "switched on, the level below 100 Hz rises")
	check (dB (on.sub) > dB (dry.sub) + 40, "switched on, the sub at " .. subHz .. " Hz appears")

	ARDOUR.LuaAPI.set_processor_param (morvane, parameterIndex (plugin, "Enable"), 0)
	check (identical (render ("off").samples, dry.samples), "Enable off: the render equals the one without the plug-in")

	ARDOUR.LuaAPI.set_processor_param (morvane, parameterIndex (plugin, "Enable"), 1)
	ARDOUR.LuaAPI.set_processor_param (morvane, parameterIndex (plugin, "Level"), savedLevel)
	local louder = render ("level")
	check (math.abs (louder.sub / on.sub - savedLevel / 0.5) < 0.1, "Level " .. savedLevel .. " raises the sub by "
	       .. string.format ("%.2f", louder.sub / on.sub) .. " (expected " .. savedLevel / 0.5 .. ")")

	check (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
	local file = assert (io.open (work .. "/sub-level", "w"))
	file:write (tostring (louder.sub))
	file:close ()
end

local function reloadSession ()
	assert (load_session (sessionDir, sessionName), "could not load the saved session")
	local track = Session:route_by_name (trackName)
	local morvane = track:nth_plugin (1)
	if not check (not morvane:isnil () and morvane:display_name () == "Morvane", "Morvane is back on " .. trackName) then
		finish ()
	end
	local plugin = morvane:to_plugininsert ():plugin (0)
	local level = ARDOUR.LuaAPI.get_processor_param (morvane, parameterIndex (plugin, "Level"))
	check (math.abs (level - savedLevel) < 1e-3, "Level restored as " .. level)

	local file = assert (io.open (work .. "/sub-level", "r"))
	local savedSub = tonumber (file:read ("a"))
	file:close ()
	local reloaded = render ("reloaded")
	check (math.abs (dB (reloaded.sub) - dB (savedSub)) < 0.5, "the reloaded session sounds as saved: sub "
	       .. string.format ("%.1f dB, saved %.1f dB", dB (reloaded.sub), dB (savedSub)))
end

startEngine ()
if phase == "create" then
	createSession ()
elseif phase == "reload" then
	reloadSession ()
else
	error ("usage: session.lua create|reload WORK_DIR")
end
finish ()
