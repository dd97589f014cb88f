-- What the Ardour session tests share (session.lua for the VST3, lv2-session.lua for the LV2): the
-- phase and work folder from the command line, the dummy engine, checks and the closing verdict,
-- renders through Ardour's export and their levels. Loaded with dofile by each test's script.

phase, work = arg[1], arg[2]
sessionDir = work .. "/session"
sessionName = "morvane"
exportDir = work .. "/renders"
trackName = "Bass"
rate = 48000
renderSeconds = 4
analysedSeconds = 1.5 -- the end of each render, after the envelope and filters settled
floatWavPreset = "3f0c2b6e-8d41-4a7e-9c55-5b1e7d2a9f60"
subHz = 55 -- the sub of the default key, A
failures = 0
expectedParameters = {
	{ name = "Enable", default = 1.0, toggled = true },
	{ name = "Level", default = 0.5 },
	{ name = "Drive", default = 0.0 },
	{ name = "HPF", default = 0.0 },
	{ name = "Key", default = 0.8 },
}

function check (ok, what)
	print ((ok and "ok   " or "FAIL ") .. what)
	if not ok then failures = failures + 1 end
	return ok
end

function finish ()
	AudioEngine:stop (false)
	print (failures == 0 and "ardour: all checks passed" or ("ardour: " .. failures .. " checks failed"))
	io.stdout:flush ()
	os.exit (failures == 0 and 0 or 1, false)
end

function dB (x) return 20 * math.log (x, 10) end

-- One channel of a 32-bit float WAV file, as a table of samples.
function readLeftChannel (path)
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
function lowBandLevel (samples, from)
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

-- Amplitude of one frequency (Hann-windowed Goertzel) over the samples from `from` on (to `to`, or
-- the end).
function amplitudeAt (samples, from, hz, to)
	local n = (to or #samples) - from + 1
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
function rendered (name)
	local samples = readLeftChannel (exportDir .. "/" .. name .. ".wav")
	local from = #samples - math.floor (analysedSeconds * rate) + 1
	return { samples = samples, low = lowBandLevel (samples, from), sub = amplitudeAt (samples, from, subHz) }
end

function render (name)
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

function identical (a, b)
	if #a ~= #b then return false end
	for i = 1, #a do
		if a[i] ~= b[i] then return false end
	end
	return true
end

function startEngine ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	backend:set_device_name ("Silence")
	backend:set_sample_rate (rate)
	assert (AudioEngine:start (false) == 0, "the dummy audio engine did not start")
end

function parameterIndex (plugin, name)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == name then return i end
	end
	return -1
end


-- The five parameters as Ardour lists them, in order from index firstIndex.
function checkListedParameters (plugin, firstIndex)
	for i, expected in ipairs (expectedParameters) do
		local index = firstIndex + i - 1
		local _, result = plugin:get_parameter_descriptor (index, ARDOUR.ParameterDescriptor ())
		local d = result[2]
		check (plugin:parameter_label (index) == expected.name and plugin:parameter_is_input (index)
		       and d.lower == 0 and d.upper == 1 and math.abs (d.normal - expected.default) < 1e-6
		       and d.toggled == (expected.toggled or false),
		       string.format ("parameter %d listed as %s, %g to %g, default %g%s", index, plugin:parameter_label (index),
		                      d.lower, d.upper, d.normal, d.toggled and ", on/off" or ""))
	end
end

function morvaneOn (track)
	local morvane = track:nth_plugin (1)
	if not check (not morvane:isnil () and morvane:display_name () == "Morvane", "Morvane is on " .. trackName) then
		error ("nothing to test without it")
	end
	return morvane, morvane:to_plugininsert ():plugin (0)
end

function save ()
	check (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
end

-- Creates the session with a stereo track that plays the test tone into the plug-in `makePlugin`
-- inserts (named `what` in the check), and returns the track with both in place.
function createToneTrackInto (makePlugin, what)
	assert (create_session (sessionDir, sessionName, rate), "could not create the session")
	local track = Session:new_audio_track (2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	check (track:n_inputs ():n_audio () == 2 and track:n_outputs ():n_audio () == 2, "stereo track " .. trackName)
	local tone = ARDOUR.LuaAPI.new_luaproc (Session, "Morvane Test Tone")
	local plugin = makePlugin ()
	if not check (not tone:isnil () and not plugin:isnil (), what .. " and the test tone can be inserted") then
		error ("nothing to test without them")
	end
	track:add_processor_by_index (tone, 0, nil, true)
	track:add_processor_by_index (plugin, 1, nil, true)
	return track
end

-- Runs the phase named on the command line, in a session it opens unless the phase creates it.
function runPhase (phases)
	startEngine ()
	if phase ~= "create" then
		assert (load_session (sessionDir, sessionName), "could not open the saved session")
	end
	assert (phases[phase], "unknown phase " .. tostring (phase)) ()
	finish ()
end
