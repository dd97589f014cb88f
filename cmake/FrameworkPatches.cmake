# Debian's framework with the changes in cmake/juce-patches (each patch says why). The modules they
# touch are copied into the build tree, patched there and compiled from there; everything else
# still comes from Debian's copy. A patch that no longer applies stops the configuration.
set(morvane_patched_modules juce_audio_plugin_client juce_gui_basics)
set(morvane_patched_juce "${CMAKE_BINARY_DIR}/juce-patched")
file(GLOB morvane_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT morvane_juce_patches)

# The copies are made again only when the framework or a patch changed, so that a configure alone
# recompiles nothing.
set(morvane_patch_inputs "${JUCE_MODULES_DIR} ${JUCE_VERSION}")
foreach(juce_patch IN LISTS morvane_juce_patches)
  file(SHA256 "${juce_patch}" patch_hash)
  string(APPEND morvane_patch_inputs " ${patch_hash}")
endforeach()
set(morvane_patch_stamp "${morvane_patched_juce}/applied")
set(applied "")
if(EXISTS "${morvane_patch_stamp}")
  file(READ "${morvane_patch_stamp}" applied)
endif()
if(NOT applied STREQUAL morvane_patch_inputs)
  file(REMOVE_RECURSE "${morvane_patched_juce}")
  foreach(module IN LISTS morvane_patched_modules)
    file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${morvane_patched_juce}")
  endforeach()
  find_program(MORVANE_PATCH patch REQUIRED)
  foreach(juce_patch IN LISTS morvane_juce_patches)
    execute_process(COMMAND "${MORVANE_PATCH}" -p1 --forward --batch --silent -d "${morvane_patched_juce}" -i "${juce_patch}"
      RESULT_VARIABLE patched OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
    if(NOT patched EQUAL 0)
      message(FATAL_ERROR "The framework patch ${juce_patch} does not apply to ${JUCE_MODULES_DIR}:\n${patch_output}")
    endif()
  endforeach()
  file(WRITE "${morvane_patch_stamp}" "${morvane_patch_inputs}")
endif()

# The module targets compile the patched copies; headers found through the include path come from
# them too, so that every translation unit sees one version of each file.
foreach(target juce_gui_basics juce_audio_plugin_client_utils juce_audio_plugin_client_VST3 juce_audio_plugin_client_LV2)
  if(NOT TARGET ${target})
    continue()
  endif()
  get_target_property(sources ${target} INTERFACE_SOURCES)
  foreach(module IN LISTS morvane_patched_modules)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${morvane_patched_juce}/${module}/")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endforeach()

# Called once the plug-in's shared-code target exists: its include path (which every format
# target and everything linking morvane_shared follows) looks in the patched copies first.
function(morvane_use_patched_framework shared_code_target)
  target_include_directories(${shared_code_target} BEFORE PRIVATE "${morvane_patched_juce}")
endfunction()
