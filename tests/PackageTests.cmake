# The packages, built into a temporary folder: lintian finds no error, the tarball installs into a
# temporary HOME where hosts find the plug-ins and every preset loads with its values, and
# --uninstall leaves nothing (tests/packaging/package-check.sh, which also runs the installer's own
# check below on the real tarball). Installing the .deb itself needs root and apt: ./run validate
# does that (tests/packaging/deb-check.sh).
add_test(NAME Package.TarballAndLintian
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/packaging/package-check.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(Package.TarballAndLintian PROPERTIES
  SKIP_RETURN_CODE 77
  RESOURCE_LOCK x-display
  TIMEOUT 600)

# install.sh in a lived-in home (the user's presets, a user LV2 preset, other makers' plug-ins):
# install over the first installer's layout, reinstall, upgrade, uninstall, refusals and a failed
# copy, with a small fixture package, so it needs nothing built.
add_test(NAME Package.InstallerKeepsUserFiles
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/packaging/install-check.sh)
set_tests_properties(Package.InstallerKeepsUserFiles PROPERTIES TIMEOUT 300)

# The glibc and libstdc++ the plug-ins need, no newer than the guide and the README state.
add_test(NAME Package.StatedSystemMinimums
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/binary-minimums.sh
          ${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/VST3/Morvane.vst3/Contents/x86_64-linux/Morvane.so
          ${CMAKE_BINARY_DIR}/Morvane_artefacts/$<CONFIG>/LV2/Morvane.lv2/libMorvane.so)
