# The built bundle under pressure: the validator's short fixed-seed run (./run validate runs the
# long one and the Ardour session test, which stays out of the suite: Ardour's headless export
# crashes now and then on its own, see tests/ardour/ardour-session-test.sh).
add_test(NAME Validation.ShortRun
  COMMAND morvane-validate ${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3 --short)
# It opens the plug-in's window while audio runs, so it takes its turn on the shared X display.
set_tests_properties(Validation.ShortRun PROPERTIES RESOURCE_LOCK x-display)
