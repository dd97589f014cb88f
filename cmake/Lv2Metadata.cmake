# The LV2 bundle's Turtle files are ours: source/formats/lv2/*.ttl.in, configured here with the
# plug-in's identity, and the parameters written into dsp.ttl from the parameter table by
# tools/lv2-metadata after every link, over what the framework's helper wrote. What they say
# differently from the helper's text, and why:
# - The plug-in's class is lv2:GeneratorPlugin: what it adds is a sine of its own, tuned to a key and
#   following the input's low band, under a signal it otherwise only high-passes. That is a
#   generator of sound, not an equaliser (which boosts or cuts what is already there). The project
#   (doap:name, doap:maintainer, doap:release) is described as a doap:Project.
# - LV2 versions have no major number (a new major version is a new plug-in URI), and hosts may
#   hide a plug-in whose minor version is zero or odd as unreleased. Release MAJOR.MINOR.PATCH is
#   LV2 version 2 x (MINOR + 1) . PATCH, so every release reads as stable: 1.0.6 is 2.6.
# - The maintainer's mailbox is a mailto: address; without the scheme it reads as a file inside the
#   bundle.
# - Our entry point (source/formats/lv2/Lv2Entry.cpp) needs only the largest block, as a required
#   option; it gives the framework the bounded-block-length feature itself.
# - The parameters are control input ports after the framework's own ports, in the table's order:
#   hosts build their generic controls and automation lanes from control ports only. The Enable
#   port is toggled; Key's port names its twelve keys as scale points.
# - The window's options interface is extension data and its no-resize flag a feature. jalv and
#   Ardour ask whether the user may stretch the window before anything has read ui.ttl (which lilv
#   loads only on request), so the flag is stated with the window's entry in the manifest too.
# - The framework's one program would be listed as a preset without a name, which hosts show as an
#   empty entry; LV2 hosts get no such preset.
# - The atom ports' minimum size (rsz:minimumSize) is the framework's LV2 client's own, which our
#   entry passes its buffers on to.

# The framework's own ports before the parameters' (source/formats/lv2/Lv2Entry.cpp counts them
# the same way): two audio inputs and outputs, atom input and output, latency, free-wheeling,
# enabled.
set(morvane_lv2_first_parameter_port 9)

function(morvane_write_lv2_metadata lv2_target)
  set(templates "${PROJECT_SOURCE_DIR}/source/formats/lv2")
  set(configured "${CMAKE_BINARY_DIR}/lv2-metadata")
  string(REGEX MATCH "^[0-9]+\\.([0-9]+)\\.([0-9]+)$" version_ok "${PROJECT_VERSION}")
  if(NOT version_ok)
    message(FATAL_ERROR "LV2 metadata: the release ${PROJECT_VERSION} is not MAJOR.MINOR.PATCH")
  endif()
  math(EXPR MORVANE_LV2_MINOR_VERSION "2 * (${CMAKE_MATCH_1} + 1)")
  set(MORVANE_LV2_MICRO_VERSION ${CMAKE_MATCH_2})
  set(MORVANE_LV2_BINARY "lib${MORVANE_PRODUCT_NAME}.so")
  foreach(file manifest dsp ui)
    configure_file("${templates}/${file}.ttl.in" "${configured}/${file}.ttl" @ONLY)
  endforeach()

  add_executable(morvane-lv2-metadata ${PROJECT_SOURCE_DIR}/tools/lv2-metadata/main.cpp)
  target_include_directories(morvane-lv2-metadata PRIVATE ${PROJECT_SOURCE_DIR}/source/plugin)
  morvane_set_warnings(morvane-lv2-metadata)
  add_dependencies(${lv2_target} morvane-lv2-metadata)
  # A changed template relinks, which writes the files again.
  set_property(TARGET ${lv2_target} APPEND PROPERTY LINK_DEPENDS
    "${configured}/manifest.ttl" "${configured}/dsp.ttl" "${configured}/ui.ttl")
  add_custom_command(TARGET ${lv2_target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${configured}/manifest.ttl" "${configured}/ui.ttl" $<TARGET_FILE_DIR:${lv2_target}>
    COMMAND morvane-lv2-metadata ${morvane_lv2_first_parameter_port} "${configured}/dsp.ttl"
            $<TARGET_FILE_DIR:${lv2_target}>/dsp.ttl
    VERBATIM)
endfunction()
