# Run after the framework's helper has written the LV2 bundle's Turtle files:
#   cmake -DBUNDLE=DIR -DPLUGIN_URI=URI -P Lv2Metadata.cmake
# The helper's text breaks a few rules of the LV2 vocabularies that validators (and strict hosts)
# check. Each correction names the exact text it replaces, so a framework whose output changes
# fails the build here instead of shipping unchecked metadata.

function(replace_once file old new)
  file(READ "${file}" text)
  string(FIND "${text}" "${old}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "LV2 metadata: ${file} no longer contains the text this step corrects:\n${old}")
  endif()
  string(REPLACE "${old}" "${new}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# doap:name, doap:maintainer and doap:release describe a project. Hosts file the plug-in under its
# LV2 class, which is what a producer browsing for it reads: what it adds is a sine of its own,
# tuned to a key and following the input's low band, under a signal it otherwise only high-passes.
# That is a generator of sound, not an equaliser (which boosts or cuts what is already there).
replace_once("${BUNDLE}/dsp.ttl" "\ta lv2:Plugin ;\n" "\ta lv2:GeneratorPlugin , doap:Project ;\n")

# LV2 versions have no major number (a new major version is a new plug-in URI), and hosts may hide
# a plug-in whose minor version is zero or odd as unreleased. Release MAJOR.MINOR.PATCH is LV2
# version 2 x (MINOR + 1) . PATCH, so every release reads as stable: 1.0.6 is 2.6, 1.1.0 would be 4.0.
file(READ "${BUNDLE}/dsp.ttl" dsp)
if(NOT dsp MATCHES "doap:revision \"[0-9]+\\.([0-9]+)\\.([0-9]+)\"")
  message(FATAL_ERROR "LV2 metadata: ${BUNDLE}/dsp.ttl states no release MAJOR.MINOR.PATCH")
endif()
math(EXPR lv2_minor "2 * (${CMAKE_MATCH_1} + 1)")
set(lv2_micro ${CMAKE_MATCH_2})
replace_once("${BUNDLE}/dsp.ttl"
  "\tlv2:minorVersion ${CMAKE_MATCH_1} ;\n\tlv2:microVersion ${CMAKE_MATCH_2} ;\n"
  "\tlv2:minorVersion ${lv2_minor} ;\n\tlv2:microVersion ${lv2_micro} ;\n")

# A mailbox is a mailto: address; without the scheme it reads as a file inside the bundle.
replace_once("${BUNDLE}/dsp.ttl" "\t\tfoaf:mbox <" "\t\tfoaf:mbox <mailto:")

# Our entry point (source/plugin/Lv2Entry.cpp) needs only the largest block, given as an option.
replace_once("${BUNDLE}/dsp.ttl"
  "\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n"
  "\t\topts:options ;\n\topts:requiredOption\n\t\tbufs:maxBlockLength ;\n")

# The parameters become control input ports, after the framework's last port and in its order (the
# processor's, which source/plugin/Lv2Entry.cpp follows), with the names, ranges and defaults the framework
# wrote for them as patch properties: hosts build their generic controls and automation lanes from
# control ports only. The properties stay described, as the plug-in still takes patch:Set and answers
# patch:Get for them, but are no longer listed as writable or readable, which would make hosts show
# every parameter twice.
file(READ "${BUNDLE}/dsp.ttl" dsp)
# Turtle's semicolons would split CMake's lists; the parameters are read with them spelled out.
string(REPLACE ";" "<semicolon>" dsp "${dsp}")
set(parameter_pattern "plug:([A-Za-z0-9_]+)\n\ta lv2:Parameter <semicolon>\n\trdfs:label \"([^\"]*)\" <semicolon>\n\trdfs:range atom:Float <semicolon>\n\tlv2:default ([^ ]+) <semicolon>\n\tlv2:minimum ([^ ]+) <semicolon>\n\tlv2:maximum ([^ \t\n]+)(\t <semicolon>\n\tlv2:portProperty lv2:enumeration , lv2:toggled <semicolon>)?")
string(REGEX MATCHALL "${parameter_pattern}" parameters "${dsp}")
string(REGEX MATCHALL "lv2:index [0-9]+" indices "${dsp}")
set(next_index 0)
foreach(index_text IN LISTS indices)
  string(REGEX REPLACE "lv2:index " "" index "${index_text}")
  if(index GREATER_EQUAL next_index)
    math(EXPR next_index "${index} + 1")
  endif()
endforeach()
set(ports "")
foreach(parameter IN LISTS parameters)
  string(REGEX MATCH "${parameter_pattern}" parameter "${parameter}")
  string(APPEND ports "\t] , [\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index ${next_index} ;\n"
    "\t\tlv2:symbol \"${CMAKE_MATCH_1}\" ;\n\t\tlv2:name \"${CMAKE_MATCH_2}\" ;\n"
    "\t\tlv2:default ${CMAKE_MATCH_3} ;\n\t\tlv2:minimum ${CMAKE_MATCH_4} ;\n\t\tlv2:maximum ${CMAKE_MATCH_5} ;\n")
  if(CMAKE_MATCH_6)
    string(APPEND ports "\t\tlv2:portProperty lv2:toggled ;\n")
  endif()
  math(EXPR next_index "${next_index} + 1")
endforeach()
list(LENGTH parameters parameter_count)
if(NOT parameter_count EQUAL 5)
  message(FATAL_ERROR "LV2 metadata: found ${parameter_count} of the five parameters in ${BUNDLE}/dsp.ttl")
endif()
replace_once("${BUNDLE}/dsp.ttl" "\t] ;\n\topts:supportedOption\n" "${ports}\t] ;\n\topts:supportedOption\n")
file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REGEX REPLACE "\tpatch:(writable|readable)\n(\t\tplug:[A-Za-z0-9_]+ ,\n)*\t\tplug:[A-Za-z0-9_]+ ;\n" "" dsp "${dsp}")
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

# Port properties belong to ports (the Enable port is toggled); the switch's two scale points
# already say it is on or off.
replace_once("${BUNDLE}/dsp.ttl" "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n" "")

# The window's options interface is extension data and its no-resize flag is a feature, not the
# other way round.
replace_once("${BUNDLE}/ui.ttl" "\t\topts:interface ,\n\t\tui:noUserResize ,\n" "\t\topts:interface ,\n")
replace_once("${BUNDLE}/ui.ttl" "\t\tui:noUserResize ,\n\t\topts:interface ,\n" "\t\tui:noUserResize ,\n")

# The window is 480 x 640 units and draws nothing beyond them. jalv asks whether the user may
# stretch it before anything has read ui.ttl (which lilv loads only on request), finds no no-resize
# flag and lets the user stretch the window; Ardour makes the same query. Stated with the window's
# entry in the manifest, which every host reads, the flag is found.
replace_once("${BUNDLE}/manifest.ttl" "\trdfs:seeAlso <ui.ttl> .\n"
  "\tlv2:optionalFeature ui:noUserResize ;\n\trdfs:seeAlso <ui.ttl> .\n")

# The framework lists the one program as a preset without a name, which hosts show as an empty
# entry and which selects nothing (there is only the one program). LV2 hosts get no such preset.
replace_once("${BUNDLE}/manifest.ttl"
  "<${PLUGIN_URI}:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <${PLUGIN_URI}> ;\n\trdfs:label \"\" ;\n\tstate:state [ <${PLUGIN_URI}:Program> \"0\"^^xsd:int ; ] .\n"
  "")
