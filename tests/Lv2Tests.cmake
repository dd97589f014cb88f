# The LV2 bundle: through a small lilv host of ours against the processor, through Debian's
# lv2file against the VST3, and through Debian's lv2ls, lv2info and lv2_validate.
# scripts/setup.sh installs those tools; a machine without one skips its test (exit code 77).
set(MORVANE_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/LV2/Morvane.lv2")
set(MORVANE_LV2_SKIP 77)

find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(LILV IMPORTED_TARGET lilv-0)
endif()

if(LILV_FOUND)
  morvane_add_gtest(lv2_tests USES_DISPLAY Lv2Tests.cpp support/Lv2TestHost.cpp support/Lv2EmbeddedWindow.cpp support/WindowManagerAtoms.cpp)
  # The system's lilv and LV2 headers, ahead of the copies the framework carries for its own host.
  target_include_directories(lv2_tests BEFORE PRIVATE ${LILV_INCLUDE_DIRS})
  target_link_libraries(lv2_tests PRIVATE PkgConfig::LILV morvane_tool_support X11::X11 ${CMAKE_DL_LIBS})
  add_dependencies(lv2_tests Morvane_LV2 Morvane_VST3 morvane-host)
  target_compile_definitions(lv2_tests PRIVATE
    MORVANE_LV2_URI="${MORVANE_LV2_URI}"
    MORVANE_LV2_BUNDLE="${MORVANE_LV2_BUNDLE_DIR}"
    MORVANE_HOST_TOOL="$<TARGET_FILE:morvane-host>"
    MORVANE_VST3_BUNDLE="${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3")

  # The window inside a GTK2 host process, whose X error handler ends the process on any X error.
  pkg_check_modules(GDK2 REQUIRED IMPORTED_TARGET gdk-2.0)
  morvane_add_gtest(lv2_gtk_host_tests USES_DISPLAY Lv2GtkHostTests.cpp support/Lv2TestHost.cpp support/Lv2EmbeddedWindow.cpp
    support/WindowManagerAtoms.cpp)
  target_include_directories(lv2_gtk_host_tests BEFORE PRIVATE ${LILV_INCLUDE_DIRS})
  target_link_libraries(lv2_gtk_host_tests PRIVATE PkgConfig::LILV PkgConfig::GDK2 morvane_tool_support X11::X11
    X11::Xtst ${CMAKE_DL_LIBS})
  add_dependencies(lv2_gtk_host_tests Morvane_LV2)
  target_compile_definitions(lv2_gtk_host_tests PRIVATE
    MORVANE_LV2_URI="${MORVANE_LV2_URI}"
    MORVANE_LV2_BUNDLE="${MORVANE_LV2_BUNDLE_DIR}")
else()
  add_test(NAME Lv2Plugin.NeedsLilv COMMAND sh -c "echo 'liblilv-dev is not installed'; exit ${MORVANE_LV2_SKIP}")
  set_tests_properties(Lv2Plugin.NeedsLilv PROPERTIES SKIP_RETURN_CODE ${MORVANE_LV2_SKIP})
endif()

# What a host hands the entry point byte for byte, malformed on purpose (tests/support/Lv2RawHost.*); the
# heap counter sees the audio thread's calls inside the bundle too.
morvane_add_gtest(lv2_input_tests Lv2InputTests.cpp support/Lv2RawHost.cpp support/AllocationCounter.cpp)
target_link_libraries(lv2_input_tests PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(lv2_input_tests PRIVATE ${MORVANE_LV2_BINARY_DEFINITIONS})
add_dependencies(lv2_input_tests Morvane_LV2)

foreach(check listed validates)
  add_test(NAME Lv2DebianTools.${check}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lv2-debian-tools.sh ${check} ${MORVANE_LV2_BUNDLE_DIR} ${MORVANE_LV2_URI})
  set_tests_properties(Lv2DebianTools.${check} PROPERTIES SKIP_RETURN_CODE ${MORVANE_LV2_SKIP})
endforeach()

# Hosts that only process audio: neither format opens an X display behind their back.
add_test(NAME HeadlessHosts.NoXDisplay
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/headless-hosts.sh $<TARGET_FILE:morvane-host>
          ${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3 ${MORVANE_LV2_BUNDLE_DIR} ${MORVANE_LV2_URI})
set_tests_properties(HeadlessHosts.NoXDisplay PROPERTIES SKIP_RETURN_CODE ${MORVANE_LV2_SKIP})

# Opening the window starts no other program inside the host.
add_test(NAME WindowOpening.StartsNoProcess
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh sh ${CMAKE_CURRENT_SOURCE_DIR}/window-starts-no-process.sh
          $<TARGET_FILE:morvane-host> ${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3)
set_tests_properties(WindowOpening.StartsNoProcess PROPERTIES SKIP_RETURN_CODE 77 RESOURCE_LOCK x-display)

# Both formats load and render the same bytes on a system without libcurl (root: a mount namespace).
add_test(NAME WithoutLibcurl.LoadsAndRendersTheSame
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/without-libcurl.sh $<TARGET_FILE:morvane-host>
          ${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3 ${MORVANE_LV2_BUNDLE_DIR} ${MORVANE_LV2_URI})
set_tests_properties(WithoutLibcurl.LoadsAndRendersTheSame PROPERTIES SKIP_RETURN_CODE ${MORVANE_LV2_SKIP})

# Debian's jalv, a GTK host: its generic controls drive the ports and learn the values with
# patch:Get at start-up; its window around the plug-in's own keeps one size (window tests take turns
# on the X display).
foreach(check values fixed-size no-process)
  add_test(NAME Lv2DebianTools.jalv-${check}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lv2-jalv.sh ${check} ${MORVANE_LV2_BUNDLE_DIR} ${MORVANE_LV2_URI})
  set_tests_properties(Lv2DebianTools.jalv-${check} PROPERTIES
    SKIP_RETURN_CODE ${MORVANE_LV2_SKIP} RESOURCE_LOCK x-display TIMEOUT 180)
endforeach()

# Ardour 7 (when installed: scripts/setup.sh ardour) lists the five ports as its generic controls and
# automates Level in a saved session; the renders of that session run in ./run validate.
add_test(NAME Lv2Ardour.controls
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/ardour/ardour-session-test.sh --lv2-controls ${MORVANE_LV2_BUNDLE_DIR})
set_tests_properties(Lv2Ardour.controls PROPERTIES SKIP_RETURN_CODE ${MORVANE_LV2_SKIP} TIMEOUT 120)
