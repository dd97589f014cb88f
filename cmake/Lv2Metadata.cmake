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

# doap:name, doap:maintainer and doap:release describe a project.
replace_once("${BUNDLE}/dsp.ttl" "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , doap:Project ;\n")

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

# The preset of the one program stores the program number under a property of ours, which the
# vocabularies cannot know about unless we declare it.
file(APPEND "${BUNDLE}/manifest.ttl"
  "<${PLUGIN_URI}:Program>\n"
  "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
  "\trdfs:label \"Program\" ;\n"
  "\trdfs:comment \"Index of the plug-in's program that a preset selects.\" .\n")
