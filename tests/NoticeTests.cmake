# The update notice and the about box: language and font choice, the update check against a
# loopback endpoint, and the dialogs on the desktop (needs DISPLAY, as the window tests do).
find_package(X11 REQUIRED)

morvane_add_gtest(notice_tests USES_DISPLAY LanguageTests.cpp UpdateCheckTests.cpp AboutDialogTests.cpp WindowManagerAtoms.cpp
  SanitizerSuppressions.cpp)
target_link_libraries(notice_tests PRIVATE X11::X11)
