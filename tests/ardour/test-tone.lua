ardour {
	["type"]    = "dsp",
	name        = "Morvane Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Morvane tests",
	description = [[A steady low sine on every output. Its phase follows the transport, so every render of the same range gets the very same samples.]]
}

local hz = 40
local amplitude = 0.25
local rate = 48000

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_init (sampleRate)
	rate = sampleRate
end

function dsp_run (ins, outs, n_samples)
	local first = Session:transport_sample ()
	local samples = {}
	for i = 1, n_samples do
		samples[i] = amplitude * math.sin (2 * math.pi * hz * ((first + i - 1) % rate) / rate)
	end
	for c = 1, #outs do
		outs[c]:set_table (samples, n_samples)
	end
end
