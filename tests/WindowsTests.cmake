# The Windows build's own tests, run under Wine (the toolchain's emulator): the engine's and the
# processor's tests above, the platform layer here, and the proof that the Windows bundle behaves as
# the Linux one does (tests/windows/*.sh, given both builds).

set(MORVANE_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "The Linux build the Windows one is compared with")

# The audio thread's heap calls, counted through the executable's imports of the C runtime.
morvane_add_gtest(realtime_tests RealtimeTests.cpp support/AllocationCounterWindows.cpp)

# The first UI language comes from Windows; Wine takes it from the Unix locale it starts in.
add_executable(windows_language_tests WindowsLanguageTests.cpp ${CMAKE_CURRENT_SOURCE_DIR}/TestMain.cpp)
target_link_libraries(windows_language_tests PRIVATE morvane_shared GTest::gtest)
morvane_set_warnings(windows_language_tests)
foreach(case "ja ja_JP.UTF-8" "en en_US.UTF-8")
  separate_arguments(case)
  list(GET case 0 language)
  list(GET case 1 locale)
  add_test(NAME WindowsPreferredLanguage.${language} COMMAND windows_language_tests)
  set_tests_properties(WindowsPreferredLanguage.${language} PROPERTIES
    ENVIRONMENT "LC_ALL=${locale};LANG=${locale};MORVANE_EXPECTED_LANGUAGE=${language}")
endforeach()

# The alert font among the faces Windows reports for Japanese.
morvane_add_gtest(windows_font_tests InstalledFontTests.cpp)

# The update check (WinHTTP) against HTTPS endpoints on loopback, which a Linux test program of the
# Linux build serves while it runs this probe under Wine.
add_executable(update-probe windows/UpdateProbe.cpp)
target_link_libraries(update-probe PRIVATE morvane_shared)
morvane_set_warnings(update-probe)
add_test(NAME WindowsProof.updateCheck COMMAND ${MORVANE_LINUX_BUILD}/tests/windows_update_check_tests)
set_tests_properties(WindowsProof.updateCheck PROPERTIES ENVIRONMENT
  "MORVANE_UPDATE_PROBE=$<TARGET_FILE:update-probe>;MORVANE_WINE_RUN=${PROJECT_SOURCE_DIR}/scripts/wine-run.sh")

# The Windows bundle against the Linux build's (build/ by default), as hosts see them. The render
# bound is in float ulps; the two builds render bit-identically, so any difference fails.
set(MORVANE_MAX_RENDER_ULPS 0 CACHE STRING "Largest sample difference to the Linux build's renders, in float ulps")
foreach(part info state render presets package validate window about)
  add_test(NAME WindowsProof.${part}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display.sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/proof.sh ${part})
  set_tests_properties(WindowsProof.${part} PROPERTIES
    ENVIRONMENT "LINUX_BUILD=${MORVANE_LINUX_BUILD};WINDOWS_BUILD=${CMAKE_BINARY_DIR};MAX_RENDER_ULPS=${MORVANE_MAX_RENDER_ULPS}"
    RESOURCE_LOCK x-display)
endforeach()

# The VST3 entry's replayed fuzzing corpora through the Windows bundle, as on Linux: states handed
# to its component and controller, and a careless host's call sequences.
morvane_runtime_path(vst3_bundle ${CMAKE_BINARY_DIR}/Morvane_artefacts/Release/VST3/Morvane.vst3)
foreach(target vst3_fuzz_replay:Vst3FuzzTarget:vst3-corpus:Vst3FuzzCorpus
               vst3_host_fuzz_replay:Vst3HostFuzzTarget:vst3-host-corpus:Vst3HostFuzzCorpus)
  string(REPLACE ":" ";" target ${target})
  list(GET target 0 program)
  list(GET target 1 source)
  list(GET target 2 corpus)
  list(GET target 3 test)
  add_executable(${program} fuzz/${source}.cpp fuzz/ReplayMain.cpp)
  target_link_libraries(${program} PRIVATE morvane_shared)
  target_compile_definitions(${program} PRIVATE MORVANE_VST3_BUNDLE="${vst3_bundle}")
  add_dependencies(${program} Morvane_VST3)
  morvane_set_warnings(${program})
  morvane_runtime_path(corpus_path ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${corpus})
  add_test(NAME ${test} COMMAND ${program} ${corpus_path})
endforeach()
