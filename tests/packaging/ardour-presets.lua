-- The factory presets as Ardour 7 lists them, run by ardour7-lua with the dummy audio backend:
--   ardour-presets.lua WORK_DIR PRESET_TABLE
-- PRESET_TABLE holds `morvane-presets list`. For each format, inserts the Morvane Ardour scanned and
-- finds every preset by its label; the VST3 presets are loaded, and the five values Ardour then
-- reads must be the table's. Prints one line per check and a closing verdict.

local work, tablePath = arg[1], arg[2]
local failures = 0
local parameterNames = { "Enable", "Level", "Drive", "HPF", "Key" }

local function check (ok, what)
	print ((ok and "ok   " or "FAIL ") .. what)
	if not ok then failures = failures + 1 end
	return ok
end

local presets = {}
for line in io.lines (tablePath) do
	local fields = {}
	for field in string.gmatch (line, "[^\t]+") do fields[#fields + 1] = field end
	presets[#presets + 1] = { name = fields[2], values = { tonumber (fields[5]), tonumber (fields[6]),
		tonumber (fields[7]), tonumber (fields[8]), tonumber (fields[9]) } }
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the dummy audio engine did not start")
assert (create_session (work .. "/session", "presets", 48000), "could not create the session")

local function parameterIndex (plugin, name)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == name then return i end
	end
	return -1
end

for _, format in ipairs ({ { "VST3", ARDOUR.PluginType.VST3 }, { "LV2", ARDOUR.PluginType.LV2 } }) do
	local insert = ARDOUR.LuaAPI.new_plugin (Session, "Morvane", format[2], "")
	if check (not insert:isnil (), format[1] .. ": Ardour inserts the Morvane it scanned") then
		local plugin = insert:to_plugininsert ():plugin (0)
		for _, preset in ipairs (presets) do
			local record = plugin:preset_by_label (preset.name)
			if check (record ~= nil, format[1] .. ": Ardour lists the preset \"" .. preset.name .. "\"")
			   and format[1] == "VST3" then
				plugin:load_preset (record)
				local read = {}
				local same = true
				for i, name in ipairs (parameterNames) do
					read[i] = ARDOUR.LuaAPI.get_processor_param (insert, parameterIndex (plugin, name))
					same = same and math.abs (read[i] - preset.values[i]) < 0.0005
				end
				check (same, string.format ("%s: loaded, Ardour reads Enable %g, Level %.3f, Drive %.3f, HPF %.3f, Key %.3f",
				                            format[1], read[1], read[2], read[3], read[4], read[5]))
			end
		end
	end
end

AudioEngine:stop (false)
print (failures == 0 and "ardour: all checks passed" or ("ardour: " .. failures .. " checks failed"))
io.stdout:flush ()
os.exit (failures == 0 and 0 or 1, false)
