# The built bundle under pressure: the validator's short fixed-seed run (./run validate runs the
# long one), and a session in Ardour's headless Lua tool. A machine without Ardour skips that test.
set(MORVANE_VST3_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3")
set(MORVANE_VALIDATION_SKIP 77)

add_test(NAME Validation.ShortRun COMMAND morvane-validate ${MORVANE_VST3_BUNDLE_DIR} --short)

add_test(NAME Validation.ArdourSession
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/ardour/ardour-session-test.sh ${MORVANE_VST3_BUNDLE_DIR})
set_tests_properties(Validation.ArdourSession PROPERTIES SKIP_RETURN_CODE ${MORVANE_VALIDATION_SKIP})
