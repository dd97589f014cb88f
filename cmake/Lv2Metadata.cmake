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
# LV2 class: it changes the balance of the low end (a sub-bass under a high-passed signal), which
# the LV2 classes call an equaliser.
replace_once("${BUNDLE}/dsp.ttl" "\ta lv2:Plugin ;\n" "\ta lv2:EQPlugin , doap:Project ;\n")

# A mailbox is a mailto: address; without the scheme it reads as a file inside the bundle.
replace_once("${BUNDLE}/dsp.ttl" "\t\tfoaf:mbox <" "\t\tfoaf:mbox <mailto:")

# Our entry point (source/Lv2Entry.cpp) needs only the largest block, given as an option.
replace_once("${BUNDLE}/dsp.ttl"
  "\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n"
  "\t\topts:options ;\n\topts:requiredOption\n\t\tbufs:maxBlockLength ;\n")

# Port properties belong to ports; the switch's two scale points already say it is on or off.
replace_once("${BUNDLE}/dsp.ttl" "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n" "")

# The window's options interface is extension data and its no-resize flag is a feature, not the
# other way round.
replace_once("${BUNDLE}/ui.ttl" "\t\topts:interface ,\n\t\tui:noUserResize ,\n" "\t\topts:interface ,\n")
replace_once("${BUNDLE}/ui.ttl" "\t\tui:noUserResize ,\n\t\topts:interface ,\n" "\t\tui:noUserResize ,\n")

# The framework lists the one program as a preset without a name, which hosts show as an empty
# entry and which selects nothing (there is only the one program). LV2 hosts get no such preset.
replace_once("${BUNDLE}/manifest.ttl"
  "<${PLUGIN_URI}:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <${PLUGIN_URI}> ;\n\trdfs:label \"\" ;\n\tstate:state [ <${PLUGIN_URI}:Program> \"0\"^^xsd:int ; ] .\n"
  "")
